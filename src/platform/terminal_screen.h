// The text screen drawn on a terminal with ANSI sequences, and the quiet screen that is
// used when standard output is not a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/screen.h"

namespace vortalux {

// The lowest terminal the screen is drawn on: its first row is then in the scrollback.
inline constexpr int min_terminal_rows = screen_rows - 1;

// What the platform finds out about standard output before it chooses a screen.
struct TerminalFacts {
  bool is_terminal = false;
  int rows = 0, cols = 0;               // the window's size; 0 where it cannot be told
  std::optional<std::string> term;      // TERM, when set
  std::optional<std::string> no_color;  // NO_COLOR, when set
};

// The facts of fd as the host gives them: whether it is a terminal, its window size, and
// TERM and NO_COLOR from the environment.
TerminalFacts terminal_facts(int fd);

struct ScreenChoice {
  bool draw = false;        // the screen is drawn on the terminal
  int rows = screen_rows;   // the terminal's rows
  bool colour = true;       // colours are sent (no NO_COLOR)
  // When there is a terminal that the screen is not drawn on: the one line that says why.
  std::string reason;
};

// Whether the screen is drawn on the terminal of these facts, and how. The 80 x 25 screen
// needs 80 columns, 24 rows or more (on 24 its first row is in the scrollback) and a
// terminal that can move its cursor. A terminal that is not drawn on gets the quiet
// screen, as if standard output were no terminal.
ScreenChoice choose_screen(const TerminalFacts& facts);

// How the screen stands in the terminal.
struct TerminalLayout {
  // The terminal's rows: the screen's last row is drawn on the terminal's last row. On
  // 24 rows the screen's first row is not shown; it goes into the scrollback when it
  // leaves the screen and when the run ends. Fewer than 24 count as 24.
  int rows = screen_rows;
  // Without colours the cells are drawn in the terminal's own colours, those on a light
  // background in reverse video, so that the title bar still stands out.
  bool colour = true;
};

// Keeps the screen's cells in a ScreenModel and draws them on a terminal descriptor. The
// run may write to the screen once per log line, so drawing is rate-bounded: a change is
// drawn when a frame interval has passed since the last frame, and only the rows that
// differ from what the terminal shows are sent.
class TerminalScreen : public Screen {
 public:
  // Nanoseconds of a monotonic clock.
  using Now = std::function<uint64_t()>;
  static constexpr uint64_t frame_interval_ns = 1'000'000'000 / 30;

  // fd stays owned by the caller. now: the clock (a steady system clock when empty).
  explicit TerminalScreen(int fd, Now now = {}, TerminalLayout layout = {});
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  void clear() override;
  void set_colours(int foreground, int background) override;
  void locate(int row, int col) override;
  void write(std::string_view text) override;
  void line_end() override;
  // The message is on the screen already.
  void notice(std::string_view) override {}
  // Draws the last state and leaves the terminal's cursor on the terminal's last row below
  // the screen's rows (which scroll up by one for it), with the attributes reset.
  void flush() override;
  // Flushes, then writes the line to standard error as QuietScreen writes a notice.
  void closing_line(std::string_view text) override;

  // Draws the last state now, the terminal's cursor at the screen's cursor.
  void draw_now();
  // Draws what is pending when a frame interval has passed; for calls from work that does
  // not write to the screen (file reads), so that the last change does not wait for the
  // next write.
  void draw_if_due();
  // True when a frame interval has passed since the last frame.
  bool frame_due() override;

  const ScreenModel& model() const { return model_; }

 private:
  void changed();
  void draw();
  void send(const std::string& bytes);
  void append_row(std::string& out, const std::array<Cell, screen_cols>& row);
  void append_attributes(std::string& out, const Cell& cell);
  std::array<Cell, screen_cols> model_row(int r) const;
  // The screen's first row that stands on the terminal (2 on a terminal of 24 rows).
  int first_shown() const { return top_ >= 1 ? 1 : 2 - top_; }

  int fd_;
  Now now_;
  ScreenModel model_;
  std::array<std::array<Cell, screen_cols>, screen_rows> shown_{};
  bool dirty_ = false;
  bool full_redraw_ = true;  // the terminal must be cleared before the next frame
  bool drawn_ = false;       // a frame was sent since the last parking of the cursor
  bool have_frame_time_ = false;
  uint64_t last_frame_ns_ = 0;
  int term_fg_ = -1, term_bg_ = -1;  // the terminal's colours, -1 when unknown
  bool colour_ = true;
  bool broken_ = false;              // the terminal cannot be written: drawing has stopped
  // The 25 rows stand at the bottom of the terminal, from this row down (0 on a terminal
  // of 24 rows: the screen's row 1 is above the terminal). Rows that scroll off the
  // screen, and a screen that is cleared, go on above them into the terminal's own
  // scrollback, so that the whole bulletin can be read there after the run.
  int top_ = 1;
  std::vector<std::array<Cell, screen_cols>> history_;
};

// The screen when there is no terminal: the cells are kept but nothing is drawn; a notice
// becomes one plain line on the given descriptor (standard error by default), with control
// bytes replaced by '?' and the bytes from 128 up as their code page 437 glyphs in UTF-8.
// A closing line is UTF-8 already and is written as it is, control bytes as '?'.
class QuietScreen : public ScreenModel {
 public:
  explicit QuietScreen(int fd = 2) : fd_(fd) {}
  void notice(std::string_view text) override;
  void closing_line(std::string_view text) override;
  // Nothing is ever drawn.
  bool frame_due() override { return false; }

 private:
  int fd_;
};

}  // namespace vortalux
