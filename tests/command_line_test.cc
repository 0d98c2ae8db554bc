// The command line and the messages, end to end: the built program on copies of the demo
// tree made by tools/make_demo_bbs.py, each case a failing or optioned run with its exit
// status, the line on standard error that names the cause, and what --check says of the
// same tree. Dates of today come from libfaketime, when it is installed.
#include <glob.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "test_programs.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;

using test_programs::slurp;
using test_programs::put;

std::string shq(const std::string& s) { return test_programs::shell_quoted(s); }

using test_programs::Outcome;

// libfaketime is preloaded before the sanitizer's runtime; the sanitizer would refuse to
// start without this.
const std::string asan_beside_faketime = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" ";

// libfaketime, preloaded into the program itself with the moment in FAKETIME; empty when it
// is not installed. The faketime command would do the same through a semaphore named after
// its process, on which runs of it in parallel tests collide ("sem_open: File exists").
std::string faketime_library() {
  glob_t found{};
  std::string lib;
  if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    lib = found.gl_pathv[0];
  }
  globfree(&found);
  return lib;
}

// The environment that starts the program's clock at `when` ("2027-01-05 10:00:00").
std::string clock_at(const std::string& when) {
  return "LD_PRELOAD=" + shq(faketime_library()) + " FAKETIME=" + shq("@" + when);
}

class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test_programs::missing_for_program_tests(); !why.empty()) GTEST_SKIP() << why;
    binary_ = test_programs::built_program();
    top_ = test_programs::new_scratch_folder("cli", true);
    ASSERT_FALSE(top_.empty());
    drive_ = top_ / "drive";
  }
  void TearDown() override {
    if (!top_.empty()) {
      std::system(("chmod -R u+w " + shq(top_.string())).c_str());
      fs::remove_all(top_);
    }
  }
  void generate(const std::vector<std::string>& sets) {
    std::string cmd = test_programs::demo_tree_command(drive_, sets, top_ / "generator.log");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd << "\n" << slurp(top_ / "generator.log");
  }
  // Runs the program in `cwd` (the drive when empty) with args; `clock` before it, e.g.
  // the environment of clock_at.
  Outcome run(const std::string& args, const std::string& clock = "", const fs::path& cwd = {}) {
    return test_programs::run_command("cd " + shq((cwd.empty() ? drive_ : cwd).string()) +
                                          " && FAKETIME_DONT_FAKE_MONOTONIC=1 " + asan_beside_faketime + clock + " " +
                                          shq(binary_) + " " + args,
                                      top_);
  }
  std::string d(const std::string& rel) const { return (drive_ / rel).string(); }

  std::string binary_;
  fs::path top_, drive_;
};

// One call in each of two days, 11/01/26 and 11/03/26.
const std::string two_days =
    "----------------------------------------\r\n"
    "10:00  ANN LEE at 2400 baud on Sun, 11/01/26\r\n"
    "10:20 Signed off NORMALLY.  Time Logged: 20 with 40 minutes remaining.\r\n"
    "----------------------------------------\r\n"
    "11:00  ANN LEE at 2400 baud on Tue, 11/03/26\r\n"
    "11:20 Signed off NORMALLY.  Time Logged: 20 with 40 minutes remaining.\r\n";

struct FailCase {
  const char* name;
  std::vector<std::string> sets;
  std::function<void(const fs::path&)> prepare;
  int status;
  std::string err;    // standard error, with @ for the drive's host path
  std::string check;  // what --check names on standard error
};

// bbs_path pointed at a folder that is not there (the generator would make the one named).
void missing_bbs_folder(const fs::path& d) {
  std::string prm = slurp(d / "PLUMO/QZ.PRM");
  prm.replace(prm.find("\\BBS\r\n"), 6, "\\BBSX\r\n");
  put(d / "PLUMO/QZ.PRM", prm);
}

std::string at_drive(std::string s, const std::string& drive) {
  for (size_t at; (at = s.find('@')) != std::string::npos;) s.replace(at, 1, drive);
  return s;
}

