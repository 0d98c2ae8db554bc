#include "platform/terminal_screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/code_page.h"
#include "platform/host_io.h"

namespace vortalux {

namespace {

// The DOS colour numbers are blue = 1, red = 4; ANSI's are red = 1, blue = 4.
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void append_number(std::string& out, int n) {
  if (n >= 10) append_number(out, n / 10);
  out.push_back(static_cast<char>('0' + n % 10));
}

void append_position(std::string& out, int row, int col) {
  out += "\x1b[";
  append_number(out, row);
  out.push_back(';');
  append_number(out, col);
  out.push_back('H');
}

}  // namespace

TerminalFacts terminal_facts(int fd) {
  TerminalFacts facts;
  facts.is_terminal = host::terminal_size(fd, facts.rows, facts.cols);
  if (!facts.is_terminal) return facts;
  if (const char* term = std::getenv("TERM")) facts.term = term;
  if (const char* no_color = std::getenv("NO_COLOR")) facts.no_color = no_color;
  return facts;
}

ScreenChoice choose_screen(const TerminalFacts& facts) {
  ScreenChoice choice;
  if (!facts.is_terminal) return choice;
  // Only a terminal that calls itself dumb is known not to take the few cursor and colour
  // sequences drawn here. An unset or empty TERM is drawn on: it mostly means that the
  // environment was emptied (env -i, a service manager) in front of an ordinary terminal.
  if (facts.term == "dumb") {
    choice.reason = "vortalux: the terminal is dumb (TERM=dumb); the screen needs a terminal "
                    "that moves its cursor, so nothing is drawn";
    return choice;
  }
  // A size that cannot be told (a serial line reports 0 x 0) is taken to be the screen's.
  int rows = facts.rows > 0 ? facts.rows : screen_rows;
  int cols = facts.cols > 0 ? facts.cols : screen_cols;
  if (cols < screen_cols || rows < min_terminal_rows) {
    choice.reason = "vortalux: the terminal is " + std::to_string(cols) + " x " +
                    std::to_string(rows) + "; the screen needs " + std::to_string(screen_cols) +
                    " x " + std::to_string(min_terminal_rows) + " or more, so nothing is drawn";
    return choice;
  }
  choice.draw = true;
  choice.rows = rows;
  // Set to anything but the empty text, NO_COLOR asks for no colours.
  choice.colour = !facts.no_color || facts.no_color->empty();
  return choice;
}

TerminalScreen::TerminalScreen(int fd, Now now, TerminalLayout layout)
    : fd_(fd), now_(std::move(now)), colour_(layout.colour) {
  top_ = std::max(layout.rows, min_terminal_rows) - screen_rows + 1;
  model_.history = &history_;
}

TerminalScreen::~TerminalScreen() { flush(); }

void TerminalScreen::clear() {
  // The screen that is cleared goes on into the scrollback, down to its last used row.
  int last = 0;
  for (int r = 1; r <= screen_rows; ++r) {
    for (int c = 1; c <= screen_cols; ++c) {
      if (model_.cell(r, c).ch != ' ' || model_.cell(r, c).bg != colour_black) {
        last = r;
        break;
      }
    }
  }
  for (int r = 1; r <= last; ++r) {
    history_.push_back(model_row(r));
  }
  model_.clear();
  changed();
}

void TerminalScreen::set_colours(int foreground, int background) {
  model_.set_colours(foreground, background);
}

void TerminalScreen::locate(int row, int col) {
  // A cursor move alone waits for the next text to be drawn.
  model_.locate(row, col);
  dirty_ = true;
}

void TerminalScreen::write(std::string_view text) {
  model_.write(text);
  changed();
}

void TerminalScreen::line_end() {
  model_.line_end();
  changed();
}

void TerminalScreen::changed() {
  dirty_ = true;
  draw_if_due();
}

void TerminalScreen::draw_if_due() {
  if (!dirty_) return;
  uint64_t t = now_ ? now_() : host::steady_ns();
  if (!have_frame_time_ || t - last_frame_ns_ >= frame_interval_ns) {
    last_frame_ns_ = t;
    have_frame_time_ = true;
    draw();
  }
}

bool TerminalScreen::frame_due() {
  if (!have_frame_time_) return true;
  uint64_t t = now_ ? now_() : host::steady_ns();
  return t - last_frame_ns_ >= frame_interval_ns;
}

void TerminalScreen::draw_now() {
  if (dirty_) draw();
}

void TerminalScreen::flush() {
  // The screen's rows above the terminal leave it now, as the parking below scrolls the
  // rest up: they go to the scrollback first.
  if ((drawn_ || dirty_) && first_shown() > 1) {
    for (int r = 1; r < first_shown(); ++r) history_.push_back(model_row(r));
    dirty_ = true;
  }
  draw_now();
  if (!drawn_) return;
  std::string out = "\x1b[0m";
  append_position(out, top_ + screen_rows - 1, 1);
  out += "\r\n";
  send(out);
  drawn_ = false;
  // The terminal may have scrolled: a later frame starts afresh.
  full_redraw_ = true;
  term_fg_ = term_bg_ = -1;
}

std::array<Cell, screen_cols> TerminalScreen::model_row(int r) const {
  std::array<Cell, screen_cols> row;
  for (int c = 1; c <= screen_cols; ++c) row[c - 1] = model_.cell(r, c);
  return row;
}

void TerminalScreen::append_attributes(std::string& out, const Cell& cell) {
  if (colour_) {
    if (cell.fg == term_fg_ && cell.bg == term_bg_) return;
    out += "\x1b[";
    append_number(out, (cell.fg & 8 ? 90 : 30) + ansi_colour[cell.fg & 7]);
    out.push_back(';');
    append_number(out, 40 + ansi_colour[cell.bg & 7]);
    out.push_back('m');
    term_fg_ = cell.fg;
    term_bg_ = cell.bg;
    return;
  }
  // Without colours only two looks: the terminal's own, and reverse video for a cell on a
  // background other than black.
  int reverse = cell.bg != colour_black ? 1 : 0;
  if (term_fg_ == 0 && term_bg_ == reverse) return;
  out += reverse ? "\x1b[7m" : "\x1b[0m";
  term_fg_ = 0;
  term_bg_ = reverse;
}

void TerminalScreen::append_row(std::string& out, const std::array<Cell, screen_cols>& row) {
  for (const Cell& cell : row) {
    append_attributes(out, cell);
    out += cp437_glyph(cell.ch);
  }
}

void TerminalScreen::draw() {
  dirty_ = false;
  std::string out;
  out.reserve(full_redraw_ ? 10000 : 1024);
  if (full_redraw_) {
    out += "\x1b[0m\x1b[2J\x1b[H";
    term_fg_ = term_bg_ = -1;
  }
  // Each row that left the screen since the last frame is written over the top row shown,
  // and the terminal is scrolled by one line from the bottom row, which moves it above the
  // screen (or into the scrollback when the terminal is only 24 or 25 rows high).
  bool repaint = full_redraw_ || !history_.empty();
  for (const auto& row : history_) {
    append_position(out, top_ + first_shown() - 1, 1);
    append_row(out, row);
    out += "\x1b[0m";
    term_fg_ = term_bg_ = -1;
    append_position(out, top_ + screen_rows - 1, 1);
    out += "\r\n";
  }
  history_.clear();
  for (int r = first_shown(); r <= screen_rows; ++r) {
    auto& shown = shown_[r - 1];
    bool same = !repaint;
    for (int c = 1; same && c <= screen_cols; ++c) same = shown[c - 1] == model_.cell(r, c);
    if (same) continue;
    append_position(out, top_ + r - 1, 1);
    std::array<Cell, screen_cols> row = model_row(r);
    append_row(out, row);
    shown = row;
  }
  full_redraw_ = false;
  int col = model_.cursor_col() > screen_cols ? screen_cols : model_.cursor_col();
  append_position(out, top_ + std::max(model_.cursor_row(), first_shown()) - 1, col);
  send(out);
  drawn_ = true;
}

void TerminalScreen::send(const std::string& bytes) {
  if (broken_) return;
  // A terminal that went away must not stop the run; the drawing just ends.
  if (!host::write_fully(fd_, bytes.data(), bytes.size())) broken_ = true;
}

namespace {

// A notice of the screen (code page 437, as row 3 shows it) as one plain line.
void write_notice_line(int fd, std::string_view text) {
  std::string line = cp437_message_text(text);
  line.push_back('\n');
  host::write_fully(fd, line.data(), line.size());
}

// A message line of the run (UTF-8, the board's texts in it converted already).
void write_message_line(int fd, std::string_view text) {
  std::string line = message_line_bytes(text);
  line.push_back('\n');
  host::write_fully(fd, line.data(), line.size());
}

}  // namespace

void TerminalScreen::closing_line(std::string_view text) {
  flush();
  write_message_line(host::stderr_fd, text);
}

void QuietScreen::notice(std::string_view text) {
  ScreenModel::notice(text);
  write_notice_line(fd_, text);
}

void QuietScreen::closing_line(std::string_view text) {
  ScreenModel::closing_line(text);
  write_message_line(fd_, text);
}

}  // namespace vortalux
