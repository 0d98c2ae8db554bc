/*
 * Holds the check to its promise by comparing what it foretells with what a run then does on the
 * same in-memory board. good_drive lays down a complete drive, and a case changes its files, its
 * fake devices or the run's options. The check goes first and must leave the drive as it found it,
 * so that the run after it starts from the same state; then the lines for standard error, the
 * status and the hand-off are compared. Other tests cover warnings, leftover temporary files and
 * notes. The parameter file comes from a list whose positions are found by item number, so the
 * list and that lookup must change together.
 */
#include "run/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/board_files.h"
#include "platform/hand_off.h"
#include "platform/run_lock.h"
#include "testing/fake_platform.h"
#include "run/control.h"
#include "run/run.h"
#include "run/setting_items.h"
#include "run/test_board_files.h"

namespace vortalux {
namespace {

// A complete parameter file: the period of November 2026, exit_to_dos 1, one excluded
// name, the cumulative table on.
std::vector<std::string> items() {
  // Items 1 to 12. Items 10 and 11, the header line count and the download filter switch, are 0
  // and keep items 13 and 14 out of the file; turning either on would shift the later lines and
  // make at() point to the wrong ones.
  std::vector<std::string> l = {"11/01/26", "11/30/26", "\\BBS", "1", "JOHN SYSOP", "Calls",
                                "0",        "1",        "1",      "0", "0",          "0"};
  // Items 15 to 32 (no header lines, no download filter).
  for (const char* v : {"1", "1", "1", "1", "1", "1", "1", "1", "2", "1", "1", "1", "1", "2", "0", "10", "1", "0"}) {
    // Item 15 lands at index 12, right after item 12. Item 23, the dropper threshold with the
    // value 2, is at index 20, which is what at(23) gives.
    l.push_back(v);
  }
  return l;
}

// The index of item n of items() (no header lines, so items 13 and 14 are absent).
size_t at(int n) { return n <= 12 ? static_cast<size_t>(n - 1) : static_cast<size_t>(n - 3); }

// Two calls fall in November and the third on 12/01/26, past the period's end. The third is not
// counted, but it gives the log a last date, which the warnings about odd periods name.
const std::string log_lines =
    "10:00  ANN LEE at 2400 baud on Sun, 11/01/26\r\n"
    "10:20 Signed off NORMALLY.  Time Logged: 20 with 40 minutes remaining.\r\n"
    "11:00  BOB RAY at 9600 baud on Tue, 11/03/26\r\n"
    "11:30 Signed off NORMALLY.  Time Logged: 30 with 30 minutes remaining.\r\n"
    "12:00  ANN LEE at 2400 baud on Tue, 12/01/26\r\n";

// Everything the settings of items() call for is here: one name to exclude, a cumulative record of
// a name and five counts, the log, the file database and an old bulletin. There is no menu
// program, as exit_to_dos is 1.
void good_drive(FakePlatform& fp) {
  fp.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(items()));
  fp.fs.add_file("\\PLUMO\\DELOG3.LST", "SOMEONE\r\n");
  fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", crlf_lines({"ANN LEE", "5", "1", "0", "2", "0"}));
  fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log_lines);
  fp.fs.add_file("\\BBS\\FILEINFO.DAT", file_database_of({{"GAME.ZIP", 4}}));
  fp.fs.add_file("\\BBS\\BULLET1.BBS", "OLD\r\n");
}

// The lines the run wrote for standard error, in order: those written before a hand-off,
// its own line, then the warnings left for the caller to write.
std::string run_lines(const FakePlatform& fp, const RunResult& r) {
  // The order is the one in which check() builds its message, so the two strings can be compared
  // whole.
  std::vector<std::string> lines = fp.screen.closing_lines;
  if (!r.message.empty()) lines.push_back(r.message);
  lines.insert(lines.end(), r.warnings.begin(), r.warnings.end());
  std::string s;
  // Line ends go between the lines only. A run with nothing to say gives an empty string, like the
  // message of a check without findings.
  for (const std::string& l : lines) s += (s.empty() ? "" : "\n") + l;
  return s;
}