TEST_F(CommandLine, EveryFailingRunSaysWhyInOneLineAndCheckNamesTheProblem) {
  const std::string kept = "; the old bulletin is kept\n";
  const std::vector<FailCase> cases = {
      {"no parameter file", {}, [](const fs::path& d) { fs::remove(d / "PLUMO/QZ.PRM"); }, 53,
       "vortalux: error 53 (file not found): \\PLUMO\\QZ.PRM (@/PLUMO/QZ.PRM); @ is taken as the drive root: name the "
       "board's folder with --drive DIR\n",
       "\\PLUMO\\QZ.PRM (@/PLUMO/QZ.PRM)"},
      {"bbs_path names a missing folder", {}, missing_bbs_folder, 76,
       "vortalux: error 76 (path not found): \\BBSX (@/BBSX)\n", "\\BBSX (@/BBSX)"},
      {"a read-only BBS folder", {}, [](const fs::path& d) { chmod((d / "BBS").c_str(), 0555); }, 75,
       "vortalux: error 75 (path or file access error): \\BBS\\BULLET1.BBS (@/BBS/BULLET1.BBS)" + kept,
       "\\BBS\\BULLET1.BBS (@/BBS/BULLET1.BBS)"},
      {"the parameter file cut short", {},
       [](const fs::path& d) { put(d / "PLUMO/QZ.PRM", slurp(d / "PLUMO/QZ.PRM").substr(0, 60)); }, 62,
       "vortalux: error 62 (reading past the end of a file): \\PLUMO\\QZ.PRM (@/PLUMO/QZ.PRM) (item ", "error 62"},
      {"a number item of 99999", {"dropper_threshold=99999"}, nullptr, 6,
       "vortalux: error 6 (overflow): \\PLUMO\\QZ.PRM (@/PLUMO/QZ.PRM) (item 23, dropper_threshold)" + kept,
       "(item 23, dropper_threshold)"},
      {"a missing activity log", {}, [](const fs::path& d) { fs::remove(d / "BBS/ACTIVITY.LOG"); }, 53,
       "vortalux: error 53 (file not found): \\BBS\\ACTIVITY.LOG (@/BBS/ACTIVITY.LOG)" + kept,
       "error 53 (file not found): \\BBS\\ACTIVITY.LOG"},
      {"an empty log", {}, [](const fs::path& d) { put(d / "BBS/ACTIVITY.LOG", ""); }, 1,
       "vortalux: no calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG (@/BBS/ACTIVITY.LOG): the log is empty" +
           kept,
       "no calls from 11/01/26 to 11/30/26"},
      {"a day nobody called", {"period_start=11/02/26", "period_end=11/02/26"},
       [](const fs::path& d) { put(d / "BBS/ACTIVITY.LOG", two_days); }, 1,
       "vortalux: no calls from 11/02/26 to 11/02/26 in \\BBS\\ACTIVITY.LOG (@/BBS/ACTIVITY.LOG)" + kept,
       "no calls from 11/02/26 to 11/02/26"},
      {"a period after the log", {"period_start=01/01/27", "period_end=01/31/27"}, nullptr, 1,
       "vortalux: no calls from 01/01/27 to 01/31/27 in \\BBS\\ACTIVITY.LOG (@/BBS/ACTIVITY.LOG): the period lies "
       "wholly after the log's last date, 12/06/26" + kept,
       "no calls from 01/01/27 to 01/31/27"},
      {"reversed dates", {"period_start=11/30/26", "period_end=11/01/26"}, nullptr, 1,
       "vortalux: no calls from 11/30/26 to 11/01/26 in \\BBS\\ACTIVITY.LOG (@/BBS/ACTIVITY.LOG): the period ends "
       "(11/01/26) before it starts (11/30/26)" + kept,
       "the period ends (11/01/26) before it starts (11/30/26)"},
      {"a date written 2026-11-01", {"period_start=2026-11-01"}, nullptr, 1,
       "vortalux: no calls from 2026-11-01 to 11/30/26 in \\BBS\\ACTIVITY.LOG (@/BBS/ACTIVITY.LOG): '2026-11-01' is "
       "not a date written MM/DD/YY" + kept,
       "'2026-11-01' is not a date written MM/DD/YY"},
  };
  const fs::path plain_drive = drive_;
  // The same cases on a drive whose folders have names beyond ASCII, with exit_to_dos 0:
  // the line then comes before the menu program takes over, and names the host's folders
  // exactly as the host spells them, as the line after a run without a hand-off does.
  const fs::path named_drive = top_ / "Brett B\u00fccher \u263a" / "d";
  for (const FailCase& c : cases) {
    for (bool hand_off : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (hand_off ? ", handed off from a drive beyond ASCII" : ""));
      drive_ = hand_off ? named_drive : plain_drive;
      fs::remove_all(top_ / "drive");
      fs::remove_all(named_drive.parent_path());
      fs::create_directories(drive_.parent_path());
      std::vector<std::string> sets = c.sets;
      sets.push_back(hand_off ? "exit_to_dos=0" : "exit_to_dos=1");
      ASSERT_NO_FATAL_FAILURE(generate(sets));
      put(drive_ / "BBS/BULLET1.BBS", "OLD\r\n");
      if (hand_off) {
        put(drive_ / "PLUMO/MENU.EXE", "#!/bin/sh\necho menu started\nexit 7\n");
        chmod((drive_ / "PLUMO/MENU.EXE").c_str(), 0755);
      }
      if (c.prepare) c.prepare(drive_);
      const std::string line = at_drive(c.err, drive_.string());
      // Without the file exit_to_dos is 0 and the menu would be started.
      bool no_parameters = c.status == 53 && c.check.find("QZ.PRM") != std::string::npos;
      const std::string options = no_parameters && !hand_off ? "--no-handoff" : "";
      Outcome check = run("--check " + options);
      EXPECT_EQ(check.status, 1) << check.out << check.err;
      EXPECT_NE(check.err.find(at_drive(c.check, drive_.string())), std::string::npos) << check.err;
      Outcome o = run(options);
      // The check foretells the run's own line, also before a hand-off.
      EXPECT_EQ(check.err, o.err);
      EXPECT_EQ(o.status, hand_off ? 7 : c.status) << o.err;
      EXPECT_EQ(o.out, hand_off ? "menu started\n" : "");
      EXPECT_EQ(o.err.substr(0, line.size()), line);
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_EQ(slurp(drive_ / "BBS/BULLET1.BBS"), "OLD\r\n");
    }
  }
  drive_ = plain_drive;
}

