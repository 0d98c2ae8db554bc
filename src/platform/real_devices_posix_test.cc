/*
 * Drives the lp printer and the program replacement against real processes, pipes and files in a
 * temporary folder. The clients are ordinary shell commands, and what they received is judged from
 * the files they leave behind and from the signal state of the test process. The replacement is
 * tried in a forked child, because a successful execv never returns to its caller; the parent
 * reads the result from the exit status, a marker file and the drawn output.
 */
#include "platform/real_devices.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/device_cases.h"
#include "platform/failure.h"
#include "platform/terminal_screen.h"

namespace vortalux {
namespace {

namespace stdfs = std::filesystem;

// Gives 0 when f returns normally; exceptions other than Failure pass through and fail the test.
int code_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.code;
  }
  return 0;
}

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (stdfs::temp_directory_path() / "vortalux-dev-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() { stdfs::remove_all(path_); }
  const std::string& path() const { return path_; }
  // The stream is a temporary, so the file is written and closed before chmod, which sets the mode
  // whatever the umask is.
  void put(const std::string& rel, const std::string& contents, mode_t mode) const {
    stdfs::path p = stdfs::path(path_) / rel;
    stdfs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
    chmod(p.c_str(), mode);
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(stdfs::path(path_) / rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
};

TEST(LpPrinter, AMissingClientIsDeviceUnavailable) {
  LpPrinter printer("vortalux-test-no-such-print-client");
  device_cases::expect_unreachable(printer);
}

TEST(LpPrinter, AClientThatWentAwayIsADeviceFault) {
  LpPrinter printer("true");
  ASSERT_EQ(code_of([&] { printer.begin_job(); }), 0);
  // The client ends without reading; once the pipe is full or the client is gone, the
  // write fails, and SIGPIPE must not end this program.
  std::string block(1 << 16, 'x');
  // Up to 64 blocks of 65536 bytes, 4 MiB in all, so the writes cannot all fit in a pipe of the
  // usual size.
  int failed = 0;
  for (int i = 0; i < 64 && !failed; ++i) failed = code_of([&] { printer.write(block); });
  EXPECT_EQ(failed, code::device_fault);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE was left pending";
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGPIPE), 0) << "SIGPIPE was left blocked";
  printer.end_job();
}

TEST(LpPrinter, EachCopyIsOneJobThatEndsWhenTheClientHasIt) {
  TempDir dir;
  std::string copies = dir.path() + "/copies";
  // cat returns at the end of its input, so an "end" after each copy shows that the input was
  // closed between the two jobs.
  LpPrinter printer("sh", {"-c", "cat >> '" + copies + "'; echo end >> '" + copies + "'"});
  for (const char* copy : {"first copy\r\n", "second copy\r\n"}) {
    printer.begin_job();
    printer.write(copy);
    printer.write("\f");
    printer.end_job();
  }
  EXPECT_EQ(dir.read("copies"), "first copy\r\n\fend\nsecond copy\r\n\fend\n");
}

TEST(ExecProgramReplacer, RefusesWhatCannotBeStarted) {
  TempDir dir;
  dir.put("PLUMO/MENU.EXE", "#!/bin/sh\nexit 0\n", 0644);
  dir.put("PLUMO/JUNK.EXE", "not a program of any kind\n", 0755);
  stdfs::create_directories(dir.path() + "/PLUMO/DIR.EXE");
  RealFileSystem fs(dir.path());
  ScreenModel screen;
  ExecProgramReplacer programs(fs, screen);
  // MENU.EXE is not executable.
  device_cases::expect_refusals(programs, {{"\\PLUMO\\MENU.EXE", code::path_file_access_error}});
}

// The replacement runs in a child process, which the new program then takes over.
TEST(ExecProgramReplacer, StartsTheProgramWithoutArgumentsAfterDrawingTheScreen) {
  TempDir dir;
  std::string marker = dir.path() + "/marker";
  dir.put("Plumo/Menu.Exe", "#!/bin/sh\necho \"$# $(pwd)\" > '" + marker + "'\nexit 7\n", 0755);
  std::FILE* drawn = std::tmpfile();
  ASSERT_NE(drawn, nullptr);
  // Output still buffered here would be copied into the child and written a second time when
  // replace flushes all streams.
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(90);
    RealFileSystem fs(dir.path());
    TerminalScreen screen(fileno(drawn), [] { return uint64_t{0}; });
    ExecProgramReplacer programs(fs, screen);
    screen.write("x");
    screen.write("pending");
    int c = programs.replace("\\PLUMO\\MENU.EXE");
    // Reached when replace returned instead of starting the program: a refusal with code 75 shows
    // as status 175, apart from the script's 7. _exit skips the destructors, so the child does not
    // remove the parent's folder.
    _exit(100 + c);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7) << "the child was not replaced";
  EXPECT_EQ(dir.read("marker"), "0 " + stdfs::canonical(dir.path()).string() + "\n");
  std::string out;
  char buf[4096];
  off_t at = 0;
  // The child wrote through the same open file, so its offset is shared; pread takes its own
  // offset and needs no rewind.
  while (ssize_t n = pread(fileno(drawn), buf, sizeof buf, at)) {
    if (n < 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  std::fclose(drawn);
  EXPECT_NE(out.find("pending"), std::string::npos) << "the last state was not drawn";
  EXPECT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n") << "the cursor was not left below the screen";
}

}  // namespace
}  // namespace vortalux
