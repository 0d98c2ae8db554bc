// The 80 x 25 text screen: the interface the run writes to, and the model of its cells
// that both the terminal backend and the tests use.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vortalux {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
inline constexpr int colour_black = 0;
inline constexpr int colour_light_grey = 7;

class Screen {
 public:
  virtual ~Screen() = default;
  // Fills the screen with blanks in the current colours and puts the cursor at row 1, column 1.
  virtual void clear() = 0;
  virtual void set_colours(int foreground, int background) = 0;
  virtual void locate(int row, int col) = 0;
  // Writes code page 437 bytes at the cursor. A text that does not fit into the rest of
  // the row starts on the next row; the screen scrolls when the cursor leaves row 25.
  virtual void write(std::string_view text) = 0;
  virtual void line_end() = 0;
  // A message that the run shows on row 3 (file errors, the period message). Where no
  // screen is drawn, it is the one plain line the sysop gets on standard error.
  virtual void notice(std::string_view text) { (void)text; }
  // Brings what is drawn up to date; called before the program ends or is replaced.
  virtual void flush() {}
  // One plain line on standard error at the end of a run, below the screen once it is
  // left (as flush leaves it): a closing message (a print queue that refused the printed
  // copy, the run's own line), which must come before a hand-off to another program takes
  // the terminal over. The text is UTF-8, as the line on standard error after the run is.
  virtual void closing_line(std::string_view text) { (void)text; }
  // Whether a change written now would be drawn at once. A display that changes many
  // times a second may keep its changes until then (and must write its last state).
  virtual bool frame_due() { return true; }
};

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = colour_light_grey;
  uint8_t bg = colour_black;
  bool operator==(const Cell&) const = default;
};

class ScreenModel : public Screen {
 public:
  ScreenModel() { clear(); }

  void clear() override;
  void set_colours(int foreground, int background) override;
  void locate(int row, int col) override;
  void write(std::string_view text) override;
  void line_end() override;
  void notice(std::string_view text) override { notices.emplace_back(text); }
  void closing_line(std::string_view text) override { closing_lines.emplace_back(text); }

  const Cell& cell(int row, int col) const { return cells_[row - 1][col - 1]; }
  // The 80 characters of a row.
  std::string row_text(int row) const;
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  // Increases on every change, so that a backend can tell whether to draw.
  uint64_t version() const { return version_; }
  // The lines that scrolled off the top, oldest first, when kept (tests of long reports).
  bool keep_scrolled = false;
  std::vector<std::string> scrolled;
  // When set, every row that scrolls off the top is appended here with its colours.
  std::vector<std::array<Cell, screen_cols>>* history = nullptr;
  std::vector<std::string> notices;
  std::vector<std::string> closing_lines;

 private:
  void scroll();
  void next_row();

  std::array<std::array<Cell, screen_cols>, screen_rows> cells_;
  int row_ = 1, col_ = 1;
  uint8_t fg_ = colour_light_grey, bg_ = colour_black;
  uint64_t version_ = 0;
};

}  // namespace vortalux