TEST(Check, AGoodDriveListsEverySettingAndCountsTheCallsAndWritesNothing) {
  FakePlatform fp;
  good_drive(fp);
  // The list holds names, which is enough to notice a file created, renamed or deleted. The old
  // bulletin's text is compared separately below.
  const std::vector<std::string> before = fp.fs.files();
  CheckResult r = check(fp.platform(), RunOptions{});
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_EQ(r.message, "");
  for (const SettingItem& i : setting_items()) {
    // The listing pads item numbers to two places, so a number below 10 is looked for with a space
    // before it.
    EXPECT_NE(r.out.find((i.number < 10 ? " " : "") + std::to_string(i.number) + " " + i.name), std::string::npos)
        << i.name;
  }
  EXPECT_NE(r.out.find("\"JOHN SYSOP\""), std::string::npos);
  EXPECT_NE(r.out.find("(not in the file)"), std::string::npos);  // download_filter
  // Two of the log's three calls, as the one of 12/01/26 lies outside the period.
  EXPECT_NE(r.out.find("2 calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG"), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("a run would complete and end with status 0\n")) << r.out;
  // Nothing written, renamed, deleted or started; the old bulletin as it was.
  EXPECT_EQ(fp.fs.files(), before);
  EXPECT_EQ(fp.fs.contents("\\BBS\\BULLET1.BBS"), "OLD\r\n");
  EXPECT_TRUE(fp.fs.sync_calls.empty());
  EXPECT_TRUE(fp.programs.attempted.empty());
  EXPECT_EQ(fp.printer.jobs, 0);
  // The lock is taken as a run takes it.
  EXPECT_EQ(fp.lock.taken, std::vector<std::string>{board_files::lock_file});
}

// A board with a fault, and what the ending must name.
struct FaultBoard {
  const char* what;
  // Applied once to a good drive and fresh options, before both the check and the run, so that the
  // two meet the same fault.
  std::function<void(FakePlatform&, RunOptions&)> change;
  // A part of the text is enough, as it is searched for and not compared whole.
  std::string named;  // in the ending's lines
  bool completes;     // the run writes its bulletin (and may warn)
};

// Makes a change that edits the good item list and writes the parameter file anew. The edit is
// captured by value because the change is kept in the table and called long after this function
// has returned.
std::function<void(FakePlatform&, RunOptions&)> with_items(std::function<void(std::vector<std::string>&)> f) {
  return [f](FakePlatform& fp, RunOptions&) {
    auto l = items();
    f(l);
    fp.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
  };
}

// calls_a_day calls on each day of November 2026 (which begins on a Sunday).
std::string many_calls(int calls_a_day) {
  // Indexed by (d - 1) % 7, which is right because the first of the month is a Sunday: 11/03/26
  // gives index 2, a Tuesday, as in log_lines.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::string log;
  log.reserve(static_cast<size_t>(calls_a_day) * 30 * 120);
  for (int d = 1; d <= 30; ++d) {
    char date[16];
    std::snprintf(date, sizeof date, "11/%02d/26", d);
    const std::string logon = std::string("10:00  ANN LEE at 2400 baud on ") + days[(d - 1) % 7] + ", " + date + "\r\n";
    // Each call is a log-on and a sign-off, so that it is complete in the log. At 1100 a day the
    // month has 33000 calls, more than the 32767 a 16-bit count can hold.
    for (int i = 0; i < calls_a_day; ++i) {
      log += logon;
      log += "10:01 Signed off NORMALLY.  Time Logged: 1 with 59 minutes remaining.\r\n";
    }
  }
  return log;
}

