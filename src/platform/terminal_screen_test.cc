#include "platform/terminal_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vortalux {
namespace {

// What the screen sent, kept in a temporary file.
class Capture {
 public:
  Capture() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("vortalux-screen-" + std::to_string(random()) + "-" + std::to_string(random()));
    file_ = std::fopen(path_.string().c_str(), "w+b");
  }
  ~Capture() {
    std::fclose(file_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  int fd() const {
#ifdef _WIN32
    return _fileno(file_);
#else
    return fileno(file_);
#endif
  }
  // Reads the file from its start; its position is at its end afterwards, where the
  // screen goes on writing.
  std::string all() const {
    std::string out;
    char buf[4096];
    std::fseek(file_, 0, SEEK_SET);
    while (size_t n = std::fread(buf, 1, sizeof buf, file_)) out.append(buf, n);
    return out;
  }

 private:
  std::filesystem::path path_;
  std::FILE* file_;
};

// A terminal that understands exactly the sequences a frame may hold: cursor positions,
// clearing, colours, reverse video, CR and LF. Anything else, and any other control byte,
// is an error.
struct Terminal {
  struct Cell {
    std::string glyph = " ";
    int fg = 0, bg = 0;  // SGR numbers; 0 for the default
    bool reverse = false;
  };
  // height: the terminal's rows. When scrolling, a line feed on the last row scrolls the
  // rows up and row 1 goes to the history; otherwise the cursor may stand one row below.
  explicit Terminal(int height = 25, bool scrolling = false)
      : rows(height), scrolling(scrolling), cells(height + 2, std::vector<Cell>(81)) {}
  int rows;
  bool scrolling;
  std::vector<std::vector<Cell>> cells;  // [row][col], from 1
  int row = 1, col = 1;
  int fg = 0, bg = 0;
  bool reverse = false;
  std::set<int> rows_written;
  std::set<int> attributes;  // every SGR parameter received
  int clears = 0;
  std::vector<std::string> history;
  std::string errors;

  void feed(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
      auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1b) {
        i = sequence(s, i);
      } else if (b == '\r') {
        col = 1;
        ++i;
      } else if (b == '\n') {
        if (scrolling && row == rows) {
          history.push_back(row_glyphs(1));
          for (int r = 1; r < rows; ++r) cells[r] = cells[r + 1];
          for (int c = 1; c <= 80; ++c) cells[rows][c] = Cell{" ", fg, bg, reverse};
        } else if (row <= rows) {
          ++row;
        }
        ++i;
      } else if (b < 0x20 || b == 0x7f) {
        errors += "raw control " + std::to_string(b) + "; ";
        ++i;
      } else {
        size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (row < 1 || row > rows || col < 1 || col > 80) {
          errors += "glyph off the screen; ";
        } else {
          cells[row][col] = Cell{s.substr(i, len), fg, bg, reverse};
          rows_written.insert(row);
        }
        ++col;
        i += len;
      }
    }
  }

  size_t sequence(const std::string& s, size_t i) {
    if (i + 1 >= s.size() || s[i + 1] != '[') {
      errors += "bare ESC; ";
      return i + 1;
    }
    size_t j = i + 2;
    std::vector<int> params{0};
    while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';')) {
      if (s[j] == ';') {
        params.push_back(0);
      } else {
        params.back() = params.back() * 10 + (s[j] - '0');
      }
      ++j;
    }
    if (j >= s.size()) {
      errors += "cut sequence; ";
      return j;
    }
    switch (s[j]) {
      case 'H':
        row = params[0] ? params[0] : 1;
        col = params.size() > 1 && params[1] ? params[1] : 1;
        if (row > rows) errors += "row " + std::to_string(row) + " below the terminal; ";
        break;
      case 'J':
        if (params[0] != 2) errors += "partial clear; ";
        for (auto& r : cells) {
          for (auto& c : r) c = Cell{" ", fg, bg, reverse};
        }
        ++clears;
        break;
      case 'm':
        for (int p : params) {
          attributes.insert(p);
          if (p == 0) {
            fg = bg = 0;
            reverse = false;
          } else if (p == 7) {
            reverse = true;
          } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
            fg = p;
          } else if (p >= 40 && p <= 47) {
            bg = p;
          } else {
            errors += "attribute " + std::to_string(p) + "; ";
          }
        }
        break;
      default:
        errors += std::string("sequence ") + s[j] + "; ";
    }
    return j + 1;
  }

  std::string row_glyphs(int r) const {
    std::string out;
    for (int c = 1; c <= 80; ++c) out += cells[r][c].glyph;
    return out;
  }
};

