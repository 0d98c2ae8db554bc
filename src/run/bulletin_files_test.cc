// The opening of the bulletin files between the collation's passes, as the run does it:
// the old bulletin checked, the new one begun, the printer probed, and what the error
// exit and the normal end then do with the bulletin being written.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/fake_platform.h"
#include "platform/failure.h"
#include "report/bulletin_file.h"
#include "report/output.h"
#include "run/control.h"
#include "run/run.h"
#include "run/run_state.h"
#include "stats/collation.h"

namespace vortalux {
namespace {

const std::string log3_path = "\\PLUMO\\LOG3.LST";
// The path follows from the fixture's settings: bbs_path C:\BBS loses its drive letter, and
// bulletin_number 5 gives BULLET5.BBS.
const std::string bulletin_path = "\\BBS\\BULLET5.BBS";
// 76 bytes of C4, the horizontal line character of DOS code page 437, one byte for each screen
// column.
const std::string rule(76, '\xC4');

// A screen row of 80 characters with the given texts at their columns.
std::string row(const std::vector<std::pair<int, std::string>>& parts) {
  std::string r(80, ' ');
  // Columns count from 1, so {42, " 1 "} overwrites indexes 41 to 43. As many characters are
  // replaced as the text has, which keeps the row at 80 provided the text ends within it.
  for (const auto& [col, text] : parts) r.replace(static_cast<size_t>(col - 1), text.size(), text);
  return r;
}

// A run that has just finished its scan: the settings read and the event list on disk.
struct Collation {
  // The order of these members matters: run is built on the platform of fp, and report and status
  // are built on run, so moving one above what it refers to would use an object not yet
  // constructed.
  FakePlatform fp;
  RunState run{fp.platform()};
  ReportContext report = report_context(run);
  RunStatusDisplay status{run};

