// Sound, clock, print queue and program replacement on a POSIX host.
#include "platform/real_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"
#include "platform/failure.h"
#include "platform/host_posix.h"
#include "platform/pipe_signal_posix.h"
#include "platform/real_platform.h"
#include "platform/stop.h"

namespace vortalux {

void TerminalSound::beep() {
  struct pollfd p = {fd_, POLLOUT, 0};
  if (poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT)) return;
  ssize_t r;
  do {
    r = ::write(fd_, "\a", 1);
  } while (r < 0 && errno == EINTR);
}

void RealClock::wait_ticks(int n) {
  check_stop();
  if (before_wait_) before_wait_();
  if (n <= 0) return;
  struct timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  auto ns = static_cast<long long>(static_cast<double>(n) * 1e9 / 18.2);
  ns += until.tv_nsec;
  until.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
  until.tv_nsec = static_cast<long>(ns % 1'000'000'000);
  // In steps of at most 50 ms, so that a stop asked for meanwhile ends the wait: the
  // signal may have gone to another thread and not woken this one.
  for (;;) {
    struct timespec step;
    clock_gettime(CLOCK_MONOTONIC, &step);
    step.tv_nsec += 50'000'000;
    if (step.tv_nsec >= 1'000'000'000) {
      step.tv_nsec -= 1'000'000'000;
      ++step.tv_sec;
    }
    bool last = step.tv_sec > until.tv_sec || (step.tv_sec == until.tv_sec && step.tv_nsec >= until.tv_nsec);
    if (last) step = until;
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &step, nullptr) == EINTR) check_stop();
    check_stop();
    if (last) return;
  }
}

