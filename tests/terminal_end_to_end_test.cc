// Runs the built program on the demo board in real terminals (tmux panes) of several sizes
// and kinds, and checks what stays in the pane and its scrollback afterwards, below which
// the shell's prompt stands.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_programs.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;
using test_programs::shell_quoted;
using test_programs::slurp;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

std::vector<std::string> without_blank_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (!l.empty()) out.push_back(l);
  }
  return out;
}

// Every file below the folder with its bytes.
std::map<std::string, std::string> files_below(const fs::path& top) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(top)) {
    // The run lock's file holds the id of the process that ran last, different every time.
    if (e.path().filename() == "VORTALUX.LCK") continue;
    if (e.is_regular_file()) files[fs::relative(e.path(), top).string()] = slurp(e.path());
  }
  return files;
}

// The parameters of the SGR sequences in captured text that set a colour: 30-38, 40-48,
// 90-97, 100-107. 39 and 49, the terminal's default colours, are no colour (tmux ends
// its captured lines with them).
std::set<int> colour_parameters(const std::string& text) {
  std::set<int> found;
  for (size_t i = text.find("\x1b["); i != std::string::npos; i = text.find("\x1b[", i + 1)) {
    size_t end = text.find_first_not_of("0123456789;", i + 2);
    if (end == std::string::npos || text[end] != 'm') continue;
    std::stringstream ps(text.substr(i + 2, end - i - 2));
    for (std::string p; std::getline(ps, p, ';');) {
      int n = p.empty() ? 0 : std::stoi(p);
      if ((n >= 30 && n <= 48 && n != 39) || (n >= 90 && n <= 97) || (n >= 100 && n <= 107)) {
        found.insert(n);
      }
    }
  }
  return found;
}

const std::string prompt = "PROMPT>";
const std::string too_small =
    "; the screen needs 80 x 24 or more, so nothing is drawn\n";
const std::string dumb_terminal =
    "vortalux: the terminal is dumb (TERM=dumb); the screen needs a terminal that moves its "
    "cursor, so nothing is drawn\n";

class TerminalEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = test_programs::missing_for_program_tests(); !why.empty()) GTEST_SKIP() << why;
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed: no terminal to run in";
    binary_ = test_programs::built_program();
    top_ = test_programs::new_scratch_folder("tty");
    ASSERT_FALSE(top_.empty());
    std::string cmd = shell_quoted(VORTALUX_PYTHON) + " " +
                      shell_quoted(std::string(VORTALUX_SOURCE_DIR) + "/tools/make_demo_bbs.py") + " " +
                      shell_quoted((top_ / "demo").string()) + " >" + shell_quoted((top_ / "generator.log").string()) + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(top_ / "generator.log");
    fs::remove(top_ / "demo" / "expected.json");
    // A private server whose scrollback holds the whole bulletin.
    std::ofstream(top_ / "tmux.conf") << "set -g history-limit 50000\n";
    tmux_ = "env -u TMUX tmux -S " + shell_quoted((top_ / "tmux").string()) + " -f " +
            shell_quoted((top_ / "tmux.conf").string()) + " ";
  }
  void TearDown() override {
    if (top_.empty()) return;
    std::system((tmux_ + "kill-server >/dev/null 2>&1").c_str());
    fs::remove_all(top_);
  }

  // A copy of the demo tree; without its activity log when asked.
  fs::path tree(const std::string& name, bool without_log) {
    fs::path drive = top_ / name;
    fs::copy(top_ / "demo", drive, fs::copy_options::recursive);
    if (without_log) fs::remove(drive / "BBS" / "ACTIVITY.LOG");
    return drive;
  }

  struct Run {
    int status = -1;
    std::string err;
    std::map<std::string, std::string> files;
    std::string pane;     // the visible rows, as text
    std::string all;      // the scrollback and the visible rows, as text
    std::string all_sgr;  // the same with the terminal's SGR sequences
  };

  // The run with standard output and standard error redirected to files: no terminal.
  Run without_terminal(const std::string& name, bool without_log) {
    fs::path drive = tree(name, without_log);
    std::string cmd = "cd " + shell_quoted(drive.string()) + " && " + shell_quoted(binary_) + " >" +
                      shell_quoted((top_ / (name + ".out")).string()) + " 2>" +
                      shell_quoted((top_ / (name + ".err")).string()) + " </dev/null";
    int w = std::system(cmd.c_str());
    Run r;
    if (w != -1 && WIFEXITED(w)) r.status = WEXITSTATUS(w);
    EXPECT_EQ(slurp(top_ / (name + ".out")), "") << name;
    r.err = slurp(top_ / (name + ".err"));
    r.files = files_below(drive);
    return r;
  }

  // The run in a tmux pane of cols x rows with the environment changed by `env` (the
  // arguments of env(1)); after it a prompt is written, as a shell would, and the pane is
  // kept until it has been captured.
  Run in_terminal(const std::string& name, bool without_log, int cols, int rows, const std::string& env) {
    fs::path drive = tree(name, without_log);
    std::string err = (top_ / (name + ".err")).string();
    std::string status = (top_ / (name + ".status")).string();
    std::string inner = "cd " + shell_quoted(drive.string()) + " && env " + env + " " + shell_quoted(binary_) + " 2>" +
                        shell_quoted(err) + "; echo $? >" + shell_quoted(status) + "; printf '" + prompt + " '; " +
                        tmux_ + "wait-for -S " + name + "; exec sleep 600";
    std::string start = tmux_ + "new-session -d -s " + name + " -x " + std::to_string(cols) + " -y " +
                        std::to_string(rows) + " " + shell_quoted("sh -c " + shell_quoted(inner));
    Run r;
    EXPECT_EQ(std::system(start.c_str()), 0) << name;
    EXPECT_EQ(std::system(("timeout 60 " + tmux_ + "wait-for " + name).c_str()), 0) << name << ": the run did not end";
    fs::path cap = top_ / (name + ".pane");
    std::system((tmux_ + "capture-pane -p -t " + name + " >" + shell_quoted(cap.string())).c_str());
    r.pane = slurp(cap);
    std::system((tmux_ + "capture-pane -p -S - -E - -t " + name + " >" + shell_quoted(cap.string())).c_str());
    r.all = slurp(cap);
    std::system((tmux_ + "capture-pane -p -e -S - -E - -t " + name + " >" + shell_quoted(cap.string())).c_str());
    r.all_sgr = slurp(cap);
    std::system((tmux_ + "kill-session -t " + name).c_str());
    std::string s = slurp(status);
    r.status = s.empty() ? -1 : std::stoi(s);
    r.err = slurp(err);
    r.files = files_below(drive);
    return r;
  }

  std::string binary_, tmux_;
  fs::path top_;
};

