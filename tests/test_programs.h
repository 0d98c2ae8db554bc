// For the tests that run the built program on trees made by tools/make_demo_bbs.py: where
// the generator is, reading a file whole, and quoting for the shell.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_support.h"

// Set by the build for the run tests.
#ifndef VORTALUX_SOURCE_DIR
#define VORTALUX_SOURCE_DIR ""
#endif
#ifndef VORTALUX_PYTHON
#define VORTALUX_PYTHON ""
#endif

namespace vortalux::test_programs {

// Why the tests that run the built program (on demo trees, when needs_python) cannot run
// here; empty when they can.
inline std::string missing_for_program_tests(bool needs_python = true) {
  const char* b = std::getenv("VORTALUX_BINARY");
  if (!b || !*b) return "VORTALUX_BINARY is not set";
  if (needs_python && std::string(VORTALUX_PYTHON).empty()) return "no python3 was found when the build was configured";
  return "";
}

// The built program, as CTest names it; with VORTALUX_TEST_FAKETIME set, the same program
// with its clock fixed at that moment (the script the build writes beside it).
inline std::string built_program() {
  std::string binary = std::getenv("VORTALUX_BINARY");
  const char* day = std::getenv("VORTALUX_TEST_FAKETIME");
  return day && *day ? binary + "-fixed-clock" : binary;
}

// Scratch folders and whole files, as every layer's tests make and read them.
using test_support::new_scratch_folder;
using test_support::slurp;

// s as one word for sh, in single quotes.
inline std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The command that makes the demo tree at dir with the given settings changed, its output
// going to log.
inline std::string demo_tree_command(const std::filesystem::path& dir, const std::vector<std::string>& sets,
                                     const std::filesystem::path& log) {
  std::string cmd = shell_quoted(VORTALUX_PYTHON) + " " +
                    shell_quoted(std::string(VORTALUX_SOURCE_DIR) + "/tools/make_demo_bbs.py") + " " +
                    shell_quoted(dir.string());
  for (const std::string& s : sets) cmd += " --set " + shell_quoted(s);
  return cmd + " >" + shell_quoted(log.string()) + " 2>&1";
}

// Writes a whole file, making its folders as needed; with `mode`, its permissions too.
inline void put(const std::filesystem::path& p, const std::string& bytes) {
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}
inline void put(const std::filesystem::path& p, const std::string& bytes, std::filesystem::perms mode) {
  put(p, bytes);
  std::filesystem::permissions(p, mode);
}

struct Outcome {
  int status = -1;  // -1: ended by a signal
  std::string out, err;
};

// A test of its own demo drive: top_ is a new scratch folder that holds the drive (drive_)
// and the generator's log; both are deleted at the end. A fixture that does more in its
// SetUp calls this one's first and returns when it skipped or failed.
class DemoDriveTest : public testing::Test {
 protected:
  explicit DemoDriveTest(std::string scratch_name) : scratch_name_(std::move(scratch_name)) {}
  void SetUp() override;
  void TearDown() override {
    if (!top_.empty()) std::filesystem::remove_all(top_);
  }
  bool set_up_failed() const { return IsSkipped() || HasFatalFailure(); }

  // Starts the program in the drive with these arguments and variables, its input from
  // /dev/null and its output into files of its own; wait_for gives how it ended.
  pid_t start_program(const std::vector<std::string>& args,
                      const std::vector<std::pair<std::string, std::string>>& env = {});
  Outcome wait_for(pid_t pid);

  std::string binary_;
  std::filesystem::path top_, drive_;

 private:
  std::string scratch_name_;
  int started_ = 0;
  std::map<pid_t, std::pair<std::string, std::string>> files_;
};


// Runs a shell command with no input, its standard output and error kept in files below
// scratch and read back.
inline Outcome run_command(const std::string& cmd, const std::filesystem::path& scratch) {
  int w = std::system((cmd + " >" + shell_quoted((scratch / "out").string()) + " 2>" +
                       shell_quoted((scratch / "err").string()) + " </dev/null")
                          .c_str());
  Outcome o;
  if (w != -1 && WIFEXITED(w)) o.status = WEXITSTATUS(w);
  o.out = slurp(scratch / "out");
  o.err = slurp(scratch / "err");
  return o;
}

// Waits for a started process whose standard output and error go to the files out and
// err, and reads them back.
inline Outcome wait_for_process(pid_t pid, const std::string& out, const std::string& err) {
  int w = 0;
  Outcome e;
  if (waitpid(pid, &w, 0) == pid && WIFEXITED(w)) e.status = WEXITSTATUS(w);
  e.out = slurp(out);
  e.err = slurp(err);
  return e;
}

// Whether a temporary file of a replacement ("NAME.<pid>.$$$") is left in the folder.
inline bool temporary_file_in(const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().ends_with(".$$$")) return true;
  }
  return false;
}

inline void DemoDriveTest::SetUp() {
  if (std::string why = missing_for_program_tests(); !why.empty()) GTEST_SKIP() << why;
  binary_ = built_program();
  top_ = new_scratch_folder(scratch_name_);
  ASSERT_FALSE(top_.empty());
  drive_ = top_ / "drive";
  std::string cmd = demo_tree_command(drive_, {}, top_ / "generator.log");
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << slurp(top_ / "generator.log");
}

inline pid_t DemoDriveTest::start_program(const std::vector<std::string>& args,
                                          const std::vector<std::pair<std::string, std::string>>& env) {
  const int n = started_++;
  const std::string out = (top_ / ("out" + std::to_string(n))).string();
  const std::string err = (top_ / ("err" + std::to_string(n))).string();
  std::vector<std::string> argv_text = {binary_};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || chdir(drive_.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    execv(binary_.c_str(), argv.data());
    _exit(127);
  }
  files_[pid] = {out, err};
  return pid;
}

inline Outcome DemoDriveTest::wait_for(pid_t pid) {
  return wait_for_process(pid, files_[pid].first, files_[pid].second);
}

}  // namespace vortalux::test_programs