TEST_F(CommandLine, WithExitToDosZeroTheLineIsWrittenBeforeTheMenuStarts) {
  ASSERT_NO_FATAL_FAILURE(generate({"exit_to_dos=0"}));
  missing_bbs_folder(drive_);
  put(drive_ / "PLUMO/MENU.EXE", "#!/bin/sh\necho menu started in $(pwd)\nexit 7\n");
  chmod((drive_ / "PLUMO/MENU.EXE").c_str(), 0755);
  Outcome o = run("");
  EXPECT_EQ(o.status, 7);
  EXPECT_EQ(o.out, "menu started in " + drive_.string() + "\n");
  EXPECT_EQ(o.err, "vortalux: error 76 (path not found): \\BBSX (" + d("BBSX") + ")\n");
  // --no-handoff ends as exit_to_dos 1 would.
  o = run("--no-handoff");
  EXPECT_EQ(o.status, 76);
  EXPECT_EQ(o.out, "");
  // And a completed run without the hand-off is silent, with status 0.
  fs::remove_all(drive_);
  ASSERT_NO_FATAL_FAILURE(generate({"exit_to_dos=0"}));
  o = run("--no-handoff");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(fs::exists(drive_ / "BBS/BULLET1.BBS"));
}

TEST_F(CommandLine, AMenuProgramThatCannotStartIsNamedWithItsHostPathAndReason) {
  struct Case {
    const char* what;
    std::string contents;  // of MENU.EXE, or empty for none
    mode_t mode;
    const char* reason;    // for a host program; empty: a DOS program without its emulator
  };
  const Case cases[] = {
      {"a DOS program", std::string("MZ\x90\0\x03\0", 6) + std::string(58, '\0'), 0644, ""},
      {"not executable", "#!/bin/sh\necho menu\n", 0644, "not executable (error 75)"},
      {"missing", "", 0, "no such file (error 53)"},
  };
  // An emulator that is not there, so that the DOS program cannot be run on any machine.
  const std::string emulator = (top_ / "no-such-dosbox").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(drive_);
    ASSERT_NO_FATAL_FAILURE(generate({"exit_to_dos=0", "run_second_module=0"}));
    fs::remove(drive_ / "PLUMO/MENU.EXE");
    if (!c.contents.empty()) {
      put(drive_ / "PLUMO/MENU.EXE", c.contents);
      chmod((drive_ / "PLUMO/MENU.EXE").c_str(), c.mode);
    }
    const std::string line =
        *c.reason ? "vortalux: cannot start \\PLUMO\\MENU.EXE (" + d("PLUMO/MENU.EXE") + "): " + c.reason +
                        "; --no-handoff ends the run without it\n"
                  : "vortalux: cannot start \\PLUMO\\MENU.EXE: " + d("PLUMO/MENU.EXE") +
                        " is a DOS program (an MZ executable) and the DOS emulator " + emulator +
                        " (--dos-emulator) is no executable file here; name a DOS emulator with --dos-emulator CMD, "
                        "or end without a hand-off with --no-handoff\n";
    const std::string with = " --dos-emulator " + shq(emulator);
    Outcome check = run("--check" + with);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err, line);
    Outcome o = run(with.substr(1));
    EXPECT_EQ(o.status, 3);  // the hand-off failed
    EXPECT_EQ(o.err, line);
    EXPECT_TRUE(fs::exists(drive_ / "BBS/BULLET1.BBS"));
    EXPECT_EQ(run("--no-handoff").status, 0);
    // With a warning before it: the same two lines from the check and the run.
    check = run("--check --set period_end=13/01/26" + with);
    o = run("--set period_end=13/01/26" + with);
    EXPECT_EQ(check.err, o.err);
    EXPECT_TRUE(o.err.starts_with("vortalux: warning: period_end 13/01/26 is no calendar date;")) << o.err;
    EXPECT_TRUE(o.err.ends_with("\n" + line)) << o.err;
  }
}