// A clock that the test moves.
struct TestClock {
  uint64_t ns = 0;
  TerminalScreen::Now now() {
    return [this] { return ns; };
  }
};

constexpr uint64_t ms = 1'000'000;

std::string glyphs_of(const std::string& cp437) {
  std::string out;
  for (char c : cp437) out += cp437_glyph(static_cast<uint8_t>(c));
  return out;
}

// A cleared screen with a title bar, black on light grey, as the run's header has; the
// colours are light grey on black afterwards.
void title_bar(TerminalScreen& s, const std::string& title) {
  s.clear();
  s.set_colours(colour_black, colour_light_grey);
  s.write(title);
  s.line_end();
  s.set_colours(colour_light_grey, colour_black);
}

const std::string screen_rule(76, static_cast<char>(196));

TEST(TerminalScreen, DrawsTheHeaderInItsColours) {
  Capture out;
  TestClock clock;
  {
    TerminalScreen s(out.fd(), clock.now());
    title_bar(s, "[TITLE]");
    s.write(screen_rule);
    s.line_end();
    s.flush();
  }
  std::string bytes = out.all();
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J\x1b[H", 0), 0u) << "the first frame clears and homes";
  Terminal t;
  t.feed(bytes);
  EXPECT_EQ(t.errors, "");
  EXPECT_EQ(t.clears, 1);
  EXPECT_EQ(t.row_glyphs(1), "[TITLE]" + std::string(73, ' '));
  for (int c = 1; c <= 7; ++c) {
    EXPECT_EQ(t.cells[1][c].fg, 30) << c;  // black
    EXPECT_EQ(t.cells[1][c].bg, 47) << c;  // on light grey
  }
  EXPECT_EQ(t.cells[1][8].bg, 40);  // the rest of the row was cleared light grey on black
  EXPECT_EQ(t.row_glyphs(2), glyphs_of(screen_rule) + "    ");
  EXPECT_EQ(t.cells[2][1].fg, 37);
  EXPECT_EQ(t.cells[2][1].bg, 40);
  // Left below the 25 rows with the attributes reset.
  EXPECT_EQ(t.row, 26);
  EXPECT_EQ(t.col, 1);
  EXPECT_EQ(t.fg, 0);
  EXPECT_EQ(t.bg, 0);
}

TEST(TerminalScreen, BytesFromDataAreDrawnAsGlyphs) {
  Capture out;
  TestClock clock;
  std::string name = "\x1b[2J\x1b]0;owned\x07\r\n\x9b" "1m\x7f";
  name.push_back('\0');
  {
    TerminalScreen s(out.fd(), clock.now());
    s.clear();
    s.locate(5, 1);
    s.write(name);
  }
  std::string bytes = out.all();
  Terminal t;
  t.feed(bytes);
  EXPECT_EQ(t.errors, "");
  EXPECT_EQ(t.clears, 1);
  EXPECT_EQ(bytes.find('\x07'), std::string::npos);
  EXPECT_EQ(t.row_glyphs(5), glyphs_of(name) + std::string(80 - name.size(), ' '));
  EXPECT_EQ(t.row_glyphs(5).substr(0, 11), "\xE2\x86\x90[2J\xE2\x86\x90]0");
}

TEST(TerminalScreen, DrawsAtABoundedRateAndOnlyChangedRows) {
  Capture out;
  TestClock clock;
  TerminalScreen s(out.fd(), clock.now());
  s.locate(3, 1);
  s.write("one");  // the first text drawn at once
  Terminal t;
  std::string first = out.all();
  t.feed(first);
  EXPECT_EQ(t.row_glyphs(3).substr(0, 3), "one");

  clock.ns += 10 * ms;
  EXPECT_FALSE(s.frame_due());
  s.locate(4, 1);
  s.write("two");
  EXPECT_EQ(out.all(), first) << "drawn again within a frame interval";

  clock.ns += 30 * ms;  // 40 ms after the first frame
  EXPECT_TRUE(s.frame_due());
  s.locate(5, 1);
  s.write("three");
  std::string second = out.all().substr(first.size());
  ASSERT_FALSE(second.empty());
  t.rows_written.clear();
  t.feed(second);
  EXPECT_EQ(t.rows_written, (std::set<int>{4, 5}));
  EXPECT_EQ(t.row_glyphs(4).substr(0, 3), "two");
  EXPECT_EQ(t.row_glyphs(5).substr(0, 5), "three");
  EXPECT_EQ(t.row, 5);  // the cursor stands where the screen's cursor is
  EXPECT_EQ(t.col, 6);

  // Many writes in one interval: nothing is drawn until flush, which draws the last state.
  size_t before = out.all().size();
  for (int i = 0; i < 500; ++i) {
    clock.ns += 1000;
    s.write("line " + std::to_string(i));
    s.line_end();
  }
  EXPECT_EQ(out.all().size(), before);
  s.flush();
  t.feed(out.all().substr(before));
  EXPECT_EQ(t.errors, "");
  for (int r = 1; r <= screen_rows; ++r) {
    EXPECT_EQ(t.row_glyphs(r), glyphs_of(s.model().row_text(r))) << r;
  }
  EXPECT_EQ(t.row, 26);
}

TEST(TerminalScreen, AFrameAfterTheEndStartsAfresh) {
  Capture out;
  TestClock clock;
  TerminalScreen s(out.fd(), clock.now());
  s.write("first");
  s.flush();
  size_t before = out.all().size();
  clock.ns += 1000 * ms;
  s.write(" second");
  std::string later = out.all().substr(before);
  // Parking the cursor may have scrolled the terminal: the whole screen is drawn again.
  EXPECT_EQ(later.rfind("\x1b[0m\x1b[2J\x1b[H", 0), 0u);
  Terminal t;
  t.feed(later);
  EXPECT_EQ(t.row_glyphs(1).substr(0, 12), "first second");
}

// Everything the terminal holds, its scrollback first, as text without blank rows.
std::vector<std::string> all_text(const Terminal& t) {
  std::vector<std::string> seen = t.history;
  for (int r = 1; r <= t.rows; ++r) seen.push_back(t.row_glyphs(r));
  std::vector<std::string> text;
  for (auto& l : seen) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    if (!l.empty()) text.push_back(l);
  }
  return text;
}

