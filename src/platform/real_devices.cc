#include "platform/real_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/failure.h"
#include "platform/stop.h"

extern char** environ;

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

LpPrinter::LpPrinter(std::string program, std::vector<std::string> arguments)
    : program_(std::move(program)), arguments_(std::move(arguments)) {}

LpPrinter::~LpPrinter() { end_job(); }

namespace {

// A descriptor above the standard ones, so that the child's redirections cannot clash
// with it when this process runs with a standard descriptor closed.
int above_standard(int fd) {
  if (fd > 2) return fd;
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

}  // namespace

void LpPrinter::begin_job() {
  check_stop();
  end_job();
  int p[2];
  if (pipe2(p, O_CLOEXEC) != 0) fail(code::device_unavailable);
  p[0] = above_standard(p[0]);
  p[1] = above_standard(p[1]);
  if (p[0] < 0 || p[1] < 0) {
    if (p[0] >= 0) ::close(p[0]);
    if (p[1] >= 0) ::close(p[1]);
    fail(code::device_unavailable);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, p[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The client starts with the default signal handling, whatever this process uses.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attr, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &signals);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  argv.push_back(program_.data());
  for (auto& a : arguments_) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(p[0]);
  if (rc != 0) {
    ::close(p[1]);
    fail(code::device_unavailable);
  }
  pipe_fd_ = p[1];
  pid_ = pid;
}

void LpPrinter::write(std::string_view bytes) {
  check_stop();
  if (pipe_fd_ < 0) fail(code::bad_file_mode);
  // SIGPIPE is held back while writing, so that a client that died gives EPIPE instead of
  // ending this program; a SIGPIPE raised here is taken off again.
  sigset_t pipe_signal, old_mask, pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  int err = 0;
  const char* data = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t r = ::write(pipe_fd_, data, n);
    if (r > 0) {
      data += r;
      n -= static_cast<size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else {
      err = r < 0 ? errno : EIO;
      break;
    }
  }
  if (err == EPIPE && !was_pending) {
    struct timespec no_wait = {0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (err) fail(err == EPIPE ? code::device_fault : code::device_io_error);
}

void LpPrinter::end_job() {
  if (pipe_fd_ >= 0) {
    ::close(pipe_fd_);
    pipe_fd_ = -1;
  }
  if (pid_ > 0) {
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

namespace {

int exec_error_code(int err) {
  switch (err) {
    case ENOENT:
      return code::file_not_found;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return code::path_not_found;
    case ENOMEM:
    case E2BIG:
      return code::table_too_large;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case ETXTBSY:
    case EISDIR:
      return code::path_file_access_error;
    default:
      return code::device_io_error;
  }
}

}  // namespace

int ExecProgramReplacer::replace(std::string_view dos_path) {
  check_stop();
  std::optional<std::string> host = fs_.host_path(dos_path);
  if (!host) return code::file_not_found;
  struct stat st;
  if (stat(host->c_str(), &st) != 0) return code::file_not_found;
  if (!S_ISREG(st.st_mode) || faccessat(AT_FDCWD, host->c_str(), X_OK, AT_EACCESS) != 0) {
    return code::path_file_access_error;
  }
  screen_.flush();
  std::fflush(nullptr);
  // Nothing but what the run wrote to disk is handed over: no arguments.
  char* argv[] = {host->data(), nullptr};
  execv(host->c_str(), argv);
  return exec_error_code(errno);
}

}  // namespace vortalux