TEST_F(CommandLine, DriveSetAndCheckOnAGoodTree) {
  ASSERT_NO_FATAL_FAILURE(generate({"exit_to_dos=1"}));
  // --drive from another working directory; the hand-off programs would start there too.
  Outcome o = run("--drive " + shq(drive_.string()) + " --set bulletin_number=7 --set show_quotes=0", "", top_);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(fs::exists(drive_ / "BBS/BULLET7.BBS"));
  EXPECT_FALSE(fs::exists(top_ / "BBS"));
  // The file as it stands: --set changes nothing on disk.
  EXPECT_NE(slurp(drive_ / "PLUMO/QZ.PRM").find("\r\n1\r\n"), std::string::npos);

  Outcome check = run("--check -C " + shq(drive_.string()), "", top_);
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.err, "");
  for (const char* name : {"period_start", "bbs_path", "exit_to_dos", "header_line_1", "dropper_threshold",
                           "print_copy", "download_filter"}) {
    EXPECT_NE(check.out.find(name), std::string::npos) << name;
  }
  EXPECT_NE(check.out.find(" calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("a run would complete"), std::string::npos);

  struct Usage {
    std::string args, names;
  };
  for (const Usage& u : std::vector<Usage>{{"--set nosuch=1", "'nosuch'"},
                                           {"--set show_quotes=abc", "show_quotes takes a number"},
                                           {"--set show_quotes=99999", "outside -32768..32767"},
                                           {"--period 2026-11-01", "'2026-11-01'"},
                                           {"--period 11/31/26-12/05/26", "'11/31/26'"},
                                           {"--period 11/30/26-11/01/26", "before it starts"},
                                           {"--drive /nonexistent/board", "/nonexistent/board"}}) {
    Outcome bad = run(u.args);
    EXPECT_EQ(bad.status, 2) << u.args;
    EXPECT_NE(bad.err.find(u.names), std::string::npos) << u.args << ": " << bad.err;
  }
}

TEST_F(CommandLine, ThePeriodFromTodaysDate) {
  if (faketime_library().empty()) GTEST_SKIP() << "libfaketime is not installed (Debian package faketime)";
  struct PeriodCase {
    const char* today;
    const char* when;
    int status;
    std::string shown;  // in the bulletin, or on standard error when no bulletin is written
  };
  const std::vector<PeriodCase> cases = {
      // The log runs from 10/15/26 to 12/06/26: a period past its end shows the last day read.
      {"2027-01-05 10:00:00", "last-month", 0, "[ Reporting period:  12/01/26 -- 12/06/26 ]"},
      {"2026-11-16 10:00:00", "yesterday", 0, "[ Reporting period:  11/15/26 -- 11/15/26 ]"},
      {"2026-11-20 10:00:00", "this-month", 0, "[ Reporting period:  11/01/26 -- 11/20/26 ]"},
      // Across New Year: Sunday 12/27/26 to Saturday 01/02/27, after the log.
      {"2027-01-05 10:00:00", "last-week", 1, "vortalux: no calls from 12/27/26 to 01/02/27 in \\BBS\\ACTIVITY.LOG"},
      {"2027-01-01 10:00:00", "yesterday", 1, "vortalux: no calls from 12/31/26 to 12/31/26"},
  };
  for (const PeriodCase& c : cases) {
    SCOPED_TRACE(std::string(c.today) + " " + c.when);
    fs::remove_all(drive_);
    ASSERT_NO_FATAL_FAILURE(generate({"exit_to_dos=1"}));
    const std::string prm = slurp(drive_ / "PLUMO/QZ.PRM");
    Outcome o = run(std::string("--period ") + c.when, clock_at(c.today));
    EXPECT_EQ(o.status, c.status) << o.err;
    std::string where = c.status == 0 ? slurp(drive_ / "BBS/BULLET1.BBS") : o.err;
    EXPECT_NE(where.find(c.shown), std::string::npos) << o.err;
    EXPECT_EQ(slurp(drive_ / "PLUMO/QZ.PRM"), prm);  // the file is not changed
  }
}

}  // namespace
}  // namespace vortalux
