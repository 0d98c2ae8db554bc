/*
 * Exercises the print client and the program replacement against real processes. Each printer test
 * cuts a text into a print job held in a memory file system, submits it to a shell script standing
 * in for the client, and compares the outcome with files the script left in a temporary folder.
 * Refusals to start a program are checked in the test process itself, since the replacer returns
 * from them. A successful start overwrites its process, so it runs in a forked child, and the
 * parent judges it by exit status, a marker file and the drawn output.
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

#include "testing/device_cases.h"
#include "platform/failure.h"
#include "testing/memory_file_system.h"
#include "platform/terminal_screen.h"
#include "testing/test_support.h"

namespace vortalux {
namespace {

namespace stdfs = std::filesystem;

// Gives 0 when f returns normally, so 0 stands for success in the expectations. Exceptions other
// than Failure pass through and fail the test.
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
  TempDir() : folder_("dev"), path_(folder_.str()) {}
  const std::string& path() const { return path_; }
  void put(const std::string& rel, const std::string& contents, mode_t mode) const {
    stdfs::path p = stdfs::path(path_) / rel;
    test_support::put(p, contents);
    // The mode is set after the file exists because chmod, unlike file creation, is not narrowed
    // by the umask.
    chmod(p.c_str(), mode);
  }
  std::string read(const std::string& rel) const { return test_support::slurp(stdfs::path(path_) / rel); }

 private:
  // Must stay declared before path_, which is initialised from it: members are built in
  // declaration order.
  test_support::TempFolder folder_;
  std::string path_;
};

TEST(LpPrinter, TheProbeLooksForTheClientWithoutStartingIt) {
  TempDir dir;
  dir.put("not-executable", "#!/bin/sh\nexit 0\n", 0644);
  // The script would leave a file named started if it ran, which is how the end of the test can
  // tell that probing only looked.
  dir.put("lp", "#!/bin/sh\ntouch '" + dir.path() + "/started'\n", 0755);
  EXPECT_EQ(code_of([] { LpPrinter({}, "vortalux-test-no-such-print-client").probe(); }), code::device_unavailable);
  EXPECT_EQ(code_of([&] { LpPrinter({}, dir.path() + "/not-executable").probe(); }), code::device_unavailable);
  EXPECT_EQ(code_of([&] { LpPrinter({}, dir.path()).probe(); }), code::device_unavailable);  // a folder
  EXPECT_EQ(code_of([&] { LpPrinter({}, dir.path() + "/lp").probe(); }), 0);
  EXPECT_EQ(code_of([] { LpPrinter({}, "sh").probe(); }), 0);  // found on PATH
  EXPECT_FALSE(stdfs::exists(dir.path() + "/started"));
}

// A copy of a few lines with code page 437's rule and blocks, a form feed and a control byte
// of the board's data.
const std::string cp437_copy = " \r\n\xC4\xC4 \xDB\xDC\xB1 \x1B\r\n\fend\r\n";
const std::string utf8_copy = " \r\n\u2500\u2500 \u2588\u2584\u2592 \u2190\r\n\fend\r\n";

std::unique_ptr<PrintJob> job_of(MemoryFileSystem& fs, const std::string& text, size_t memory_limit = 1 << 20) {
  fs.add_dir("\\BBS");
  auto job = std::make_unique<PrintJob>(fs, "\\BBS\\BULLET1.$PR", memory_limit);
  // Pieces of 7 bytes make the job join its text from several appends: the 19 bytes of cp437_copy
  // arrive as 7, 7 and 5. The first piece alone already exceeds a memory limit of 5.
  for (size_t at = 0; at < text.size(); at += 7) job->append(text.substr(at, 7));
  return job;
}

// A stand-in client: the shell script with the client's arguments after it.
LpPrinter stand_in(const std::string& script, PrinterChoice choice = {}) {
  // With sh -c, the word after the script becomes $0, so "$@" holds just what submit adds after
  // the fixed arguments.
  return LpPrinter(std::move(choice), "sh", {"-c", script, "lp"});
}

TEST(LpPrinter, TheCopyGoesToTheClientAsUtf8OrRaw) {
  for (bool raw : {false, true}) {
    for (size_t memory_limit : {size_t{1} << 20, size_t{5}}) {  // in memory, or spooled
      SCOPED_TRACE(std::string(raw ? "raw" : "utf-8") + (memory_limit < 10 ? ", spooled" : ""));
      TempDir dir;
      MemoryFileSystem fs;
      auto job = job_of(fs, cp437_copy, memory_limit);
      EXPECT_EQ(job->spooled(), memory_limit < 10);
      LpPrinter printer = stand_in("echo \"$@\" > '" + dir.path() + "/args'; cat > '" + dir.path() + "/copy'",
                                   PrinterChoice{.destination = "", .raw = raw});
      PrintOutcome o = printer.submit(*job);
      EXPECT_TRUE(o.accepted) << o.message;
      EXPECT_EQ(dir.read("copy"), raw ? cp437_copy : utf8_copy);
      // echo without arguments prints a bare newline, so this also shows that no -t was passed for
      // these jobs.
      EXPECT_EQ(dir.read("args"), "\n");  // no -d: the client chooses the queue
    }
  }
}

TEST(LpPrinter, ANamedQueueIsPassedWithDashD) {
  TempDir dir;
  MemoryFileSystem fs;
  auto job = job_of(fs, "x\r\n");
  EXPECT_EQ(LpPrinter(PrinterChoice{.destination = "Office Laser"}).destination(), "Office Laser");
  // printf repeats its format for each argument, so the bars show where one ends: the queue name
  // with its space must arrive as a single argument.
  LpPrinter client(PrinterChoice{.destination = "Office Laser"}, "sh",
                   {"-c", "printf '%s|' \"$@\" > '" + dir.path() + "/args'; cat > /dev/null", "lp", "-s"});
  EXPECT_TRUE(client.submit(*job).accepted);
  EXPECT_EQ(dir.read("args"), "-s|-d|Office Laser|");
}

// The client's exit status decides, whatever it read: a client that reads N bytes of the
// copy and fails is a refusal with its message, however early or late it stops, and one
// that ends with 0 took the copy. SIGPIPE never ends this program.
TEST(LpPrinter, TheClientsStatusAndMessageDecide) {
  std::string big;
  // Over 400,000 bytes is several times the 64 KiB a Linux pipe holds by default, so a client that
  // stops early is met in the middle of writing. The 19-byte copy fits in the pipe whole.
  for (int i = 0; big.size() < 400'000; ++i) big += "line " + std::to_string(i) + " \xDB\xDB\xDB\r\n";
  struct Case {
    const char* what;
    std::string script;
    bool accepted;
    std::string message;
  } cases[] = {
      {"reads all, ends with 0", "cat > /dev/null", true, ""},
      {"reads nothing, ends with 0", "exit 0", true, ""},
      {"fails at once", "echo 'lp: Error - no default destination' >&2; exit 1", false,
       "lp: Error - no default destination"},
      {"fails after 1 byte", "head -c 1 > /dev/null; echo 'lp: gone' >&2; exit 1", false, "lp: gone"},
      {"fails after 80 bytes", "head -c 80 > /dev/null; echo 'lp: gone' >&2; exit 1", false, "lp: gone"},
      {"fails after 5000 bytes", "head -c 5000 > /dev/null; echo 'lp: gone' >&2; exit 1", false, "lp: gone"},
      {"fails at the end", "cat > /dev/null; printf 'lp: first\\nsecond line\\n' >&2; exit 2", false,
       "lp: first second line"},
      {"fails without a word", "cat > /dev/null; exit 3", false, "sh ended with status 3"},
      {"is killed", "kill -9 $$", false, "sh was ended by signal 9"},
      {"writes much before it reads", "head -c 300000 /dev/zero | tr '\\0' x >&2; cat > /dev/null; exit 1", false,
       std::string(300, 'x') + "..."},
  };
  for (const auto& c : cases) {
    // The cast gives both pointers the same type, without which the braced list has no deducible
    // element type.
    for (const std::string* text : {&cp437_copy, static_cast<const std::string*>(&big)}) {
      SCOPED_TRACE(std::string(c.what) + (text == &big ? ", a long copy" : ""));
      MemoryFileSystem fs;
      auto job = job_of(fs, *text);
      // In the last case the script writes 300,000 bytes to standard error before reading, which
      // would deadlock with the long copy if submit did not drain that pipe while writing. The
      // message keeps the first 300 characters and adds three dots.
      PrintOutcome o = stand_in(c.script).submit(*job);
      EXPECT_EQ(o.accepted, c.accepted);
      EXPECT_EQ(o.message, c.message);
      sigset_t pending;
      sigpending(&pending);
      EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "a SIGPIPE was left pending";
      sigset_t mask;
      // A null new set makes this a pure query; the mask is left as it was.
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      EXPECT_EQ(sigismember(&mask, SIGPIPE), 0) << "SIGPIPE was left blocked";
    }
  }
}

TEST(LpPrinter, AClientThatCannotBeStartedIsARefusal) {
  MemoryFileSystem fs;
  auto job = job_of(fs, "x\r\n");
  LpPrinter printer({}, "vortalux-test-no-such-print-client");
  device_cases::expect_refused(printer, *job);
  PrintOutcome o = printer.submit(*job);
  // Searching backwards from position 0 can match only there, so this tests the prefix. The rest
  // is the system's error text, which varies by host.
  EXPECT_EQ(o.message.rfind("cannot start vortalux-test-no-such-print-client: ", 0), 0u) << o.message;
}

TEST(ExecProgramReplacer, RefusesWhatCannotBeStarted) {
  TempDir dir;
  dir.put("PLUMO/MENU.EXE", "#!/bin/sh\nexit 0\n", 0644);
  dir.put("PLUMO/JUNK.EXE", "not a program of any kind\n", 0755);
  stdfs::create_directories(dir.path() + "/PLUMO/DIR.EXE");
  RealFileSystem fs(dir.path());
  ScreenModel screen;
  // No DOS emulator: JUNK.EXE, of no host format, is a DOS program that none can run.
  DosHost no_emulator;
  // Finding nothing keeps an emulator installed on the test machine from changing the result.
  no_emulator.find_program = [](const std::string&) { return std::nullopt; };
  ExecProgramReplacer programs(fs, screen, no_emulator);
  // MENU.EXE is not executable.
  device_cases::expect_refusals(programs, {{"\\PLUMO\\MENU.EXE", code::path_file_access_error}});
  // The refusal comes from plan, before replace flushes, changes folder or calls execv, so the
  // test process carries on unchanged.
  EXPECT_EQ(programs.replace("\\PLUMO\\JUNK.EXE").reason,
            dos_problem(dir.path() + "/PLUMO/JUNK.EXE", ProgramForm::com_image,
                        "no DOS emulator was found (dosbox-x, dosbox-staging or dosbox)"));
}

// The replacement runs in a child process, which the new program then takes over.
TEST(ExecProgramReplacer, StartsTheProgramWithoutArgumentsAfterDrawingTheScreen) {
  TempDir dir;
  std::string marker = dir.path() + "/marker";
  // The names on disk are in mixed case while the DOS path is in capitals, so the start also
  // depends on the lookup ignoring case. The script records its argument count and working folder.
  dir.put("Plumo/Menu.Exe", "#!/bin/sh\necho \"$# $(pwd)\" > '" + marker + "'\nexit 7\n", 0755);
  std::FILE* drawn = std::tmpfile();
  ASSERT_NE(drawn, nullptr);
  // Empties the stdio buffers before the fork. The child inherits a copy of them and replace
  // flushes all streams, so text left here would come out twice.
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
    int c = programs.replace("\\PLUMO\\MENU.EXE").code;
    // Reached only if replace returned. Adding 100 keeps a refusal apart from the script's 7: code
    // 75 gives 175. _exit skips the exit handlers and buffers inherited from the parent.
    _exit(100 + c);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7) << "the child was not replaced";
  // The 0 is the argument count. The path is made canonical so that symbolic links in the
  // temporary folder's name do not matter.
  EXPECT_EQ(dir.read("marker"), "0 " + stdfs::canonical(dir.path()).string() + "\n");
  std::string out;
  char buf[4096];
  off_t at = 0;
  // Parent and child share one file offset, which the child's drawing has moved on; pread reads
  // from its own position instead.
  while (ssize_t n = pread(fileno(drawn), buf, sizeof buf, at)) {
    if (n < 0) break;
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  std::fclose(drawn);
  // Output still held in the screen object would be lost at execv, so finding this text shows that
  // replace flushed first.
  EXPECT_NE(out.find("pending"), std::string::npos) << "the last state was not drawn";
  EXPECT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n") << "the cursor was not left below the screen";
}

}  // namespace
}  // namespace vortalux