TEST_F(TerminalEndToEnd, TheScreenInTerminalsOfEachSizeAndKind) {
  struct Case {
    const char* name;
    int cols, rows;
    std::string env;  // arguments of env(1) for the run
    bool without_log;
    bool drawn;
    std::string reason;  // the line on stderr before the run's own, when nothing is drawn
  } cases[] = {
      {"w80x25", 80, 25, "", false, true, ""},
      {"w120x40", 120, 40, "", false, true, ""},
      {"w80x24", 80, 24, "", false, true, ""},
      {"no_color", 80, 25, "NO_COLOR=1", false, true, ""},
      {"term_unset", 80, 25, "-u TERM", false, true, ""},
      {"w60x20", 60, 20, "", false, false, "vortalux: the terminal is 60 x 20" + too_small},
      {"w100x23", 100, 23, "", false, false, "vortalux: the terminal is 100 x 23" + too_small},
      {"dumb", 80, 25, "TERM=dumb", false, false, dumb_terminal},
      {"w60x20_no_log", 60, 20, "", true, false, "vortalux: the terminal is 60 x 20" + too_small},
  };
  Run plain = without_terminal("plain", false);
  Run plain_no_log = without_terminal("plain_no_log", true);
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_NE(plain_no_log.status, 0);
  ASSERT_NE(plain_no_log.err.find("vortalux: error 53 (file not found): \\BBS\\ACTIVITY.LOG is "), std::string::npos)
      << plain_no_log.err;

  std::vector<std::string> reference;  // the 80 x 25 run's scrollback and rows, no blank rows
  std::vector<std::string> reference_end;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run r = in_terminal(c.name, c.without_log, c.cols, c.rows, c.env);
    const Run& expected = c.without_log ? plain_no_log : plain;
    // The files and the ending are those of the run without a terminal.
    EXPECT_EQ(r.status, expected.status);
    EXPECT_TRUE(r.files == expected.files) << "the files differ from those of the run without a terminal";
    // The run's own line names its tree's host paths.
    std::string want = expected.err;
    const std::string from = std::string("/") + (c.without_log ? "plain_no_log" : "plain") + "/";
    for (size_t at; (at = want.find(from)) != std::string::npos;) want.replace(at, from.size(), "/" + std::string(c.name) + "/");
    EXPECT_EQ(r.err, c.reason + want);

    std::vector<std::string> pane = lines_of(r.pane);
    ASSERT_EQ(pane.size(), static_cast<size_t>(c.rows)) << r.pane;
    std::vector<std::string> all = lines_of(r.all);
    ASSERT_FALSE(all.empty());
    if (!c.drawn) {
      EXPECT_EQ(without_blank_lines(all), std::vector<std::string>{prompt}) << "nothing but the prompt:\n" << r.all;
      continue;
    }
    // The prompt on the terminal's last row, the screen's last rows right above it: row 25
    // (the cursor's, blank) and row 24 with the closing rule of the user table.
    std::string rule;
    for (int i = 0; i < 76; ++i) rule += "\u2500";
    EXPECT_EQ(pane[c.rows - 1], prompt);
    EXPECT_EQ(pane[c.rows - 2], "");
    EXPECT_EQ(pane[c.rows - 3], rule) << r.pane;
    EXPECT_NE(pane[c.rows - 4], "") << r.pane;
    all.pop_back();  // the prompt
    std::vector<std::string> text = without_blank_lines(all);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front().substr(0, 15), "[VORTALUX! 1.0m") << "the whole run in the scrollback";
    // The last 23 rows of the screen stand on every terminal drawn on.
    std::vector<std::string> end(all.end() - std::min<size_t>(all.size(), 23), all.end());
    if (reference.empty()) {
      reference = text;
      reference_end = end;
      EXPECT_TRUE(colour_parameters(r.all_sgr).count(47)) << "the title bar in its colours";
    } else {
      // Nothing lost, nothing overwritten: the same rows in the same order as on 80 x 25.
      EXPECT_TRUE(text == reference) << "the scrollback differs from the 80 x 25 run's:\n" << r.all;
      EXPECT_EQ(end, reference_end);
    }
    if (c.env == "NO_COLOR=1") {
      EXPECT_EQ(colour_parameters(r.all_sgr), std::set<int>{}) << "colours with NO_COLOR";
      EXPECT_NE(r.all_sgr.find("\x1b[7m[VORTALUX!"), std::string::npos) << "the title bar in reverse video";
    }
  }
}

}  // namespace
}  // namespace vortalux
