#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vortalux {
namespace {

std::string padded(std::string s) {
  s.resize(screen_cols, ' ');
  return s;
}

// A text that does not fit into the rest of the row starts on the next row; a text longer
// than a row starts where the cursor is and runs on.
TEST(ScreenModel, WrapsTextsThatDoNotFit) {
  struct Case {
    int before;  // characters already on row 5 (the cursor is after them)
    int length;  // characters written
    std::string row5, row6;
    int end_row, end_col;
  } cases[] = {
      {0, 80, std::string(80, 'w'), "", 5, 81},
      {70, 10, std::string(70, 'b') + std::string(10, 'w'), "", 5, 81},
      {71, 10, std::string(71, 'b'), std::string(10, 'w'), 6, 11},
      {80, 1, std::string(80, 'b'), "w", 6, 2},
      {79, 1, std::string(79, 'b') + "w", "", 5, 81},
      {10, 100, std::string(10, 'b') + std::string(70, 'w'), std::string(30, 'w'), 6, 31},
  };
  for (const auto& c : cases) {
    ScreenModel s;
    s.locate(5, 1);
    s.write(std::string(static_cast<size_t>(c.before), 'b'));
    s.write(std::string(static_cast<size_t>(c.length), 'w'));
    EXPECT_EQ(s.row_text(5), padded(c.row5)) << c.before << "+" << c.length;
    EXPECT_EQ(s.row_text(6), padded(c.row6)) << c.before << "+" << c.length;
    EXPECT_EQ(s.cursor_row(), c.end_row) << c.before << "+" << c.length;
    EXPECT_EQ(s.cursor_col(), c.end_col) << c.before << "+" << c.length;
  }
}

TEST(ScreenModel, ScrollsWhenTheCursorLeavesTheLastRow) {
  struct Case {
    const char* what;
    void (*leave)(ScreenModel&);
    std::string row24, row25;
  } cases[] = {
      {"line end", [](ScreenModel& s) { s.line_end(); }, padded("row 25"), padded("")},
      {"text that does not fit",
       [](ScreenModel& s) {
         s.locate(25, 75);
         s.write("0123456789");
       },
       padded("row 25"), padded("0123456789")},
  };
  for (const auto& c : cases) {
    ScreenModel s;
    s.keep_scrolled = true;
    for (int r = 1; r <= screen_rows; ++r) {
      s.locate(r, 1);
      s.write("row " + std::to_string(r));
    }
    s.set_colours(colour_black, colour_light_grey);
    c.leave(s);
    EXPECT_EQ(s.row_text(1), padded("row 2")) << c.what;
    EXPECT_EQ(s.row_text(24), c.row24) << c.what;
    EXPECT_EQ(s.row_text(25), c.row25) << c.what;
    EXPECT_EQ(s.cursor_row(), 25) << c.what;
    EXPECT_EQ(s.scrolled, std::vector<std::string>{padded("row 1")}) << c.what;
    // The row that comes in at the bottom is blank in the colours in force.
    EXPECT_EQ(s.cell(25, 80), (Cell{' ', colour_black, colour_light_grey})) << c.what;
    EXPECT_EQ(s.cell(24, 1).bg, colour_black) << c.what;
  }
}

TEST(ScreenModel, ClearFillsTheScreenInTheColoursInForce) {
  ScreenModel s;
  s.locate(10, 10);
  s.write("old");
  s.set_colours(colour_black, colour_light_grey);
  s.clear();
  for (int r = 1; r <= screen_rows; ++r) {
    for (int c = 1; c <= screen_cols; ++c) {
      ASSERT_EQ(s.cell(r, c), (Cell{' ', colour_black, colour_light_grey})) << r << "," << c;
    }
  }
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  // Colours set afterwards apply to what is written from then on.
  s.set_colours(colour_light_grey, colour_black);
  s.write("T");
  EXPECT_EQ(s.cell(1, 1), (Cell{'T', colour_light_grey, colour_black}));
  EXPECT_EQ(s.cell(1, 2).bg, colour_light_grey);
}

TEST(ScreenModel, LocateKeepsTheCursorOnTheScreen) {
  struct Case {
    int row, col, want_row, want_col;
  } cases[] = {
      {3, 1, 3, 1}, {25, 80, 25, 80}, {0, 0, 1, 1}, {-5, 40, 1, 40}, {26, 81, 25, 80},
  };
  for (const auto& c : cases) {
    ScreenModel s;
    s.locate(c.row, c.col);
    EXPECT_EQ(s.cursor_row(), c.want_row) << c.row << "," << c.col;
    EXPECT_EQ(s.cursor_col(), c.want_col) << c.row << "," << c.col;
    s.write("x");  // never outside the cells
    EXPECT_EQ(s.cell(c.want_row, c.want_col).ch, 'x');
  }
}

TEST(ScreenModel, KeepsEveryByteAsItIs) {
  ScreenModel s;
  std::string bytes;
  for (int b = 0; b < 80; ++b) bytes.push_back(static_cast<char>(b < 40 ? b : 160 + b));
  s.write(bytes);
  EXPECT_EQ(s.row_text(1), bytes);
}

}  // namespace
}  // namespace vortalux
