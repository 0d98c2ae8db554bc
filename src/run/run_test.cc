/*
 * Checks how a run draws its header, shows a file error and ends, using a fake platform that
 * records what was done to it. Some tests build a RunState over that platform, set the few
 * settings that matter and call one phase directly, such as finish_run, error_exit or
 * show_file_error. The RunTest cases instead put a parameter file on the fake drive and go through
 * run(), with input that stops the run before a bulletin exists. Results are read from the
 * returned RunResult and from the fake's records: screen rows, programs attempted, files left,
 * beeps and waits.
 */
#include "run/run.h"
#include "run/ended_with_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board_files.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "report/bulletin_file.h"
#include "run/control.h"

namespace vortalux {
namespace {

// row_text gives a row at its full width, trailing blanks included, so an empty row compares equal
// to this and not to an empty string.
const std::string blank_row(screen_cols, ' ');

// One item to a line, with CR LF after the last one too, so a list that is cut short still ends in
// a complete line.
std::string prm(const std::vector<std::string>& items) {
  std::string s;
  for (const auto& i : items) s += i + "\r\n";
  return s;
}

// A complete parameter file; exit_to_dos and run_second_module as given.
std::vector<std::string> prm_items(const std::string& bbs_path, int exit_to_dos,
                                   int run_second_module = 0) {
  // Thirty items, read by position. Counted from 0, exit_to_dos is item 7 and run_second_module is
  // item 11; the tests below cut or change the list by these indexes, so an item inserted here
  // shifts what they test.
  return {"11/01/26", "11/30/26", bbs_path, "1", "JOHN SYSOP", "Calls", "1",
          std::to_string(exit_to_dos), "1", "0", "0", std::to_string(run_second_module),
          "0", "1", "1", "1", "1", "1", "1", "1", "2", "1", "1", "1", "1", "2", "0", "10",
          "0", "0"};
}

TEST(TitleLine, IsBuiltFromItsFiveParts) {
  FakePlatform fp;
  RunState run(fp.platform());
  const std::string& t = start_texts::title_line();
  // The parts fill the width exactly: 10 + 5 + 22 (positions 15 to 36) + 8 + 31 = 76.
  ASSERT_EQ(t.size(), 76u);
  EXPECT_EQ(t.substr(0, 10), "[VORTALUX!");
  EXPECT_EQ(t.substr(10, 5), " 1.0m");  // sign blank, major, point, minor digit, code 109
  EXPECT_EQ(t[36], ']');                // the notice of 22 characters ends in a bracket
  EXPECT_EQ(t.substr(37, 8), " #000000");
  EXPECT_EQ(t.substr(45), " (system analyzer for WILDCAT!)");
  EXPECT_EQ(start_texts::file_rule(), std::string(76, '-'));
  EXPECT_EQ(start_texts::screen_rule(), std::string(76, '\xc4'));
}

TEST(ShowHeader, DrawsRowsOneAndTwoInTheirColours) {
  FakePlatform fp;
  RunState run(fp.platform());
  // Text on every row beforehand shows that the header clears the whole screen; on a fresh screen
  // the blank-row checks below would prove nothing.
  for (int r = 1; r <= screen_rows; ++r) {
    fp.screen.locate(r, 1);
    fp.screen.write("left over from before");
  }
  show_header(run);
  // The title and the rule are 76 wide, so four blanks complete the row.
  EXPECT_EQ(fp.screen.row_text(1), start_texts::title_line() + "    ");
  EXPECT_EQ(fp.screen.row_text(2), start_texts::screen_rule() + "    ");
  for (int c = 1; c <= 76; ++c) {
    EXPECT_EQ(fp.screen.cell(1, c).fg, colour_black) << c;
    EXPECT_EQ(fp.screen.cell(1, c).bg, colour_light_grey) << c;
    EXPECT_EQ(fp.screen.cell(2, c).fg, colour_light_grey) << c;
    EXPECT_EQ(fp.screen.cell(2, c).bg, colour_black) << c;
  }
  for (int r = 3; r <= screen_rows; ++r) EXPECT_EQ(fp.screen.row_text(r), blank_row) << r;
  EXPECT_EQ(fp.screen.cursor_row(), 3);
  EXPECT_EQ(fp.screen.cursor_col(), 1);
  fp.screen.write("x");  // the colours stay light grey on black
  EXPECT_EQ(fp.screen.cell(3, 1), (Cell{'x', colour_light_grey, colour_black}));
}

TEST(HandOff, EveryWayARunEnds) {
  const std::string menu = board_files::menu_program;
  const std::string second = board_files::second_module;
  struct Case {
    const char* what;
    bool normal_end;  // finish_run, else error_exit with code 62
    int run_second_module;
    int exit_to_dos;
    // Programs whose start fails, each with its error code; a program not listed here starts.
    std::vector<std::pair<std::string, int>> failing;
    // The programs tried, in order, whether or not they started; this is what shows that the menu
    // is tried only after the second module has failed.
    std::vector<std::string> attempted;
    // Empty when no program was started.
    std::string started;
    int status;
    bool message;  // a message naming the menu program and the code of its failure
  } cases[] = {
      {"normal end starts the second module", true, 1, 0, {}, {second}, second, 0, false},
      {"second module whatever exit_to_dos says", true, -1, 1, {}, {second}, second, 0, false},
      {"normal end, exit_to_dos: the program ends", true, 0, 1, {}, {}, "", 0, false},
      {"normal end starts the menu", true, 0, 0, {}, {menu}, menu, 0, false},
      {"error exit ends the program with the code", false, 1, 1, {}, {}, "", 62, false},
      {"any nonzero exit_to_dos ends it", false, 0, 5, {}, {}, "", 62, false},
      {"error exit ignores run_second_module", false, 1, 0, {}, {menu}, menu, 0, false},
      {"error exit starts the menu", false, 0, 0, {}, {menu}, menu, 0, false},
      {"second module fails: the menu instead", true, 1, 0, {{second, 53}}, {second, menu},
       menu, 0, false},
      {"second module fails: the program ends", true, 1, 1, {{second, 75}}, {second}, "", 0, false},
      {"the menu fails after an error", false, 0, 0, {{menu, 53}}, {menu}, "", status_handoff_failed,
       true},
      {"the menu fails after a normal end", true, 0, 0, {{menu, 75}}, {menu}, "",
       status_handoff_failed, true},
      {"both fail", true, 1, 0, {{second, 53}, {menu, 75}}, {second, menu}, "",
       status_handoff_failed, true},
  };
  for (const auto& c : cases) {
    // A new platform for each case, since the attempted programs would otherwise add up from one
    // case to the next.
    FakePlatform fp;
    fp.programs.failing = c.failing;
    RunState run(fp.platform());
    run.settings.run_second_module = static_cast<int16_t>(c.run_second_module);
    run.settings.exit_to_dos = static_cast<int16_t>(c.exit_to_dos);
    RunResult r = c.normal_end ? finish_run(run) : error_exit(run, code::read_past_end);
    EXPECT_EQ(fp.programs.attempted, c.attempted) << c.what;
    EXPECT_EQ(fp.programs.started, c.started) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.message) {
      // The menu's failure is listed last wherever a message is expected. With both failing, the
      // list is 53 for the second module and 75 for the menu, and the message must carry 75.
      std::string menu_code = std::to_string(c.failing.back().second);
      EXPECT_NE(r.message.find("MENU.EXE"), std::string::npos) << c.what << ": " << r.message;
      EXPECT_NE(r.message.find(menu_code), std::string::npos) << c.what << ": " << r.message;
    } else {
      EXPECT_EQ(r.message, "") << c.what;
    }
  }
}

// A DOS program that no emulator can run: the line says what is missing, for the menu as
// the run's last line, for the second module as the run goes on without it.
TEST(HandOff, ADosProgramThatCannotBeRunIsNamedWithWhatIsMissing) {
  HandOffPlan refused;
  refused.code = code::path_file_access_error;
  refused.dos = true;
  refused.problem = "it is a DOS program and no DOS emulator was found";
  const std::string line = "vortalux: cannot start \\PLUMO\\%s: it is a DOS program and no DOS emulator was found";
  auto line_for = [&](const char* name) {
    std::string l = line;
    // Works on a copy of the pattern, replacing the two characters of %s by the program's name, so
    // the pattern can be used again for the next case.
    return l.replace(l.find("%s"), 2, name);
  };
  // The second module's is a warning: the run has done its work and goes on without it.
  const std::string second = "vortalux: warning: cannot start \\PLUMO\\PLUMAX2.CHN: it is a DOS program and no DOS "
                             "emulator was found; the run ends as if run_second_module were 0";
  struct Case {
    const char* what;
    std::vector<std::string> refused;
    int run_second_module, exit_to_dos;
    std::string started;
    RunResult result;
    // Lines expected on the fake screen. The second module's warning appears here when the menu is
    // tried afterwards; when the program simply ends, it is returned in the result instead and
    // this list stays empty.
    std::vector<std::string> closing_lines;
  } cases[] = {
      {"the menu", {board_files::menu_program}, 0, 0, "", {status_handoff_failed, line_for("MENU.EXE")}, {}},
      {"the second module, then the end", {board_files::second_module}, 1, 1, "", {0, "", {second}}, {}},
      {"the second module, then the menu", {board_files::second_module}, 1, 0, board_files::menu_program, {0, ""}, {second}},
      {"both", {board_files::second_module, board_files::menu_program}, 1, 0, "", {status_handoff_failed, line_for("MENU.EXE")},
       {second}},
  };
  for (const Case& c : cases) {
    FakePlatform fp;
    for (const std::string& p : c.refused) fp.programs.plans.emplace_back(p, refused);
    RunState run(fp.platform());
    run.settings.run_second_module = static_cast<int16_t>(c.run_second_module);
    run.settings.exit_to_dos = static_cast<int16_t>(c.exit_to_dos);
    EXPECT_EQ(finish_run(run), c.result) << c.what;
    EXPECT_EQ(fp.programs.started, c.started) << c.what;
    EXPECT_EQ(fp.screen.closing_lines, c.closing_lines) << c.what;
  }
}

TEST(HandOff, ErrorExitClosesTheRunsFiles) {
  FakePlatform fp;
  fp.fs.add_file("\\BBS\\BULLET1.BBS", "old bulletin");
  RunState run(fp.platform());
  run.settings.bbs_path = "\\BBS";
  run.settings.bulletin_number = "1";
  run.settings.exit_to_dos = 1;
  ReportContext report = report_context(run);
  // The report writes through the run's staging layer, so the old bulletin on the fake drive stays
  // untouched while the new one is half written.
  open_bulletin(report);
  run.report_output.bulletin->write("half a new bulletin");
  // Made directly on the fake drive and not through staging, so its spool file would show up in
  // the file list below if the error exit left it behind.
  run.report_output.print_job = std::make_unique<PrintJob>(fp.fs, "\\BBS\\BULLET1.$PR", 8);
  run.report_output.print_job->append("half a printed copy, spooled");
  RunResult r = error_exit(run, code::disk_full);
  EXPECT_EQ(r, (RunResult{code::disk_full, ""}));
  EXPECT_EQ(fp.fs.contents("\\BBS\\BULLET1.BBS"), "old bulletin");
  // Only the old bulletin is left: neither the new bulletin's temporary file nor the print spool
  // survives the error exit.
  EXPECT_EQ(fp.fs.files(), std::vector<std::string>{"BBS\\BULLET1.BBS"});
  // What was printed until then is handed to the print queue.
  EXPECT_EQ(fp.printer.jobs, 1);
  EXPECT_EQ(fp.printer.printed, "half a printed copy, spooled");
  EXPECT_FALSE(run.report_output.print_job);
}

TEST(FileErrorDisplay, ShowsTheMessageBeepsWaitsAndExits) {
  struct Case {
    int code;
    std::string message;
  } cases[] = {
      {code::file_not_found, "FILE NOT FOUND!      "},
      {code::path_file_access_error, "PATH/FILE ACCESS ERROR!"},
      {code::path_not_found, "PATH NOT FOUND!      "},
  };
  const std::string status_line = "Searching for date... 11/05/26 A CALLER WITH A LONG NAME";
  for (const auto& c : cases) {
    for (int exit_to_dos : {0, 1}) {
      FakePlatform fp;
      RunState run(fp.platform());
      run.settings.exit_to_dos = static_cast<int16_t>(exit_to_dos);
      show_header(run);
      // show_header leaves the cursor at row 3, column 1, so this lands on the row the message
      // will overwrite.
      fp.screen.write(status_line);
      RunResult r = show_file_error(run, c.code, "vortalux: the line");
      // The message overwrites the start of row 3; the rest of the row stays.
      std::string row3 = status_line;
      // The 21-character messages cover just "Searching for date...". The access error has 23
      // characters and also takes the blank and the first digit of the date, leaving "PATH/FILE
      // ACCESS ERROR!1/05/26" and the name.
      row3.replace(0, c.message.size(), c.message);
      row3.resize(screen_cols, ' ');
      EXPECT_EQ(fp.screen.row_text(3), row3) << c.code;
      EXPECT_EQ(fp.screen.cursor_row(), 4) << c.code;
      // Off the screen the run's own line stands in for the row's message.
      EXPECT_TRUE(fp.screen.notices.empty()) << c.code;
      EXPECT_EQ(fp.sound.beeps, 2) << c.code;
      EXPECT_EQ(fp.clock.waited, std::vector<int>{18}) << c.code;
      if (exit_to_dos) {
        EXPECT_EQ(r, (RunResult{c.code, "vortalux: the line"}));
        EXPECT_TRUE(fp.programs.attempted.empty());
      } else {
        // The menu was started, so the status is 0 and the error code is not passed on in it.
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(fp.programs.started, board_files::menu_program);
      }
    }
  }
}

class RunTest : public testing::Test {
 protected:
  RunResult run_it() { return run(fp.platform()); }
  // Row 3 must be blank as well, which shows that the run ended before "Searching for date..." was
  // written and that no error message was drawn there.
  void expect_header_only() {
    std::string title = start_texts::title_line();
    EXPECT_EQ(fp.screen.row_text(1), title + std::string(screen_cols - title.size(), ' '));
    for (int r = 3; r <= screen_rows; ++r) EXPECT_EQ(fp.screen.row_text(r), blank_row) << r;
  }
  FakePlatform fp;
};

TEST_F(RunTest, AMissingParameterFileStartsTheMenu) {
  // The folder exists but the parameter file does not, so it is reading the parameters that fails.
  fp.fs.add_dir("\\PLUMO");
  RunResult r = run_it();
  EXPECT_EQ(r, (RunResult{0, ""}));
  EXPECT_EQ(fp.programs.attempted, std::vector<std::string>{board_files::menu_program});
  EXPECT_EQ(fp.programs.started, board_files::menu_program);
  expect_header_only();
  EXPECT_TRUE(fp.fs.files().empty());
  // Parameters are read under Handling::common_exit, so a missing file here does not go through
  // the display that beeps and waits.
  EXPECT_EQ(fp.sound.beeps, 0);
}

TEST_F(RunTest, AFileCutShortBeforeExitToDosStartsTheMenu) {
  auto items = prm_items("\\BBS", 1);
  // Keeps items 0 to 6 and so drops exit_to_dos, item 7; with that setting never read, the run
  // goes to the menu.
  items.resize(7);
  fp.fs.add_file("\\PLUMO\\QZ.PRM", prm(items));
  RunResult r = run_it();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(fp.programs.started, board_files::menu_program);
  expect_header_only();
}

TEST_F(RunTest, ExitToDosEndsWithTheFailureCode) {
  struct Case {
    const char* what;
    std::vector<std::string> items;
    int status;
  };
  auto overflow = prm_items("\\BBS", 1);
  // One more than 32767, the largest value a 16-bit setting can hold.
  overflow[20] = "32768";
  auto cut = prm_items("\\BBS", 1);
  // Keeps items 0 to 19: exit_to_dos has been read as 1 by the time the items run out, so the code
  // ends the program instead of starting the menu.
  cut.resize(20);
  Case cases[] = {
      {"overflow", overflow, code::overflow},
      {"cut short after exit_to_dos", cut, code::read_past_end},
  };
  for (const auto& c : cases) {
    FakePlatform fresh;
    fresh.fs.add_file("\\PLUMO\\QZ.PRM", prm(c.items));
    // The board's folder is there, so a missing path cannot be what ends the run.
    fresh.fs.add_dir("\\BBS");
    RunResult r = run(fresh.platform());
    EXPECT_TRUE(ended_with_code(r, c.status)) << c.what;
    EXPECT_TRUE(fresh.programs.attempted.empty()) << c.what;
    EXPECT_EQ(fresh.fs.files(), std::vector<std::string>{"PLUMO\\QZ.PRM"}) << c.what;
  }
}

TEST_F(RunTest, AMissingBbsDirectoryEndsTheRunWithoutABulletin) {
  // Whichever phase finds the directory missing, the run ends through the error exit
  // with nothing written.
  for (int exit_to_dos : {0, 1}) {
    FakePlatform fresh;
    // run_second_module is 1, yet only the menu may be attempted below, because the error exit
    // ignores that setting.
    fresh.fs.add_file("\\PLUMO\\QZ.PRM", prm(prm_items("\\NOWHERE", exit_to_dos, 1)));
    RunResult r = run(fresh.platform());
    const std::string line = "vortalux: error 76 (path not found): \\NOWHERE";
    // The same line takes one of two ways out: in the result when the program ends, or as a
    // closing line on the screen when the menu takes over. With at(0), a missing closing line
    // throws and fails the test instead of reading past the end.
    EXPECT_EQ(exit_to_dos ? r.message : fresh.screen.closing_lines.at(0), line);
    if (exit_to_dos) {
      EXPECT_NE(r.status, 0);
      EXPECT_TRUE(fresh.programs.attempted.empty());
    } else {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(fresh.programs.attempted, std::vector<std::string>{board_files::menu_program});
    }
    EXPECT_EQ(fresh.fs.files(), std::vector<std::string>{"PLUMO\\QZ.PRM"});
    // The run must end before it looks at the printer at all.
    EXPECT_EQ(fresh.printer.probes, 0);
  }
}

}  // namespace
}  // namespace vortalux