// Boards that stop the run, and boards on which it completes with something to say. The cut
// parameter file keeps 20 lines, items 1 to 12 and 15 to 22, so item 23 is the first one missing.
// The 99999 in that same item is there to be read but is refused as a number, and is reported by
// the same item name.
const std::vector<FaultBoard>& fault_boards() {
  // Built at the first call and kept, so the reference handed out stays valid.
  static const std::vector<FaultBoard> boards = {
      {"no parameter file", [](FakePlatform& fp, RunOptions&) { fp.fs.remove("\\PLUMO\\QZ.PRM"); },
       "error 53 (file not found): \\PLUMO\\QZ.PRM", false},
      {"the file cut short", with_items([](auto& l) { l.resize(20); }), "(item 23, dropper_threshold)", false},
      {"a number of 99999", with_items([](auto& l) { l[at(23)] = "99999"; }), "(item 23, dropper_threshold)", false},
      {"bbs_path missing", with_items([](auto& l) { l[at(3)] = "\\BBSX"; }), "error 76 (path not found): \\BBSX",
       false},
      {"no activity log", [](FakePlatform& fp, RunOptions&) { fp.fs.remove("\\BBS\\ACTIVITY.LOG"); },
       "error 53 (file not found): \\BBS\\ACTIVITY.LOG; the old bulletin is kept", false},
      {"an empty log", [](FakePlatform& fp, RunOptions&) { fp.fs.add_file("\\BBS\\ACTIVITY.LOG", ""); },
       "no calls from 11/01/26 to 11/30/26 in \\BBS\\ACTIVITY.LOG: the log is empty", false},
      {"a log with LF line ends",
       [](FakePlatform& fp, RunOptions&) {
         // The calls are the same as on the good drive; only the CRs are gone, so the line ends
         // alone cause this ending.
         std::string lf = log_lines;
         lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
         fp.fs.add_file("\\BBS\\ACTIVITY.LOG", lf);
       },
       "the log's lines end in LF alone", false},
      {"a day nobody called", with_items([](auto& l) { l[at(1)] = l[at(2)] = "11/02/26"; }),
       "no calls from 11/02/26 to 11/02/26", false},
      {"a period after the log", with_items([](auto& l) { l[at(1)] = "01/01/27", l[at(2)] = "01/31/27"; }),
       "the period lies wholly after the log's last date, 12/01/26", false},
      {"reversed dates",
       [](FakePlatform&, RunOptions& o) { o.sets = {{"period_start", "11/30/26"}, {"period_end", "11/01/26"}}; },
       "the period ends (11/01/26) before it starts (11/30/26)", false},
      {"no old bulletin and a missing log",
       [](FakePlatform& fp, RunOptions&) {
         // With the old bulletin gone as well there is none to be kept, so this case looks for the
         // log's path alone.
         fp.fs.remove("\\BBS\\BULLET1.BBS");
         fp.fs.remove("\\BBS\\ACTIVITY.LOG");
       },
       "\\BBS\\ACTIVITY.LOG", false},
      {"period_end 13/01/26", with_items([](auto& l) { l[at(2)] = "13/01/26"; }),
       "warning: period_end 13/01/26 is no calendar date; the bulletin covers 11/01/26 to 12/01/26, the log's last "
       "date",
       true},
      {"period_end 2026-12-01", with_items([](auto& l) { l[at(2)] = "2026-12-01"; }),
       "warning: period_end 2026-12-01 is no calendar date", true},
      {"period_start 11/31/26", with_items([](auto& l) { l[at(1)] = "11/31/26", l[at(2)] = "12/31/26"; }),
       "warning: period_start 11/31/26 is no calendar date; the bulletin shows it and counts the log's days after it, "
       "to 12/01/26",
       true},
      {"period_start 00/00/00", with_items([](auto& l) { l[at(1)] = "00/00/00"; }),
       "warning: period_start 00/00/00 is no calendar date", true},
      {"period_end 11/31/26", with_items([](auto& l) { l[at(2)] = "11/31/26"; }),
       "warning: period_end 11/31/26 is no calendar date; the bulletin shows it and counts the log's days before it",
       true},
      {"high_category_label of 52 characters", with_items([](auto& l) { l[at(6)] = std::string(52, 'L'); }),
       "error 5 (illegal argument): high_category_label is 52 characters; at most", false},
      {"FILEINFO.DAT with a cut record",
       [](FakePlatform& fp, RunOptions&) {
         // Keeps the 164 bytes before the first record, the whole first record of 162, and 97
         // bytes of the second, the numbers that the message must give.
         fp.fs.add_file("\\BBS\\FILEINFO.DAT", file_database_of({{"GAME.ZIP", 4}, {"NEWS.TXT", 2}}).substr(0, 164 + 162 + 97));
       },
       "\\BBS\\FILEINFO.DAT record 2 is cut short (97 of 162 bytes)", false},
      {"ZAVIVO.DAT with an empty line",
       [](FakePlatform& fp, RunOptions&) {
         // The empty third line stands where ANN LEE's second count belongs. It must be refused
         // and not taken as 0.
         fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", crlf_lines({"ANN LEE", "5", "", "0", "2", "0", "BOB RAY", "1", "1", "1", "1"}));
       },
       "error 62 (reading past the end of a file): \\PLUMO\\ZAVIVO.DAT line 3 is empty where a number belongs", false},
      {"ZAVIVO.DAT with a cut record",
       [](FakePlatform& fp, RunOptions&) {
         fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", crlf_lines({"ANN LEE", "5", "1", "0", "2", "0", "BOB RAY", "1", "1"}));
       },
       "\\PLUMO\\ZAVIVO.DAT record 2 (BOB RAY) is cut short: the file ends at line 10 where its uploads belong", false},
      {"ZAVIVO.DAT with a count past 16 bits",
       [](FakePlatform& fp, RunOptions&) {
         // 40000 cannot be held in 16 bits, so the reading itself fails, whatever the period adds.
         fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", crlf_lines({"ANN LEE", "40000", "1", "0", "2", "0"}));
       },
       "error 6 (overflow): \\PLUMO\\ZAVIVO.DAT line 2: 40000 is outside -32768..32767", false},
      {"ZAVIVO.DAT sums past 32767",
       [](FakePlatform& fp, RunOptions&) {
         // Here the number in the file still fits, and it is the sum that does not: ANN LEE's one
         // November call would make it 32768. The message gives both parts.
         fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", crlf_lines({"ANN LEE", "32767", "1", "0", "2", "0"}));
       },
       "\\PLUMO\\ZAVIVO.DAT record 1: the calls of ANN LEE pass 32767 (32767 in the file, 1 in the period)", false},
      {"a menu program that cannot start",
       [](FakePlatform& fp, RunOptions&) {
         auto l = items();
         // Item 8 is exit_to_dos. At 0 the run ends by starting the menu program, which is the
         // start that fails here.
         l[at(8)] = "0";
         fp.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
         fp.programs.failing = {{"\\PLUMO\\MENU.EXE", 75}};
       },
       "cannot start \\PLUMO\\MENU.EXE: it cannot be started (error 75); --no-handoff ends the run without it", true},
      {"a second module that cannot start",
       [](FakePlatform& fp, RunOptions&) {
         auto l = items();
         // Item 12 is run_second_module. exit_to_dos stays 1, so after the failed start the run
         // simply ends, and the failure is a warning.
         l[at(12)] = "1";
         fp.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
         fp.programs.failing = {{"\\PLUMO\\PLUMAX2.CHN", 53}};
       },
       "warning: cannot start \\PLUMO\\PLUMAX2.CHN: no such file (error 53); the run ends as if run_second_module "
       "were 0",
       true},
      {"a read-only bulletin", [](FakePlatform& fp, RunOptions&) { fp.fs.add_file("\\BBS\\BULLET1.BBS", "", true); },
       "error 75 (path or file access error): \\BBS\\BULLET1.BBS; the old bulletin is kept", false},
      {"a folder at LOG3.LST's name", [](FakePlatform& fp, RunOptions&) { fp.fs.add_dir("\\PLUMO\\LOG3.LST"); },
       "error 75 (path or file access error): \\PLUMO\\LOG3.LST", false},
      {"a web page that cannot be written",
       [](FakePlatform& fp, RunOptions& o) {
         o.html = "/nowhere/stats.html";
         o.json = "/srv/stats.json";
         // Only the page's path is refused. The ending must still name the bulletin, the page and
         // the JSON as kept, since one refusal holds back all three.
         fp.host_files.failing_check = {{"/nowhere/stats.html", 76}};
       },
       "error 76 (path not found): cannot write /nowhere/stats.html; the old bulletin, web page and JSON are kept",
       false},
      {"the calls of a month past 32767",
       [](FakePlatform& fp, RunOptions&) { fp.fs.add_file("\\BBS\\ACTIVITY.LOG", many_calls(1100)); },
       "warning: the period's calls (33000) passed 32767 and wrapped", true},
      {"another run holds the drive",
       [](FakePlatform& fp, RunOptions&) {
         // The check takes the real lock once and passes the outcome on to its own run, so this
         // one answer serves the check and the run after it.
         fp.lock.answer.kind = LockOutcome::Kind::held;
         fp.lock.answer.holder = 4711;
       },
       "another run holds the drive (lock \\PLUMO\\VORTALUX.LCK, process 4711); nothing was done", false},
      {"a DOS menu program that no emulator runs",
       [](FakePlatform& fp, RunOptions&) {
         auto l = items();
         l[at(8)] = "0";
         fp.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
         // The program has to be on the drive, or the case would be about a missing file.
         fp.fs.add_file("\\PLUMO\\MENU.EXE", "MZ");
         // The plan carries the refusal. The check asks for the plan instead of starting the
         // program, so its wording has to come from here to match what the run says when the start
         // is refused.
         HandOffPlan p;
         p.code = code::path_file_access_error;
         p.dos = true;
         p.problem = "/srv/bbs/PLUMO/MENU.EXE is a DOS program (an MZ executable) and no DOS emulator was found";
         fp.programs.plans.emplace_back(board_files::menu_program, p);
       },
       "vortalux: cannot start \\PLUMO\\MENU.EXE: /srv/bbs/PLUMO/MENU.EXE is a DOS program (an MZ executable) and no "
       "DOS emulator was found",
       true},
      {"no print queue for the printed copy",
       [](FakePlatform& fp, RunOptions& o) {
         o.sets = {{"print_copy", "1"}};
         // The check's printer passes the probe through to this one, so both meet the failure.
         fp.printer.probe_failure = code::device_unavailable;
       },
       "warning: the printed copy is not printed: the fake printer is switched off", true},
      {"one file for the page and the JSON",
       [](FakePlatform&, RunOptions& o) { o.html = o.json = "/srv/stats.out"; },
       "--html /srv/stats.out names the --json file /srv/stats.out, which the run reads or writes; nothing was done",
       false},
      {"a history folder that is missing",
       [](FakePlatform& fp, RunOptions& o) {
         o.history = "/srv/history";
         // The file is named after the period, 2026-11 for November 2026. Refusing that path
         // stands for the missing folder.
         fp.host_files.failing_check = {{"/srv/history/2026-11.json", code::path_not_found}};
       },
       "error 76 (path not found): cannot write /srv/history/2026-11.json; the old bulletin is kept", false},
  };
  return boards;
}

