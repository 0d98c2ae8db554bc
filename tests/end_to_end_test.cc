// Runs the built program in a temporary drive root with stand-in hand-off programs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "test_programs.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // -1: ended by a signal
  std::string out;
  std::string err;
};

using test_support::put;
using test_support::slurp;

// The colours in force at each character of a captured terminal row, by the SGR sequences
// before it: 30..37 / 40..47 as set, 39 / 49 for the terminal's default.
struct Coloured {
  // Counted in bytes, not characters: a box-drawing character of three UTF-8 bytes takes three
  // places here and three equal entries in colours.
  std::string text;  // the row's bytes without escape sequences
  std::vector<std::pair<int, int>> colours;  // per byte of text: foreground, background
};

// Walks the row once, carrying the colours in force. An escape sequence only changes them or is
// skipped; every other byte is stored with the current pair. ESC[30;47mAB gives the text "AB" and
// the pair {30, 47} twice.
Coloured parse_sgr_row(const std::string& row) {
  Coloured c;
  // Each call starts from the terminal's defaults, so a colour set in an earlier row counts only
  // if this row sets it again.
  int fg = 39, bg = 49;
  for (size_t i = 0; i < row.size();) {
    if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
      // The letter that ends the sequence tells its kind, and only 'm' sets colours. A sequence
      // with no end stops the parse and keeps what was collected before it.
      size_t end = row.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (row[end] == 'm') {
        std::vector<int> params;
        std::stringstream ps(row.substr(i + 2, end - i - 2));
        // An empty parameter counts as 0, so "1;;31" is read as 1, 0, 31.
        for (std::string p; std::getline(ps, p, ';');) params.push_back(p.empty() ? 0 : std::stoi(p));
        // ESC[m without parameters means the same as ESC[0m, a reset.
        if (params.empty()) params.push_back(0);
        for (size_t k = 0; k < params.size(); ++k) {
          int p = params[k];
          if (p == 0) {
            fg = 39;
            bg = 49;
          } else if ((p >= 30 && p <= 37) || p == 39 || (p >= 90 && p <= 97)) {
            // The bright codes 90..97 keep their own numbers, so bright white (97) does not pass
            // for white (37) in a comparison.
            fg = p;
          } else if ((p >= 40 && p <= 47) || p == 49 || (p >= 100 && p <= 107)) {
            bg = p;
          } else if ((p == 38 || p == 48) && k + 1 < params.size()) {
            int kind = params[k + 1];
            int value = kind == 5 && k + 2 < params.size() ? params[k + 2] : -1;
            // Extended colours are moved past 1000 to stay apart from the basic codes: 38;5;15
            // becomes 1015. An RGB colour has no palette index and becomes 999, whatever its
            // components.
            if (p == 38) fg = 1000 + value;
            if (p == 48) bg = 1000 + value;
            // Steps over the arguments, which are 5;n or 2;r;g;b. Otherwise the 31 in 38;5;31
            // would be taken for a red foreground.
            k += kind == 5 ? 2 : 4;
          }
        }
      }
      i = end + 1;
      continue;
    }
    c.text.push_back(row[i]);
    c.colours.emplace_back(fg, bg);
    ++i;
  }
  return c;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A complete parameter file that prints nothing.
std::vector<std::string> prm_items(int exit_to_dos, int run_second_module) {
  // The program is given these by position: counted from 0, exit_to_dos is item 7 and
  // run_second_module item 11 of 30. EarlyEnds cuts and changes the list by these indexes, so an
  // item added or moved here must be followed there.
  return {"11/01/26", "11/30/26", "\\BBS", "1", "JOHN SYSOP", "Calls", "0",
          std::to_string(exit_to_dos), "1", "0", "0", std::to_string(run_second_module),
          "0", "1", "1", "1", "1", "1", "1", "1", "2", "1", "1", "1", "1", "2", "0", "10",
          "0", "0"};
}

// Both calls lie within the period given by the first two items of prm_items, so a completed run
// has callers to report.
const std::vector<std::string> activity_log = {
    "-- This callers log was created on 10/30/26",
    "----------------------------------------",
    ">> Incoming Call at 14:21",
    "14:22  JOHN SMITH at 2400 baud on Tue, 11/03/26",
    "      * Bulletin #1 read.",
    "      * File [GAME.ZIP] downloaded from area [A] using Xmodem",
    "      * 12 line message left in \"General\"",
    "14:40 Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.",
    "----------------------------------------",
    "20:05  MARY JONES at 1200 baud on 11/04/26",
    "      * File [NEWS.TXT] UPLOADED Xmodem/CRC in 42 seconds",
    "20:12 Off by DROPPING CARRIER.  Time Logged:  7 with 53 minutes remaining.",
};

class EndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test_programs::missing_for_program_tests(false); !why.empty()) GTEST_SKIP() << why;
    binary_ = test_programs::built_program();
    ASSERT_TRUE(fs::exists(binary_)) << binary_;
    top_ = test_programs::new_scratch_folder("e2e");
    ASSERT_FALSE(top_.empty());
    drive_ = top_ / "drive";
    marks_ = top_ / "marks";
    fs::create_directories(drive_ / "PLUMO");
    fs::create_directories(marks_);
    // An entry point that takes no notice of its arguments cannot be tested yet.
    Outcome probe = run_binary("--no-such-argument");
    if (probe.status == 0 && probe.out.empty() && probe.err.empty() && fs::is_empty(marks_)) {
      GTEST_SKIP() << "the binary has no command line yet";
    }
    stand_in("MENU.EXE", 7);
    stand_in("PLUMAX2.CHN", 9);
  }
  void TearDown() override {
    // TearDown runs after a skipped SetUp as well, and top_ is still empty if the skip came before
    // the folder was made.
    if (!top_.empty()) fs::remove_all(top_);
  }

  // A shell script that notes its argument count and working directory, and exits with
  // the given status.
  void stand_in(const std::string& name, int status) {
    fs::path p = drive_ / "PLUMO" / name;
    // The mark has two lines, the argument count and the working directory, which started()
    // compares as a whole.
    put(p, "#!/bin/sh\necho \"$#\" > '" + (marks_ / name).string() + "'\npwd >> '" +
               (marks_ / name).string() + "'\nexit " + std::to_string(status) + "\n");
    ASSERT_EQ(chmod(p.c_str(), 0755), 0);
  }

  // args goes into the shell command unquoted, so "--help --bogus" arrives as two arguments. Both
  // output streams go to files, so the program sees no terminal.
  Outcome run_binary(const std::string& args = "") {
    std::string cmd = "cd '" + drive_.string() + "' && '" + binary_ + "' " + args + " >'" +
                      (top_ / "out").string() + "' 2>'" + (top_ / "err").string() + "' </dev/null";
    int w = std::system(cmd.c_str());
    Outcome o;
    // std::system gives a wait status, from which the exit code must be extracted. Without a
    // normal exit of the shell the status stays -1.
    if (w != -1 && WIFEXITED(w)) o.status = WEXITSTATUS(w);
    o.out = slurp(top_ / "out");
    o.err = slurp(top_ / "err");
    fs::remove(top_ / "out");
    fs::remove(top_ / "err");
    return o;
  }

  // The stand-in that was started, if any; it must have been started exactly so.
  std::optional<std::string> started() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(marks_)) names.push_back(e.path().filename());
    if (names.empty()) return std::nullopt;
    // An EXPECT, because the ASSERT macros can only be used in functions that return void.
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(slurp(marks_ / names[0]), "0\n" + drive_.string() + "\n")
        << "started with no arguments in the drive root";
    return names[0];
  }

  // Lists each entry with its size, folders as 0, so two calls can be compared to show that a run
  // added, removed or resized nothing. A change that keeps a file's size does not show.
  std::vector<std::string> tree() {
    std::vector<std::string> t;
    for (const auto& e : fs::recursive_directory_iterator(drive_)) {
      // The run lock's file stays after every run that could make it, whatever the end.
      if (e.path().filename() == "VORTALUX.LCK") continue;
      t.push_back(fs::relative(e.path(), drive_).string() + " " + std::to_string(e.is_regular_file() ? e.file_size() : 0));
    }
    // Directory iteration has no fixed order, so unsorted lists could differ for the same tree.
    std::sort(t.begin(), t.end());
    return t;
  }

  void parameters(const std::vector<std::string>& items) { put(drive_ / "PLUMO" / "QZ.PRM", crlf(items)); }

  std::string binary_;
  fs::path top_, drive_, marks_;
};