// The terminal heights the screen is drawn on: the lowest, its own, and taller ones.
constexpr int heights[] = {24, 25, 26, 40};

// Rows that scroll off the screen, and a screen that is cleared, reach the terminal's
// scrollback in order, however many of them a frame has to send; on a terminal of 24 rows
// the screen's first row gets there too, although it is never shown.
TEST(TerminalScreen, ScrolledAndClearedRowsGoToTheScrollback) {
  for (int height : heights) {
    Capture cap;
    TestClock clock;
    {
      TerminalScreen screen(cap.fd(), clock.now(), {height, true});
      screen.write("FIRST SCREEN");
      screen.line_end();
      screen.clear();
      for (int i = 1; i <= 60; ++i) {
        screen.write("line " + std::to_string(i));
        screen.line_end();
        if (i == 20) clock.ns += 40 * ms;  // one frame in the middle
      }
      screen.flush();
    }
    Terminal t(height, true);
    t.feed(cap.all());
    EXPECT_EQ(t.errors, "") << height;
    std::vector<std::string> expected{"FIRST SCREEN"};
    for (int i = 1; i <= 60; ++i) expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(all_text(t), expected) << height;
  }
}

// The screen's last row is on the terminal's last row while the run draws, and the cursor
// is left on the terminal's last row below all of the screen's rows at the end, so that
// the shell's prompt comes after the screen's last row and overwrites none of them.
TEST(TerminalScreen, TheScreenStandsOnTheTerminalsLastRows) {
  for (int height : heights) {
    Capture cap;
    TestClock clock;
    TerminalScreen s(cap.fd(), clock.now(), {height, true});
    title_bar(s, "TITLE");
    for (int i = 1; i <= 23; ++i) {
      s.write("row " + std::to_string(i + 1));
      s.line_end();
    }
    clock.ns += 40 * ms;
    s.write("last row");  // the screen full, the cursor on its row 25
    Terminal t(height, true);
    t.feed(cap.all());
    EXPECT_EQ(t.errors, "") << height;
    int shift = height - screen_rows;  // the terminal's row of the screen's row r: r + shift
    for (int r = 1; r <= screen_rows; ++r) {
      if (r + shift < 1) continue;
      EXPECT_EQ(t.row_glyphs(r + shift), glyphs_of(s.model().row_text(r))) << height << " row " << r;
    }
    EXPECT_EQ(t.row, height) << height;
    EXPECT_EQ(t.col, 9) << height;
    if (height > screen_rows) {
      EXPECT_EQ(t.cells[1 + shift][1].bg, 47) << height << ": the title in its colours";
    }

    size_t before = cap.all().size();
    s.flush();
    t.feed(cap.all().substr(before));
    EXPECT_EQ(t.errors, "") << height;
    EXPECT_EQ(t.row, height) << height;
    EXPECT_EQ(t.col, 1) << height;
    EXPECT_EQ(t.row_glyphs(height), std::string(80, ' ')) << height;
    for (int r = 1; r <= screen_rows; ++r) {
      if (r + shift - 1 < 1) continue;
      EXPECT_EQ(t.row_glyphs(r + shift - 1), glyphs_of(s.model().row_text(r))) << height << " row " << r;
    }
    std::vector<std::string> expected{"TITLE"};
    for (int i = 2; i <= 24; ++i) expected.push_back("row " + std::to_string(i));
    expected.push_back("last row");
    EXPECT_EQ(all_text(t), expected) << height;
  }
}