// The check runs before the run on one and the same drive. The other way round, it would look at a
// drive with a new bulletin and new lists on it.
TEST(Check, ForetellsTheRunsEndingOnEveryFaultBoard) {
  for (const FaultBoard& b : fault_boards()) {
    SCOPED_TRACE(b.what);
    FakePlatform fp;
    good_drive(fp);
    RunOptions options;
    b.change(fp, options);
    const std::vector<std::string> before = fp.fs.files();
    CheckResult c = check(fp.platform(), options);
    EXPECT_EQ(fp.fs.files(), before) << "the check wrote";
    EXPECT_TRUE(fp.programs.attempted.empty());
    // Web pages, JSON and history go to the host and not to the drive, so the comparison of drive
    // files would not notice them.
    EXPECT_TRUE(fp.host_files.files.empty());

    RunEnding ending;
    RunResult r = run(fp.platform(), options, &ending);
    EXPECT_EQ(ending.completed, b.completes) << r.message;
    // The check draws on a screen of its own, so the closing lines in fp come from the run alone.
    const std::string lines = run_lines(fp, r);
    EXPECT_EQ(c.message, lines) << c.out;
    // The same rule as in check(): a run that completes but ends with a message still counts as 1,
    // while warnings alone leave it at 0.
    EXPECT_EQ(c.status, ending.completed && r.message.empty() ? 0 : 1) << c.out;
    EXPECT_NE(lines.find(b.named), std::string::npos) << lines;
    // The check's last line names either the program handed over to or the end status, so what the
    // run started decides which text to look for.
    if (fp.programs.started.empty()) {
      EXPECT_NE(c.out.find("end with status " + std::to_string(r.status) + "\n"), std::string::npos) << c.out;
    } else {
      EXPECT_NE(c.out.find("hand over to " + fp.programs.started + "\n"), std::string::npos) << c.out;
    }
    // A warning goes with a completed run only, and never changes the bulletin.
    if (!ending.completed) {
      EXPECT_TRUE(r.warnings.empty());
    }
  }
}