TEST_F(EndToEnd, EarlyEnds) {
  auto cut_before_exit = prm_items(1, 0);
  // Keeps items 0 to 6, so the file ends just before exit_to_dos.
  cut_before_exit.resize(7);
  auto overflow = prm_items(1, 0);
  // One more than a signed 16-bit integer can hold, in an item that comes after exit_to_dos.
  overflow[20] = "32768";
  auto cut_after_exit = prm_items(1, 0);
  // Keeps items 0 to 19: exit_to_dos is there with its value 1, but the file ends before the list
  // is complete.
  cut_after_exit.resize(20);
  struct Case {
    const char* what;
    std::optional<std::vector<std::string>> items;
    int status;
    std::optional<std::string> started;
  } cases[] = {
      {"no parameter file: the menu", std::nullopt, 7, "MENU.EXE"},
      {"cut short before exit_to_dos: the menu", cut_before_exit, 7, "MENU.EXE"},
      {"overflow with exit_to_dos", overflow, 6, std::nullopt},
      {"cut short after exit_to_dos", cut_after_exit, 62, std::nullopt},
  };
  for (const auto& c : cases) {
    // Clears what the case before left behind; the first case needs the file to be absent, and
    // removing a missing file is no error.
    fs::remove(drive_ / "PLUMO" / "QZ.PRM");
    for (const auto& e : fs::directory_iterator(marks_)) fs::remove(e.path());
    if (c.items) parameters(*c.items);
    // Taken after the parameter file is written, so that only changes made by the run count.
    auto before = tree();
    Outcome o = run_binary();
    EXPECT_EQ(o.status, c.status) << c.what;
    EXPECT_EQ(started(), c.started) << c.what;
    EXPECT_EQ(o.out, "") << c.what << ": nothing is drawn when standard output is no terminal";
    EXPECT_EQ(tree(), before) << c.what;
  }
}

TEST_F(EndToEnd, AMissingActivityLogIsReportedOnStandardError) {
  parameters(prm_items(1, 1));
  // The folder exists, so only the log itself is missing.
  fs::create_directories(drive_ / "BBS");
  Outcome o = run_binary();
  EXPECT_EQ(o.status, 53);
  EXPECT_EQ(started(), std::nullopt);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "vortalux: error 53 (file not found): \\BBS\\ACTIVITY.LOG is " + (drive_ / "BBS/ACTIVITY.LOG").string() +
                       "; the old bulletin is kept\n");
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
}

TEST_F(EndToEnd, ACompletedRunHandsOver) {
  struct Case {
    int exit_to_dos;
    int run_second_module;
    int status;
    std::optional<std::string> started;
  } cases[] = {
      {0, 1, 9, "PLUMAX2.CHN"},
      {1, 0, 0, std::nullopt},
      {0, 0, 7, "MENU.EXE"},
  };
  put(drive_ / "BBS" / "ACTIVITY.LOG", crlf(activity_log));
  for (const auto& c : cases) {
    for (const auto& e : fs::directory_iterator(marks_)) fs::remove(e.path());
    // Put back for each case, so the form feed checked below shows that this very run replaced the
    // bulletin.
    put(drive_ / "BBS" / "BULLET1.BBS", "old bulletin\r\n");
    parameters(prm_items(c.exit_to_dos, c.run_second_module));
    Outcome o = run_binary();
    std::string what = "exit_to_dos " + std::to_string(c.exit_to_dos) + ", run_second_module " +
                       std::to_string(c.run_second_module);
    EXPECT_EQ(o.status, c.status) << what << "\n" << o.err;
    EXPECT_EQ(started(), c.started) << what;
    EXPECT_EQ(o.out, "") << what;
    std::string bulletin = slurp(drive_ / "BBS" / "BULLET1.BBS");
    EXPECT_EQ(bulletin.substr(0, 1), "\f") << what << ": the new bulletin is in place";
    EXPECT_NE(bulletin.find("JOHN SMITH"), std::string::npos) << what;
    for (const auto& e : fs::directory_iterator(drive_ / "BBS")) {
      EXPECT_FALSE(e.path().string().ends_with(".$$$")) << what << ": " << e.path();
    }
    EXPECT_TRUE(fs::exists(drive_ / "PLUMO" / "LOG3.LST")) << what;
    EXPECT_TRUE(fs::exists(drive_ / "PLUMO" / "HF.DAT")) << what;
  }
}