CalendarDate RealClock::today() {
  time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  return CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

LpPrinter::LpPrinter(PrinterChoice choice, std::string program, std::vector<std::string> arguments)
    : choice_(std::move(choice)), program_(std::move(program)), arguments_(std::move(arguments)) {}

namespace {

bool executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

// The client's standard error as one line: its lines joined, controls dropped, cut to a
// length that fits a message.
std::string one_line(const std::string& text) {
  std::string line;
  for (char ch : text) {
    auto b = static_cast<unsigned char>(ch);
    if (b == '\n' || b == '\r' || b == '\t') {
      if (!line.empty() && line.back() != ' ') line.push_back(' ');
    } else if (b >= 32 && b != 127) {
      line.push_back(ch);
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  constexpr size_t longest = 300;
  if (line.size() > longest) line = line.substr(0, longest) + "...";
  return line;
}

// The longest a wait for the print client goes without looking for a stop signal: a stop
// ends a client that hangs within a fraction of a second.
constexpr int stop_step_ms = 50;

// Waits for the client to end and gives its status. With `stoppable`, a stop signal ends
// the wait (Stopped is thrown; the caller ends the client).
int wait_for_client(pid_t pid, bool stoppable) {
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return status;
    if (r < 0 && errno != EINTR) return 0;
    poll(nullptr, 0, stop_step_ms);
    if (stoppable) check_stop();
  }
}

// Ends the client: asked to end, then made to after a second.
void end_client(pid_t pid) {
  kill(pid, SIGTERM);
  for (int step = 0; step * stop_step_ms < 1000; ++step) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    poll(nullptr, 0, stop_step_ms);
  }
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Writes to the client's standard input while draining its standard error, so that a
// client that writes much before it reads cannot hold both sides up. A stop signal ends
// the writing and the waiting (Stopped), so that a client that hangs never holds a stop. Stops writing, without
// a failure, once the client has closed its input.
class ClientPipes {
 public:
  static constexpr size_t batch = size_t{1} << 16;
  ClientPipes(host::Descriptor in, host::Descriptor err) : err_(std::move(err)), in_(std::move(in)) {
    fcntl(in_.get(), F_SETFL, fcntl(in_.get(), F_GETFL) | O_NONBLOCK);
  }

  void write(std::string_view bytes) {
    while (!bytes.empty() && in_) {
      struct pollfd p[2] = {{in_.get(), POLLOUT, 0}, {err_.get(), POLLIN, 0}};
      int n = poll(p, err_ ? 2 : 1, stop_step_ms);
      check_stop();
      if (n == 0) continue;
      if (n < 0) {
        if (errno == EINTR) continue;
        in_.reset();
        return;
      }
      if (err_ && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) drain_error();
      if (!(p[0].revents & (POLLOUT | POLLERR | POLLHUP))) continue;
      ssize_t r = ::write(in_.get(), bytes.data(), bytes.size());
      if (r > 0) {
        bytes.remove_prefix(static_cast<size_t>(r));
      } else if (r < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        continue;
      } else {
        in_.reset();  // the client is gone or stopped reading: its status will say
      }
    }
  }

  // Closes the client's input and reads its standard error to the end.
  std::string finish() {
    in_.reset();
    while (err_) {
      struct pollfd p = {err_.get(), POLLIN, 0};
      int n = poll(&p, 1, stop_step_ms);
      check_stop();
      if (n < 0 && errno != EINTR) break;
      if (n > 0) drain_error();
    }
    err_.reset();
    return error_;
  }

 private:
  void drain_error() {
    char buf[4096];
    ssize_t r = ::read(err_.get(), buf, sizeof buf);
    if (r > 0) {
      // Only the beginning is kept; the rest is read and dropped.
      if (error_.size() < 4096) error_.append(buf, static_cast<size_t>(r));
    } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
      err_.reset();
    }
  }

  // The input is closed first when the pipes go.
  host::Descriptor err_;
  host::Descriptor in_;
  std::string error_;
};

}  // namespace

std::optional<std::string> program_on_path(const std::string& program) {
  if (program.find('/') != std::string::npos) {
    if (!executable_file(program)) return std::nullopt;
    if (program.starts_with("/")) return program;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
    return std::string(cwd) + "/" + program;
  }
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/bin:/usr/bin";
  size_t start = 0;
  for (;;) {
    size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::optional<std::string> found = program_on_path((folder.empty() ? std::string(".") : folder) + "/" + program);
    if (found) return found;
    if (end == std::string::npos) return std::nullopt;
    start = end + 1;
  }
}

void LpPrinter::probe() {
  if (!program_on_path(program_)) fail(code::device_unavailable);
}

PrintOutcome LpPrinter::submit(PrintJob& job) {
  check_stop();
  posix::Pipe in = posix::make_pipe();
  if (in.error) return PrintOutcome{false, "cannot make a pipe to " + program_ + ": " + std::strerror(in.error)};
  posix::Pipe err = posix::make_pipe();
  if (err.error) return PrintOutcome{false, "cannot make a pipe from " + program_ + ": " + std::strerror(err.error)};

  std::vector<std::string> args = {program_};
  args.insert(args.end(), arguments_.begin(), arguments_.end());
  if (!job.title().empty()) {
    args.push_back("-t");
    args.push_back(std::string());
    append_glyphs_utf8(args.back(), job.title());
  }
  if (!choice_.destination.empty()) {
    args.push_back("-d");
    args.push_back(choice_.destination);
  }
  // Its standard output goes to /dev/null. The client's ends are closed here, so that its
  // input ends when this process closes its own end.
  posix::Started client =
      posix::spawn_program(std::move(args), {.input = in.read.get(), .error = err.write.get()});
  in.read.reset();
  err.write.reset();
  if (client.error) return PrintOutcome{false, "cannot start " + program_ + ": " + std::strerror(client.error)};
  pid_t pid = client.pid;

  std::string message;
  PipeSignalHeld held;
  ClientPipes pipes(std::move(in.write), std::move(err.read));
  try {
    std::string converted;
    if (choice_.raw) {
      job.read([&](std::string_view piece) { pipes.write(piece); });
    } else if (job.pages().empty()) {
      job.read([&](std::string_view piece) {
        converted.clear();
        append_printable_utf8(converted, piece);
        pipes.write(converted);
      });
    } else {
      // Page by page: the lines as UTF-8, in batches of about a pipe's buffer.
      auto send = [&](bool all) {
        if (all || converted.size() >= ClientPipes::batch) {
          pipes.write(converted);
          converted.clear();
        }
      };
      std::string glyphs;
      job.read_pages([&](std::string_view line, bool ends_page) {
        glyphs.clear();
        append_glyphs_utf8(glyphs, line);
        PrintJob::append_paged_line(converted, glyphs, ends_page);
        send(false);
      });
      send(true);
    }
    message = one_line(pipes.finish());
  } catch (...) {
    // The copy could not be read back to its end, or a stop came: the client is ended
    // before its input ends, so that it does not print part of a copy as if it were the
    // whole, and the copy is dropped.
    end_client(pid);
    try {
      throw;
    } catch (const Failure& f) {
      return PrintOutcome{false, "the spooled copy could not be read (error " + std::to_string(f.code) + ")"};
    }
  }
  int status;
  try {
    status = wait_for_client(pid, true);
  } catch (...) {
    end_client(pid);
    throw;
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return PrintOutcome{};
  if (message.empty()) {
    message = WIFEXITED(status) ? program_ + " ended with status " + std::to_string(WEXITSTATUS(status))
                                : program_ + " was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return PrintOutcome{false, message};
}

HandOffPlan ExecProgramReplacer::plan(std::string_view dos_path) {
  HandOffPlan p;
  std::optional<std::string> host = fs_.host_path(dos_path);
  if (!host) {
    p.code = code::file_not_found;
    p.problem = "no such file";
    return p;
  }
  p.host_path = *host;
  struct stat st;
  if (stat(host->c_str(), &st) != 0) {
    int err = errno;
    p.code = posix::failure_code(err, host::HostCall::program);
    p.problem = err == ENOENT ? "no such file" : std::strerror(err);
    return p;
  }
  bool executable = faccessat(AT_FDCWD, host->c_str(), X_OK, AT_EACCESS) == 0;
  if (!S_ISREG(st.st_mode)) {
    p.code = code::path_file_access_error;
    p.problem = S_ISDIR(st.st_mode) ? "a folder" : "not a file";
    return p;
  }
  try {
    p.form = read_program_form(fs_, dos_path);
  } catch (const Failure&) {
    // A program that may be run but not read is the host's to start.
    p.form = ProgramForm::elf;
    if (!executable) {
      p.code = code::path_file_access_error;
      p.problem = "not executable";
      return p;
    }
  }
  // A DOS program is read by the emulator: it need not be marked executable.
  if (is_dos_form(p.form)) {
    p = plan_dos_hand_off(dos_path, *host, p.form, dos_);
  } else {
    if (!executable) {
      p.code = code::path_file_access_error;
      p.problem = "not executable";
    }
    p.command = {*host};
  }
  p.command_text = shell_command_text(p.command);
  return p;
}

StartRefusal ExecProgramReplacer::replace(std::string_view dos_path) {
  check_stop();
  HandOffPlan p = plan(dos_path);
  if (p.code != 0) return StartRefusal{p.code, p.problem, p.dos};
  screen_.flush();
  std::fflush(nullptr);
  if (chdir(fs_.root().empty() ? "/" : fs_.root().c_str()) != 0) {
    int err = errno;
    return StartRefusal{posix::failure_code(err, host::HostCall::program),
                        std::string("its folder cannot be entered (") + std::strerror(err) + ")"};
  }
  // Nothing but what the run wrote to disk is handed over: a host program gets no
  // arguments, an emulator those that run the DOS program.
  std::vector<char*> argv = posix::exec_arguments(p.command);
  restore_signals_for_handoff();
  execv(p.command[0].c_str(), argv.data());
  int err = errno;
  install_stop_handlers();
  const int refused = posix::failure_code(err, host::HostCall::program);
  if (!p.dos) return StartRefusal{refused, err == ENOEXEC ? "not a program of this host" : std::strerror(err)};
  return StartRefusal{refused,
                      dos_problem(p.host_path, p.form,
                                  "the DOS emulator " + p.command[0] + " cannot be started (" + std::strerror(err) + ")"),
                      true};
}

DosHost host_dos_setup(const std::string& emulator_option) {
  DosHost h;
  const char* named = std::getenv("VORTALUX_DOS_EMULATOR");
  if (!emulator_option.empty()) {
    h.named_emulator = emulator_option;
    h.named_by = "--dos-emulator";
  } else if (named && *named) {
    h.named_emulator = named;
    h.named_by = "VORTALUX_DOS_EMULATOR";
  }
  h.find_program = program_on_path;
  // The loader is built into dos/ beside the program and installed into libexec/vortalux.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<size_t>(n));
    dir.resize(dir.rfind('/'));
    for (const std::string& folder : {dir + "/dos", dir.substr(0, dir.rfind('/')) + "/libexec/vortalux"}) {
      struct stat st;
      if (stat((folder + "/" + dos_loader_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        h.loader_folder = folder;
        break;
      }
    }
  }
  return h;
}

std::vector<std::string> host_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

}  // namespace vortalux