// Compares three drives that differ in the period's end and in the quiet option. The warning must
// be the only difference that a date like 13/01/26 makes.
TEST(Check, WarningsLeaveTheBulletinAsItIsAndQuietDropsThem) {
  FakePlatform plain, warned, quiet;
  for (FakePlatform* fp : {&plain, &warned, &quiet}) good_drive(*fp);
  // The bulletin of a period ending 13/01/26 is that of the period to the log's end.
  auto l = items();
  // 12/01/26 is the log's last date, where a period with an unusable end stops as well.
  l[at(2)] = "12/01/26";
  plain.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
  // The list keeps this value, and the fourth drive below is written from it too.
  l[at(2)] = "13/01/26";
  warned.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
  quiet.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
  RunResult a = run(plain.platform());
  RunResult b = run(warned.platform());
  RunOptions q;
  q.quiet = true;
  RunResult c = run(quiet.platform(), q);
  EXPECT_EQ(a, RunResult(0, ""));
  // An ASSERT, as the first warning is read next.
  ASSERT_EQ(b.warnings.size(), 1u);
  EXPECT_TRUE(b.warnings[0].starts_with("vortalux: warning: period_end 13/01/26 ")) << b.warnings[0];
  EXPECT_EQ(c, RunResult(0, ""));
  // The period line shows the log's last date either way.
  const std::string bulletin = *plain.fs.contents("\\BBS\\BULLET1.BBS");
  EXPECT_NE(bulletin.find("11/01/26 -- 12/01/26 ]"), std::string::npos);
  EXPECT_EQ(*warned.fs.contents("\\BBS\\BULLET1.BBS"), bulletin);
  EXPECT_EQ(*quiet.fs.contents("\\BBS\\BULLET1.BBS"), bulletin);
  // --check lists the warnings, and --quiet drops them there too.
  FakePlatform again;
  good_drive(again);
  again.fs.add_file("\\PLUMO\\QZ.PRM", crlf_lines(l));
  EXPECT_EQ(check(again.platform(), RunOptions{}).message, b.warnings[0]);
  EXPECT_EQ(check(again.platform(), q).message, "");
}