// NO_COLOR: the same characters in the same places, no colour sequences; the title bar
// on its light background in reverse video.
TEST(TerminalScreen, WithoutColoursTheSameCharacters) {
  Terminal coloured, plain;
  for (bool colour : {true, false}) {
    Capture cap;
    TestClock clock;
    {
      TerminalScreen s(cap.fd(), clock.now(), {screen_rows, colour});
      title_bar(s, "[TITLE]");
      s.write(screen_rule);
      s.line_end();
      for (int i = 0; i < 30; ++i) {
        s.write("line " + std::to_string(i));
        s.line_end();
        clock.ns += 20 * ms;
      }
      title_bar(s, "[TITLE]");
      s.write("the end");
    }
    (colour ? coloured : plain).feed(cap.all());
  }
  EXPECT_EQ(coloured.errors, "");
  EXPECT_EQ(plain.errors, "");
  EXPECT_TRUE(coloured.attributes.count(47)) << "the coloured screen has its colours";
  EXPECT_EQ(plain.attributes, (std::set<int>{0, 7}));
  EXPECT_EQ(plain.history, coloured.history);
  for (int r = 1; r <= 26; ++r) {
    EXPECT_EQ(plain.row_glyphs(r), coloured.row_glyphs(r)) << r;
    for (int c = 1; c <= 80; ++c) {
      const Terminal::Cell& cell = plain.cells[r][c];
      EXPECT_EQ(cell.fg, 0);
      EXPECT_EQ(cell.bg, 0);
      EXPECT_EQ(cell.reverse, r == 1 && c <= 7) << r << "," << c;
    }
  }
}

