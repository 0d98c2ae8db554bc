// Control bytes in the texts that come from the board's files: whole runs over a small
// drive in which one caller's name, one downloaded file's name, one file name of the file
// database or one bulletin number holds a control byte. The bulletin, the printout and
// the screen must be those of the same drive with '?' typed in its place (so every field
// keeps its width), while the event list keeps the byte as the log has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "testing/fake_platform.h"
#include "run/control.h"
#include "run/run.h"
#include "run/test_board_files.h"

namespace vortalux {
namespace {

std::string lines(const std::vector<std::string>& ls) { return crlf_lines(ls); }

// The texts that a case changes, as the drive holds them.
struct BoardTexts {
  std::string caller = "ANN LEE";
  std::string downloaded = "RAYS.ZIP";
  std::string listed = "GAME.ZIP";  // in the file database
  std::string bulletin = "5";
  std::string date = "11/03/26";  // of the last call, the period's last and busiest day
};

const std::string parameter_file =
    lines({"11/01/26", "11/30/26", "\\BBS", "1", "ELLA \x1b[1mMARSH", "Calls",
           "1",  // show_details
           "1",  // exit_to_dos
           "0", "1",  // show_quotes, header_line_count
           "0", "0",  // has_download_filter, run_second_module
           "\x1b[31mRED HEADER\x07",
           "0", "1",  // excluded_user_count, high_category
           "1", "1", "1", "1", "1", "1", "0",  // the high performers, the dropper list, its threshold
           "1", "1", "1", "1", "0",            // system stats, breakdown, popular files, bulletins, groups
           "0", "10", "0",                     // limit_user_list, user_list_limit, cumulative
           "1"});                              // print_copy

std::string activity_log(const BoardTexts& t) {
  return lines({
      "-- This callers log was created on 11/01/26",
      "----------------------------------------",
      "09:15  MARY JONES at 1200 baud on Sun, 11/01/26",
      "      * Bulletin #" + t.bulletin + " read.",
      "      * File [GAME.ZIP] downloaded from area [A] using Xmodem",
      "      * File [" + t.downloaded + "] downloaded from area [A] using Ymodem",
      "09:41 Off by DROPPING CARRIER.  Time Logged: 26 with 34 minutes remaining.",
      "----------------------------------------",
      "20:12  JOHN SMITH at 2400 baud on Mon, 11/02/26",
      "      * File [" + t.downloaded + "] downloaded from area [A] using Xmodem",
      "20:31 Signed off NORMALLY.  Time Logged: 19 with 41 minutes remaining.",
      "----------------------------------------",
      "22:46  " + t.caller + " at 9600 baud on Tue, " + t.date,
      "      * Bulletin #" + t.bulletin + " read.",
      "      * File [" + t.downloaded + "] downloaded from area [A] using Ymodem",
      "      * 12 line message left in \"General\"",
      "      * 12 line message left in \"General\"",
      "23:30 Off by DROPPING CARRIER.  Time Logged: 44 with 0 minutes remaining.",
  });
}

std::string file_database(const BoardTexts& t) {
  return file_database_of({{t.listed, 40}, {"NEWS.TXT", 7}, {"README.TXT", 12}});
}

// What a run shows and leaves.
struct Shown {
  RunResult result;
  std::string bulletin, printout, event_list, popular_files;
  std::vector<std::string> scan_screen;       // the screen as the scan ends
  std::vector<std::string> collation_screen;  // ... and as the collation leaves it
  std::vector<std::string> report_screen;     // every row of the report, scrolled or not
};

std::vector<std::string> rows(const ScreenModel& s) {
  std::vector<std::string> r;
  for (int row = 1; row <= screen_rows; ++row) r.push_back(s.row_text(row));
  return r;
}

Shown run_drive(const BoardTexts& t) {
  FakePlatform fp;
  fp.fs.add_file("\\PLUMO\\QZ.PRM", parameter_file);
  fp.fs.add_file("\\BBS\\ACTIVITY.LOG", activity_log(t));
  fp.fs.add_file("\\BBS\\FILEINFO.DAT", file_database(t));
  fp.screen.keep_scrolled = true;
  Shown out;
  fp.fs.fault = [&](FsOp op, std::string_view path) {
    if (op == FsOp::close && dos_upper(path).ends_with("LOG3.LST") && out.scan_screen.empty()) {
      out.scan_screen = rows(fp.screen);
    }
    if (op == FsOp::write && path.ends_with(".$$$") && out.collation_screen.empty()) {
      out.collation_screen = rows(fp.screen);
    }
    return 0;
  };
  out.result = run(fp.platform());
  out.bulletin = fp.fs.contents("\\BBS\\BULLET1.BBS").value_or("<none>");
  out.event_list = fp.fs.contents("\\PLUMO\\LOG3.LST").value_or("<none>");
  out.popular_files = fp.fs.contents("\\PLUMO\\HF.DAT").value_or("<none>");
  out.printout = fp.printer.printed;
  out.report_screen = fp.screen.scrolled;
  for (const std::string& r : rows(fp.screen)) out.report_screen.push_back(r);
  return out;
}

bool holds_control_byte(const std::string& s, char b) { return s.find(b) != std::string::npos; }

TEST(BoardTexts, ControlBytesAreShownAsQuestionMarks) {
  struct Case {
    const char* what;
    std::string BoardTexts::* text;
    std::string raw;        // as the board's file holds it
    std::string reference;  // what the drive of the same outcome holds instead
  } cases[] = {
      {"ESC in a caller's name", &BoardTexts::caller, "ANN\x1b" "LEE", "ANN?LEE"},
      {"BEL in a caller's name", &BoardTexts::caller, "ANN\aLEE", "ANN?LEE"},
      {"NUL in a caller's name", &BoardTexts::caller, std::string("ANN\0LEE", 7), "ANN?LEE"},
      // A DEL is above "Z": like a lower-case letter it ends a caller's name where the
      // log gives it, so it never reaches the bulletin.
      {"DEL in a caller's name", &BoardTexts::caller, "ANN LEE\x7fX", "ANN LEExX"},
      {"ESC in a downloaded file's name", &BoardTexts::downloaded, "RA\x1b]0;YS.ZIP", "RA?]0;YS.ZIP"},
      {"BEL in a downloaded file's name", &BoardTexts::downloaded, "RAYS\a.ZIP", "RAYS?.ZIP"},
      {"NUL in a downloaded file's name", &BoardTexts::downloaded, std::string("R\0AYS.ZIP", 9), "R?AYS.ZIP"},
      {"DEL in a downloaded file's name", &BoardTexts::downloaded, "RAYS.ZI\x7f", "RAYS.ZI?"},
      {"ESC in the file database", &BoardTexts::listed, "GA\x1b[5mME.ZIP", "GA?[5mME.ZIP"},
      {"BEL in the file database", &BoardTexts::listed, "\aGAME.ZIP", "?GAME.ZIP"},
      {"NUL in the file database", &BoardTexts::listed, std::string("GAME\0ZIP", 8), "GAME?ZIP"},
      {"DEL in the file database", &BoardTexts::listed, "GAME.ZIP\x7f", "GAME.ZIP?"},
      {"ESC in a bulletin number", &BoardTexts::bulletin, "5\x1b", "5?"},
      {"DEL in a bulletin number", &BoardTexts::bulletin, "5\x7f", "5?"},
      // The date of a log-on line ends the period in the header (the log runs out before
      // the period does) and names the day of the most minutes.
      {"ESC in a date", &BoardTexts::date, "11/03/2\x1b", "11/03/2?"},
      {"BEL in a date", &BoardTexts::date, "11/0\a/26", "11/0?/26"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BoardTexts raw, reference;
    raw.*c.text = c.raw;
    reference.*c.text = c.reference;
    const Shown got = run_drive(raw);
    const Shown want = run_drive(reference);
    ASSERT_EQ(want.result, (RunResult{0, ""}));
    ASSERT_NE(want.printout.find("ANN"), std::string::npos);  // the copy was printed
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.bulletin, want.bulletin);
    EXPECT_EQ(got.printout, want.printout);
    EXPECT_EQ(got.scan_screen, want.scan_screen);
    EXPECT_EQ(got.collation_screen, want.collation_screen);
    EXPECT_EQ(got.report_screen, want.report_screen);
    EXPECT_EQ(got.popular_files, want.popular_files);  // HF.DAT is bulletin text
    // The event list is the board's data, kept as the log has it (a DEL ends a name
    // before the list is written).
    const bool in_the_list = c.text != &BoardTexts::listed && c.text != &BoardTexts::date &&
                             std::string(c.what) != "DEL in a caller's name";
    EXPECT_EQ(got.event_list != want.event_list, in_the_list);
    // The sysop's own texts keep theirs: the header line's ESC and BEL stand as written.
    EXPECT_NE(want.bulletin.find("\x1b[31mRED HEADER\x07\r\n"), std::string::npos);
    for (char b : {'\x1b', '\a', '\0', '\x7f'}) {
      EXPECT_EQ(std::count(got.bulletin.begin(), got.bulletin.end(), b),
                std::count(want.bulletin.begin(), want.bulletin.end(), b))
          << int(b);
      EXPECT_FALSE(holds_control_byte(got.popular_files, b)) << int(b);
    }
  }
}

}  // namespace
}  // namespace vortalux
