// The scan of one line after another once the period has begun: the caller names, the
// log-on lines, the per-line tests and the progress display on row 3. The scan of the
// whole log and the stretches scanned ahead both run their lines through a LineScanner.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_text.h"
#include "logscan/log_dates.h"
#include "logscan/scan_context.h"
#include "logscan/scan_state.h"
#include "platform/paced_display.h"

namespace vortalux {

// The date and the caller shown on row 3 after a processed line; written only when they
// changed, since the screen already shows the same text otherwise. A long period changes
// them many times a second: the screen gets them when it draws a frame and at the end.
struct Progress {
  explicit Progress(Screen& s) : display(s) {
    date.reserve(16);
    name.reserve(32);
  }
  void show(const LineState& at);
  PacedDisplay display;
  int date_field = display.add_field(3, 17, true);
  int name_field = display.add_field(3, 36, true);
  bool shown = false;
  // Set where current_date or display_name may have changed since the last show.
  bool changed = true;
  std::string date;
  std::string name;
};

// What a stretch of the log scanned ahead would have shown on row 3, kept to be shown
// when the stretch is taken: the last date text of each length, in the order they came
// (a shorter date leaves the end of a longer one showing), and the last name, which is
// always 20 characters.
struct KeptProgress {
  void show(const LineState& at);
  // Shows them as the stretch's lines would have, one after another.
  void show_on(Progress& p) const;
  struct Date {
    uint64_t seq = 0;
    std::string text;
  };
  bool changed = true;
  uint64_t writes = 0;
  std::array<Date, 9> dates;
  std::string name;
};

// What the line loop takes from a line before it tests the period.
struct LineFacts {
  bool date_line = false;
  int baud_class = 0;           // 1 or 2 for a log-on line that counts as a call
  std::string_view baud_char;   // of a log-on line; a view into the line
  bool date_changed = false;    // a log-on line with another current_date than the last
  bool weekday_changed = false;  // the same for current_weekday
};

inline bool is_separator(std::string_view line) { return text_at(line, 1, "-----"); }

// The fields of a date line that holds "baud" (a log-on line): its date and week-day
// into the line state, its baud class and character into f, and which of the two texts
// changed. False for any other line.
bool read_log_on(LineState& at, std::string_view line, LineFacts& f);

// A call's log-on line with a new name: the lines before it leave nothing of the caller.
bool starts_afresh(std::string_view line);

// Row 3 at the first line of the period: the working header in place of "Searching for
// date...", with the field labels of the progress display when show_details is on.
void show_working_header(const ScanContext& ctx);

// Where a LineScanner's row 3 goes: to the screen as its lines are scanned, or kept in
// the scan's result (a stretch scanned ahead) and shown when the stretch is taken.
enum class Row3 { shown, kept };

class LineScanner {
 public:
  // progress: with show_details only; kept: the same in a stretch scanned ahead. A
  // scanner whose row 3 is kept draws no working header either: the first line it
  // processes is told by its scan state's seeking_start, which it clears.
  LineScanner(const ScanContext& ctx, ScanState& scan, const PeriodBounds& bounds, Progress* progress,
              KeptProgress* kept = nullptr, Row3 row3 = Row3::shown);

  // The next line of the log; false when it ends the period (the end test).
  bool line(std::string_view line);
  // The line that ended the search for the period, its log-on fields read.
  void first(std::string_view line, const LineFacts& facts) { process(line, facts); }

 private:
  void changed() {
    if (progress_) progress_->changed = true;
    if (kept_) kept_->changed = true;
  }
  void process(std::string_view line, const LineFacts& facts);
  bool handle_caller_name(std::string_view line);
  bool look_up_caller(bool new_name);

  const ScanContext& ctx_;
  ScanState& scan_;
  const PeriodBounds& bounds_;
  Progress* progress_;
  KeptProgress* kept_;
  Row3 row3_;
  // current_date == current_day, kept up to date where either changes.
  bool same_day_;
  // weekday_number of current_weekday, worked out where that changes.
  int weekday_;
};

}  // namespace vortalux