TEST(ChooseScreen, DrawnOnlyWhereTheScreenFits) {
  using S = std::optional<std::string>;
  const std::string small = "; the screen needs 80 x 24 or more, so nothing is drawn";
  const std::string dumb =
      "vortalux: the terminal is dumb (TERM=dumb); the screen needs a terminal that moves its "
      "cursor, so nothing is drawn";
  struct Case {
    const char* what;
    TerminalFacts facts;
    bool draw;
    int rows;
    bool colour;
    std::string reason;
  } cases[] = {
      {"no terminal", {false, 80, 25, "xterm", std::nullopt}, false, 25, true, ""},
      {"no terminal, small, dumb", {false, 60, 20, "dumb", S("1")}, false, 25, true, ""},
      {"80 x 25", {true, 25, 80, "xterm", std::nullopt}, true, 25, true, ""},
      {"120 x 40", {true, 40, 120, "tmux-256color", std::nullopt}, true, 40, true, ""},
      {"80 x 24", {true, 24, 80, "xterm", std::nullopt}, true, 24, true, ""},
      {"size unknown", {true, 0, 0, "vt100", std::nullopt}, true, 25, true, ""},
      {"TERM unset", {true, 25, 80, std::nullopt, std::nullopt}, true, 25, true, ""},
      {"TERM empty", {true, 25, 80, "", std::nullopt}, true, 25, true, ""},
      {"NO_COLOR", {true, 25, 80, "xterm", S("1")}, true, 25, false, ""},
      {"NO_COLOR empty", {true, 25, 80, "xterm", S("")}, true, 25, true, ""},
      {"80 x 23", {true, 23, 80, "xterm", std::nullopt}, false, 25, true, "vortalux: the terminal is 80 x 23" + small},
      {"79 x 25", {true, 25, 79, "xterm", std::nullopt}, false, 25, true, "vortalux: the terminal is 79 x 25" + small},
      {"60 x 20", {true, 20, 60, "xterm", std::nullopt}, false, 25, true, "vortalux: the terminal is 60 x 20" + small},
      {"only the width known", {true, 0, 60, "xterm", std::nullopt}, false, 25, true, "vortalux: the terminal is 60 x 25" + small},
      {"TERM=dumb", {true, 25, 80, "dumb", std::nullopt}, false, 25, true, dumb},
      {"TERM=dumb, 60 x 20", {true, 20, 60, "dumb", std::nullopt}, false, 25, true, dumb},
  };
  for (const auto& c : cases) {
    ScreenChoice got = choose_screen(c.facts);
    EXPECT_EQ(got.draw, c.draw) << c.what;
    EXPECT_EQ(got.reason, c.reason) << c.what;
    if (c.draw) {
      EXPECT_EQ(got.rows, c.rows) << c.what;
      EXPECT_EQ(got.colour, c.colour) << c.what;
    }
  }
}

TEST(QuietScreen, NoticesArePlainLines) {
  Capture out;
  QuietScreen s(out.fd());
  s.write("drawn nowhere");
  s.notice("FILE NOT FOUND!      ");
  s.notice("bad\x1b[31m\x07\x7f\x82\r");
  EXPECT_EQ(out.all(), "FILE NOT FOUND!      \nbad?[31m??\xC3\xA9?\n");
  EXPECT_EQ(s.row_text(1).substr(0, 13), "drawn nowhere");
}

// A closing line comes below the screen: the terminal's screen is left first, then the line
// goes to standard error; where no screen is drawn it is one more plain line.
TEST(ClosingLine, BelowTheScreenOnStandardError) {
  {
    Capture out;
    QuietScreen s(out.fd());
    s.closing_line("vortalux: print queue X refused the printed copy (lp: \x1b gone)");
    // A host's name in UTF-8 (a folder "Brett B\u00fccher \u263a") reads as the host spells it.
    s.closing_line("vortalux: error 76 (path not found): \\BBSX is /srv/Brett B\xC3\xBC" "cher \xE2\x98\xBA" "/BBSX");
    EXPECT_EQ(out.all(),
              "vortalux: print queue X refused the printed copy (lp: ? gone)\n"
              "vortalux: error 76 (path not found): \\BBSX is /srv/Brett B\xC3\xBC" "cher \xE2\x98\xBA" "/BBSX\n");
  }
  Capture drawn, err;
  std::fflush(stderr);
  int saved = dup(2);
  ASSERT_GE(saved, 0);
  // The C runtime on Windows gives 0 for a done dup2, POSIX gives the new descriptor.
  ASSERT_NE(dup2(err.fd(), 2), -1);
  {
    TerminalScreen s(drawn.fd(), [] { return uint64_t{0}; });
    s.write("x");
    s.write("pending");
    s.closing_line("the closing line");
  }
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(err.all(), "the closing line\n");
  const std::string screen = drawn.all();
  EXPECT_NE(screen.find("pending"), std::string::npos) << "the last state was not drawn first";
  EXPECT_EQ(screen.substr(screen.size() - 2), "\r\n") << "the cursor was not left below the screen";
}

}  // namespace
}  // namespace vortalux
