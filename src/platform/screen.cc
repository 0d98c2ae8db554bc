/*
 * Keeps an 80 x 25 grid of cells in memory and applies text, cursor moves and scrolling to it.
 * Writes and line ends change rows through next_row, which scrolls only from the last row, and a
 * cell takes the colours in force when it is filled. A cursor move or colour change alone leaves
 * the version as it was.
 */
#include "platform/screen.h"

#include "platform/stop.h"

namespace vortalux {

void ScreenModel::clear() {
  for (auto& r : cells_) r.fill(Cell{' ', fg_, bg_});
  row_ = col_ = 1;
  ++version_;
}

void ScreenModel::set_colours(int foreground, int background) {
  fg_ = static_cast<uint8_t>(foreground & 15);
  bg_ = static_cast<uint8_t>(background & 7);
}

void ScreenModel::locate(int row, int col) {
  row_ = row < 1 ? 1 : row > screen_rows ? screen_rows : row;
  col_ = col < 1 ? 1 : col > screen_cols ? screen_cols : col;
}

void ScreenModel::scroll() {
  if (keep_scrolled) scrolled.push_back(row_text(1));
  if (history) history->push_back(cells_[0]);
  for (int r = 0; r + 1 < screen_rows; ++r) cells_[r] = cells_[r + 1];
  cells_[screen_rows - 1].fill(Cell{' ', fg_, bg_});
}

void ScreenModel::next_row() {
  col_ = 1;
  if (row_ == screen_rows) {
    scroll();
  } else {
    ++row_;
  }
}

// The model stands behind every screen, the terminal's included, so the stop checks of the
// screen are made here.
void ScreenModel::write(std::string_view text) {
  check_stop();
  if (text.empty()) return;
  // With 71 characters on the row, 71 + 10 = 81 sends a text of 10 down whole.
  if (text.size() <= static_cast<size_t>(screen_cols) &&
      col_ - 1 + static_cast<int>(text.size()) > screen_cols) {
    next_row();
  }
  for (char c : text) {
    if (col_ > screen_cols) next_row();
    cells_[row_ - 1][col_ - 1] = Cell{static_cast<uint8_t>(c), fg_, bg_};
    // This may leave the column at 81: the wrap waits for the next character, so filling row 25
    // does not scroll yet.
    ++col_;
  }
  ++version_;
}

void ScreenModel::line_end() {
  check_stop();
  next_row();
  ++version_;
}

std::string ScreenModel::row_text(int row) const {
  std::string s(screen_cols, ' ');
  for (int c = 0; c < screen_cols; ++c) s[c] = static_cast<char>(cells_[row - 1][c].ch);
  return s;
}

}  // namespace vortalux