// What killed runs left is removed by the next run; files of a writer that still runs,
// and the check, leave them.
TEST(Check, TheRunRemovesTheTemporaryFilesOfRunsThatAreGone) {
  FakePlatform fp;
  good_drive(fp);
  // The part before .$$$ names the writer. 4711 and 4711-2 belong to runs that are gone, while 77
  // is listed as live, so its half-written file must survive.
  fp.fs.add_file("\\PLUMO\\HF.DAT.4711.$$$", "half");
  fp.fs.add_file("\\BBS\\BULLET1.BBS.4711-2.$$$", "half");
  fp.fs.add_file("\\PLUMO\\LOG3.LST.77.$$$", "being written");
  fp.fs.live_tokens = {"77"};
  // The check's own run works on an overlay, so even its removals stay in memory and the leftovers
  // are still there for the real run.
  EXPECT_EQ(check(fp.platform(), RunOptions{}).status, 0);
  EXPECT_TRUE(fp.fs.exists("\\PLUMO\\HF.DAT.4711.$$$"));
  EXPECT_EQ(run(fp.platform()), RunResult(0, ""));
  EXPECT_FALSE(fp.fs.exists("\\PLUMO\\HF.DAT.4711.$$$"));
  EXPECT_FALSE(fp.fs.exists("\\BBS\\BULLET1.BBS.4711-2.$$$"));
  EXPECT_TRUE(fp.fs.exists("\\PLUMO\\LOG3.LST.77.$$$"));
  // A run refused the lock touches nothing.
  FakePlatform locked;
  good_drive(locked);
  locked.fs.add_file("\\PLUMO\\HF.DAT.4711.$$$", "half");
  locked.lock.answer.kind = LockOutcome::Kind::held;
  // Clearing up has to wait for the lock: without it, a file that looks abandoned is not this
  // run's to remove.
  EXPECT_EQ(run(locked.platform()).status, status_drive_locked);
  EXPECT_TRUE(locked.fs.exists("\\PLUMO\\HF.DAT.4711.$$$"));
}

TEST(Check, NotesWhatTheRunDoesQuietly) {
  FakePlatform fp;
  good_drive(fp);
  // Three names against a count of 1, so the run would pass over two of them without a word.
  fp.fs.add_file("\\PLUMO\\DELOG3.LST", "A\r\nB\r\nC\r\n");
  // The cumulative table is switched on in items(), so with its file gone the run leaves the table
  // out.
  fp.fs.remove("\\PLUMO\\ZAVIVO.DAT");
  CheckResult r = check(fp.platform(), RunOptions{});
  // Notes go into the listing and not into the message, and do not change the status.
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_NE(r.out.find("DELOG3.LST holds 3 names; only the first 1 (excluded_user_count) are left out"),
            std::string::npos);
  EXPECT_NE(r.out.find("\\PLUMO\\ZAVIVO.DAT is missing"), std::string::npos);
  // The period of --period, from the clock (12/05/26: November).
  RunOptions last_month;
  last_month.period = "last-month";
  EXPECT_NE(check(fp.platform(), last_month).out.find("2 calls from 11/01/26 to 11/30/26"), std::string::npos);
}

}  // namespace
}  // namespace vortalux