// The other tests send output to files, where nothing is drawn. Here the program runs in a tmux
// pane, and the screen is read back with its colours.
TEST_F(EndToEnd, TheHeaderInARealTerminal) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  // A private tmux server; the menu stand-in tells the test when vortalux has handed over
  // and then keeps the pane open.
  std::string tmux = "env -u TMUX tmux -S '" + (top_ / "tmux").string() + "' -f /dev/null ";
  fs::path menu = drive_ / "PLUMO" / "MENU.EXE";
  put(menu, "#!/bin/sh\n" + tmux + "wait-for -S started\nexec cat\n");
  ASSERT_EQ(chmod(menu.c_str(), 0755), 0);
  std::string start = tmux + "new-session -d -x 80 -y 30 -c '" + drive_.string() + "' '" + binary_ + "'";
  ASSERT_EQ(std::system(start.c_str()), 0);
  // The time limit makes wait-for fail instead of hanging if the menu is never started. The result
  // is checked only after the capture and kill-server, so a failure can show the pane and leaves
  // no tmux server running.
  int waited = std::system(("timeout 60 " + tmux + "wait-for started").c_str());
  std::string captured = top_ / "pane";
  std::system((tmux + "capture-pane -p -e -t 0 > '" + captured + "'").c_str());
  std::system((tmux + "kill-server").c_str());
  std::string pane = slurp(captured);
  ASSERT_EQ(waited, 0) << "the menu program was not started:\n" << pane;

  std::vector<std::string> rows;
  std::stringstream ps(pane);
  for (std::string r; std::getline(ps, r);) rows.push_back(r);
  // The 25 rows stand at the bottom of the 30-row pane, moved up at the hand-off by the
  // row the cursor is left on below them and by the rows of the line that says why the
  // run did not complete (no parameter file here).
  size_t title_row = 0;
  while (title_row < rows.size() && rows[title_row].find("[VORTALUX!") == std::string::npos) ++title_row;
  // The row after the title must exist too, since the rule is read from it.
  ASSERT_LT(title_row + 1, rows.size()) << pane;
  // 30 rows less 25 leave 5 above; the cursor's row and at least one message row take 2 or more of
  // them, so the title's index is at most 3.
  EXPECT_LT(title_row, 4u) << pane;
  rows.erase(rows.begin(), rows.begin() + static_cast<long>(title_row));
  Coloured title = parse_sgr_row(rows[0]);
  // Guards the substr calls and the colour loop below, which reach up to byte 76.
  ASSERT_GE(title.text.size(), 76u) << rows[0];
  EXPECT_EQ(title.text.substr(0, 15), "[VORTALUX! 1.0m");
  EXPECT_EQ(title.text.substr(45, 31), " (system analyzer for WILDCAT!)");
  for (size_t i = 0; i < 76; ++i) {
    EXPECT_EQ(title.colours[i], (std::pair<int, int>{30, 47})) << "title column " << i + 1;
  }
  Coloured rule = parse_sgr_row(rows[1]);
  std::string line;
  // Each of these characters is three bytes in UTF-8, so line is 228 bytes long and the colour
  // loop below runs over bytes, not columns.
  for (int i = 0; i < 76; ++i) line += "\u2500";
  EXPECT_EQ(rule.text.substr(0, line.size()), line) << rows[1];
  for (size_t i = 0; i < std::min(rule.colours.size(), line.size()); ++i) {
    // White on black may be captured as set colours or as the terminal's defaults; both are
    // accepted.
    EXPECT_TRUE(rule.colours[i].first == 37 || rule.colours[i].first == 39) << i;
    EXPECT_TRUE(rule.colours[i].second == 40 || rule.colours[i].second == 49) << i;
  }
}

TEST_F(EndToEnd, CommandLine) {
  // With these settings a normal run would start the menu program, so the check of started() at
  // the end shows that none of these command lines led to a run.
  parameters(prm_items(0, 0));
  auto before = tree();

  Outcome help = run_binary("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("vortalux"), std::string::npos) << help.out;

  Outcome version = run_binary("--version");
  EXPECT_EQ(version.status, 0);
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(version.out.rfind(std::string("vortalux ") + VORTALUX_VERSION, 0), 0u) << version.out;

  // The last one shows that a wrong argument is refused even after a valid --help.
  for (std::string arg : {"--bogus", "-x", "extra", "--help --bogus"}) {
    Outcome o = run_binary(arg);
    EXPECT_EQ(o.status, 2) << arg;
    EXPECT_EQ(o.out, "") << arg;
    EXPECT_FALSE(o.err.empty()) << arg;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << arg << ": " << o.err;
  }
  EXPECT_EQ(started(), std::nullopt);
  EXPECT_EQ(tree(), before) << "no file is touched";
}

}  // namespace
}  // namespace vortalux