  // The lines are the event list as a scan would leave it, a name and a mark in each, such as "ANN
  // 2". No log is scanned here, so the settings and the table of counts are set up by hand.
  explicit Collation(const std::vector<std::string>& lines) {
    run.settings.bbs_path = "C:\\BBS";
    run.settings.bulletin_number = "5";
    run.settings.high_category = 1;
    // The run then ends without a menu program, so finish_run can hand back a plain status.
    run.settings.exit_to_dos = 1;
    run.store.function_counts.create(fn::count);
    fp.fs.add_dir("\\BBS");
    std::string list;
    for (const auto& l : lines) list += l + "\r\n";
    fp.fs.add_file(log3_path, list);
  }
  void read() {
    // The context lasts for one pass only. What the collating pass needs from this one is kept in
    // run, from which both contexts are made.
    CollationContext c = collation_context(run, status);
    read_user_data(c);
  }
  void collate() {
    CollationContext c = collation_context(run, status);
    collate_user_data(c);
  }
  void open() {
    // A failure inside the opening must find this handling in force, and PrinterCheckCases checks
    // that the opening leaves it so.
    run.handling = Handling::common_exit;
    open_bulletin_files(report);
  }
  void all() {
    // The opening belongs between the two passes: it draws its heading over the reading pass's row
    // 7, and the collating pass then writes over that heading.
    read();
    open();
    collate();
  }
  bool temp_file_left() {
    // Looks through the whole drive, as a file being written carries $$$ in its name whichever
    // folder it is in.
    for (const auto& f : fp.fs.files()) {
      if (f.find("$$$") != std::string::npos) return true;
    }
    return false;
  }
};

// Row 7 is drawn with or without details. The column titles and both rules belong to the details
// alone, so without them rows 5, 6 and 8 must stay blank.
TEST(OpenBulletinFiles, TheCollationHeading) {
  for (int details : {0, 1}) {
    SCOPED_TRACE(details ? "with details" : "without details");
    Collation t({"ANN 2", "ANN ^"});
    t.run.settings.show_details = static_cast<int16_t>(details);
    t.read();
    t.open();
    ScreenModel& s = t.fp.screen;
    EXPECT_EQ(s.row_text(7), row({{1, "Collating User data "}}));
    if (details) {
      EXPECT_EQ(s.row_text(5), row({{42, "Calls   Msgs   U/L   D/L   CXR"}}));
      EXPECT_EQ(s.row_text(6), row({{1, rule}}));
      EXPECT_EQ(s.row_text(8), row({{1, rule}}));
    } else {
      for (int r : {5, 6, 8}) EXPECT_EQ(s.row_text(r), row({})) << r;
    }
  }
}

// Follows the same rows through all three steps: the reading pass leaves rows 1 and 2, the opening
// adds rows 5 to 8, and the collation changes row 7 while the rule on row 8 stands.
TEST(OpenBulletinFiles, DrawsTheCollationTitlesBetweenThePasses) {
  Collation t({"ANN 2", "ANN ^", "EVE *"});
  t.run.settings.show_details = 1;
  t.read();
  ScreenModel& s = t.fp.screen;
  EXPECT_EQ(s.row_text(1).substr(0, 76), start_texts::title_line());
  EXPECT_EQ(s.row_text(2), row({{1, rule}}));
  t.open();
  EXPECT_EQ(s.row_text(5), row({{42, "Calls   Msgs   U/L   D/L   CXR"}}));
  EXPECT_EQ(s.row_text(6), row({{1, rule}}));
  EXPECT_EQ(s.row_text(7), row({{1, "Collating User data "}}));
  EXPECT_EQ(s.row_text(8), row({{1, rule}}));
  t.collate();
  // A number is shown with a space on each side, so its digit stands one column after the position
  // given: 49 puts it in column 50, under the M of "Msgs" in the heading that starts at 42. ANN's
  // two lines make one call and one message, and EVE's line does not take over the row.
  EXPECT_EQ(s.row_text(7), row({{1, "Collating data for: ANN"}, {42, " 1 "}, {49, " 1 "}, {56, " 0 "},
                                {62, " 0 "}, {68, " 0 "}}));
  EXPECT_EQ(s.row_text(8), row({{1, rule}}));
}

// Each of these six codes means that there is no printer to use, which costs the run its printed
// copy and nothing else. No Failure may leave open() for them.
TEST(OpenBulletinFiles, PrinterCheck) {
  const int printer_codes[] = {code::device_timeout, code::device_fault,   code::out_of_paper,
                               code::bad_file_mode,  code::device_io_error, code::device_unavailable};
  for (int c : printer_codes) {
    SCOPED_TRACE("code " + std::to_string(c));
    Collation t({"ANN 2", "ANN ^"});
    t.run.settings.print_copy = 1;
    t.fp.printer.probe_failure = c;
    t.read();
    t.open();
    // The opening turns printing off in the output state only, so the setting still tells that a
    // copy was asked for.
    EXPECT_FALSE(t.run.report_output.printing);
    EXPECT_EQ(t.run.settings.print_copy, 1) << "the settings stay as read";
    EXPECT_FALSE(t.run.report_output.print_job);
    EXPECT_TRUE(t.fp.screen.notices.empty());
    EXPECT_EQ(t.fp.screen.row_text(7), row({{1, "Collating User data "}}));
    // The run goes on: the collation and the report, without a printed copy.
    t.collate();
    // The message count of the first user shows that the collation did its work after the failed
    // probe.
    EXPECT_EQ(t.run.store.user_messages[1], 1);
    emit_line(t.report, "A REPORT LINE");
    finish_bulletin(t.report);
    // The bulletin is written under a temporary name and gets its own only here, after
    // finish_bulletin has completed it.
    t.run.staging.put_in_place();
    EXPECT_EQ(t.fp.fs.contents(bulletin_path), "A REPORT LINE\r\n");
    EXPECT_EQ(finish_run(t.run), (RunResult{0, ""}));
    EXPECT_EQ(t.fp.printer.jobs, 0);
    // Why no copy was printed is said once, as the run ends.
    EXPECT_EQ(t.fp.screen.closing_lines,
              std::vector<std::string>{"vortalux: warning: the printed copy is not printed: the fake printer is switched off"});
  }
}

// The cases around the printer check: a queue that answers, no copy wanted, and a failure outside
// the six printer codes, which must come out of open() as a Failure.
TEST(OpenBulletinFiles, PrinterCheckCases) {
  struct Case {
    const char* what;
    int print_copy, probe_failure, failure;
    bool job;
    int probes;
  } cases[] = {
      {"a print queue there: the copy begins with one blank line", 1, 0, 0, true, 1},
      {"no printed copy asked for", 0, code::device_unavailable, 0, false, 0},
      {"a failure that is no printer failure", 1, code::file_not_found, code::file_not_found, false, 1},
  };
  // In the second case the probe would fail if it were made. Zero probes and no failure show that
  // the printer is left alone when no copy is asked for.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collation t({"ANN 2"});
    t.run.settings.print_copy = static_cast<int16_t>(c.print_copy);
    t.fp.printer.probe_failure = c.probe_failure;
    t.read();
    int failure = 0;
    try {
      t.open();
    } catch (const Failure& f) {
      failure = f.code;
    }
    EXPECT_EQ(failure, c.failure);
    // An ASSERT, because the contents are read through this pointer next.
    ASSERT_EQ(t.run.report_output.print_job != nullptr, c.job);
    if (c.job) {
      EXPECT_EQ(t.run.report_output.print_job->contents(), " \r\n");
    }
    EXPECT_EQ(t.fp.printer.probes, c.probes);
    EXPECT_EQ(t.fp.printer.jobs, 0);  // nothing is handed over before the report is complete
    EXPECT_EQ(t.run.handling, Handling::common_exit) << "a failure here ends the run by the common exit";
    // Printing stays as the setting asks even in the last case: a failure that is no printer
    // failure leaves open() without turning it off.
    EXPECT_EQ(t.run.report_output.printing, c.print_copy != 0);
  }
}

// Runs the collation and a short report the way the run does, a fault armed after the
// bulletin files are open; a failure goes to the common error exit.
RunResult collate_and_report(Collation& t, const std::function<void(Collation&)>& arm) {
  try {
    // The collation is complete before the fault is armed, so faults and write counts apply to the
    // report's own output.
    t.all();
    arm(t);
    for (const char* text : {"FIRST LINE OF THE REPORT", "SECOND LINE", "LAST LINE"}) {
      emit_line(t.report, text);
    }
    // Finishing comes before putting in place, and both stand inside the try, so that a failed
    // close, flush or rename reaches error_exit like a failed write.
    finish_bulletin(t.report);
    t.run.staging.put_in_place();
  } catch (const Failure& f) {
    return error_exit(t.run, f.code);
  }
  return finish_run(t.run);
}

// Breaks the output at each stage from writing to renaming and expects the old bulletin back
// unchanged. The disk-full case leaves 30 bytes for a report of 50: lines of 24, 11 and 9
// characters, each with its CR and LF.
TEST(OpenBulletinFiles, AFailedRunKeepsTheOldBulletin) {
  const std::string old_text = "LAST MONTH'S BULLETIN\r\n";
  struct Case {
    const char* what;
    std::function<void(Collation&)> arm;
    int status;
  } cases[] = {
      {"the disk full while the report is written",
       [](Collation& t) { t.fp.fs.free_bytes = 30; }, code::disk_full},
      {"a write failure",
       [](Collation& t) {
         // The lambda holds its own copy of the counter and is mutable, so the count lasts from
         // call to call. Other operations do not raise it, and only the third write fails.
         int writes = 0;
         t.fp.fs.fault = [writes](FsOp op, std::string_view) mutable {
           return op == FsOp::write && ++writes == 3 ? code::device_io_error : 0;
         };
       },
       code::device_io_error},
      {"a failure when the bulletin is closed",
       [](Collation& t) {
         t.fp.fs.fault = [](FsOp op, std::string_view) { return op == FsOp::close ? code::disk_full : 0; };
       },
       code::disk_full},
      {"a full disk when its data is flushed to the disk",
       [](Collation& t) {
         t.fp.fs.fault = [](FsOp op, std::string_view) { return op == FsOp::flush ? code::disk_full : 0; };
       },
       code::disk_full},
      {"a failure when it is put in place",
       [](Collation& t) {
         t.fp.fs.fault = [](FsOp op, std::string_view) {
           return op == FsOp::rename ? code::path_file_access_error : 0;
         };
       },
       code::path_file_access_error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Collation t({"ANN 2", "ANN ^"});
    t.fp.fs.add_file(bulletin_path, old_text);
    RunResult result = collate_and_report(t, c.arm);
    EXPECT_EQ(result.status, c.status);
    // The fault is lifted so that nothing below can meet it.
    t.fp.fs.fault = nullptr;
    EXPECT_EQ(t.fp.fs.contents(bulletin_path), old_text);
    EXPECT_FALSE(t.temp_file_left());
  }
}

// The outcome must not depend on whether there was a bulletin to replace.
TEST(OpenBulletinFiles, ACompletedRunReplacesTheBulletin) {
  for (bool old_one : {true, false}) {
    SCOPED_TRACE(old_one ? "an old bulletin" : "no old bulletin");
    Collation t({"ANN 2"});
    if (old_one) t.fp.fs.add_file(bulletin_path, "OLD\r\n");
    RunResult result = collate_and_report(t, [](Collation&) {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(t.fp.fs.contents(bulletin_path), "FIRST LINE OF THE REPORT\r\nSECOND LINE\r\nLAST LINE\r\n");
    EXPECT_FALSE(t.temp_file_left());
  }
}

TEST(OpenBulletinFiles, AnOldBulletinThatCouldNotBeDeletedEndsTheRunWith75) {
  for (bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "read-only");
    Collation t({"ANN 2"});
    // A copy is asked for so that the zero probes below mean something: the old bulletin is
    // checked before the printer.
    t.run.settings.print_copy = 1;
    if (directory) {
      // A file inside the bulletin's path makes that path a directory.
      t.fp.fs.add_file(bulletin_path + "\\INSIDE.TXT", "KEEP");
    } else {
      t.fp.fs.add_file(bulletin_path, "OLD\r\n", /*read_only=*/true);
    }
    std::vector<std::pair<FsOp, std::string>> ops;
    t.read();
    // Returning 0 injects no fault; the hook only records. It is set after read(), so the list
    // holds the operations of open() alone.
    t.fp.fs.fault = [&](FsOp op, std::string_view path) {
      ops.emplace_back(op, std::string(path));
      return 0;
    };
    int failure = 0;
    try {
      t.open();
    } catch (const Failure& f) {
      failure = f.code;
    }
    EXPECT_EQ(failure, code::path_file_access_error);
    // Nothing was created, opened or printed before the end.
    EXPECT_TRUE(ops.empty());
    EXPECT_EQ(t.fp.printer.probes, 0);
    // Row 7 still shows the reading pass, so the run stopped before the collation heading was
    // drawn.
    EXPECT_EQ(t.fp.screen.row_text(7), row({{1, "Reading User data"}}));
    // The error exit must pass the code on as the status and leave the obstacle as it was, neither
    // deleted nor replaced.
    RunResult result = error_exit(t.run, failure);
    EXPECT_EQ(result.status, code::path_file_access_error);
    EXPECT_FALSE(t.temp_file_left());
    if (directory) {
      EXPECT_EQ(t.fp.fs.kind(bulletin_path), PathKind::directory);
      EXPECT_EQ(t.fp.fs.contents(bulletin_path + "\\INSIDE.TXT"), "KEEP");
    } else {
      EXPECT_EQ(t.fp.fs.kind(bulletin_path), PathKind::read_only_file);
      EXPECT_EQ(t.fp.fs.contents(bulletin_path), "OLD\r\n");
    }
  }
}

}  // namespace
}  // namespace vortalux
