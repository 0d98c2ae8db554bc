#include "logscan/scanner.h"

#include <cstring>
#include <optional>
#include <string>

#include "core/board_files.h"
#include "core/event_list.h"
#include "core/line_text.h"
#include "logscan/calendar.h"
#include "logscan/line_scanner.h"
#include "logscan/log_dates.h"
#include "logscan/scan_ahead.h"
#include "logscan/scan_state.h"
#include "platform/failure.h"
#include "platform/text_reader.h"

namespace vortalux {

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr size_t log_buffer = 1 << 18;

// Chosen here: "START DATE PRIOR TO ACTIVITY LOG!" is shown when the whole
// period lies before the log, that is when the first line of the log that ends in an
// MM/DD/YY date (the log's own "created on" line, a local log-on or a caller's log-on
// line) is later in calendar order than both period_start and period_end. Such a run
// could only end without a bulletin; the message tells the sysop why. A period that the
// log covers only in part still gets its bulletin, of the days the log holds, rather
// than none.
enum class FirstDate { not_yet, period_in_log, period_before_log };
FirstDate check_period_in_log(const ScanContext& ctx, const PeriodBounds& bounds, std::string_view line) {
  int first = calendar_key(right(line, 8));
  if (first < 0) return FirstDate::not_yet;
  if (bounds.start_key() < first && bounds.end_key() < first) {
    ctx.status.show_status_message(std::string(start_prior_message));
    return FirstDate::period_before_log;
  }
  return FirstDate::period_in_log;
}

// Where a call's "baud" stands; any other place is searched for.
bool holds_baud(std::string_view line) {
  const size_t n = line.size();
  if (n >= 16 && std::memcmp(line.data() + n - 16, "baud", 4) == 0) return true;
  if (n >= 21 && std::memcmp(line.data() + n - 21, "baud", 4) == 0) return true;
  return find_text(line, "baud") != npos;
}

// The date and week-day fields of the last log-on line passed over before the period,
// kept here instead of in the scan state's texts until the search ends.
struct LastLogOn {
  void keep(std::string_view line) {
    std::string_view d = right(line, 8), w = right(line, 13).substr(0, 3);
    // Copies of a known length are a load and a store each.
    if (d.size() == sizeof date) {
      std::memcpy(date, d.data(), sizeof date);
      date_len = sizeof date;
    } else {
      date_len = d.copy(date, sizeof date);
    }
    if (w.size() == sizeof weekday) {
      std::memcpy(weekday, w.data(), sizeof weekday);
      weekday_len = sizeof weekday;
    } else {
      weekday_len = w.copy(weekday, sizeof weekday);
    }
    seen = true;
  }
  bool has_date(std::string_view d) const {
    if (!seen || d.size() != date_len) return false;
    return date_len == 8 ? same_bytes<8>(d.data(), date) : d == std::string_view(date, date_len);
  }
  void store(LineState& at) const {
    if (!seen) return;
    at.current_date.assign(date, date_len);
    at.current_weekday.assign(weekday, weekday_len);
  }
  char date[8];
  char weekday[3];
  size_t date_len = 0;
  size_t weekday_len = 0;
  bool seen = false;
};

// How the search for the period's first line ended: at that line (a view into the
// reader's buffer), its log-on fields read; or with the end of the scan; or at the log's
// first date, after which the whole period lies.
struct PeriodStart {
  std::optional<ScanEnd> ended;
  bool period_before_log = false;
  std::string_view line;
  LineFacts facts;
};

// Searches the log for the period's first line, handling the lines before it as the
// period's start test wants.
PeriodStart find_period_start(const ScanContext& ctx, LineState& at, TextReader& reader, const PeriodBounds& bounds) {
  // Before the period only the date lines matter: a log-on line moves current_date, and
  // the first date of the log tells whether the period lies before it. Every other line
  // is skipped at the start test without touching anything. (When the first line already
  // passes the start test, period_start is empty and the period check is off.)
  bool check_period = bounds.start_key() >= 0 && bounds.end_key() >= 0;
  LastLogOn last;
  PeriodStart found;
  std::string_view& line = found.line;
  for (;;) {
    // A date line holds "/": the reader passes over the lines without one unread.
    if (!reader.next_line_holding(line, '/')) {
      last.store(at);
      found.ended = ScanEnd::log_ran_out;
      return found;
    }
    if (!is_date_line(line) || is_separator(line)) continue;
    if (check_period) {
      FirstDate first = check_period_in_log(ctx, bounds, line);
      if (first == FirstDate::period_before_log) {
        found.period_before_log = true;
        return found;
      }
      check_period = first == FirstDate::not_yet;
    }
    if (!holds_baud(line)) continue;
    std::string_view date = right(line, 8);
    // The date of the last line passed over is still before the period.
    if (!last.has_date(date)) {
      int key = calendar_key(date);
      if (bounds.past_end(date, key) || !bounds.before_start(date, key)) break;
    }
    last.keep(line);
  }
  found.facts.date_line = true;
  read_log_on(at, line, found.facts);
  if (bounds.past_end(at.current_date, calendar_key(at.current_date))) found.ended = ScanEnd::end_test;
  return found;
}

// The line loop. Returns how it ended, or nothing when the whole period lies before the
// log.
std::optional<ScanEnd> run_line_loop(const ScanContext& ctx, ScanState& scan) {
  const Settings& set = ctx.settings;
  const bool details = set.show_details != 0;
  Progress progress(ctx.screen);
  TextReader reader(*scan.log, log_buffer);

  // The start and end tests depend on current_date alone, which only a log-on line
  // changes: they are worked out there and hold for the lines after it. Both compare in
  // calendar order when both dates are MM/DD/YY digits (log_dates.h), so that logs after
  // 1989 and periods across New Year are scanned from and to the right lines.
  const PeriodBounds bounds(set.period_start, set.period_end);
  std::optional<PeriodStart> start;
  if (bounds.before_start(scan.at.current_date, calendar_key(scan.at.current_date))) {
    start = find_period_start(ctx, scan.at, reader, bounds);
    if (start->period_before_log) return std::nullopt;
    if (start->ended) return start->ended;
  }
  // Made once the search has moved the line state to the period's first line.
  LineScanner scanner(ctx, scan, bounds, details ? &progress : nullptr);
  if (start) scanner.first(start->line, start->facts);
  // The rest of the log is scanned in stretches on other threads where the machine has
  // them.
  if (auto ahead = scan_ahead(ctx, scan, reader, bounds, details ? &progress : nullptr)) return *ahead;
  std::string_view line;
  for (;;) {
    if (!reader.next_line(line)) return ScanEnd::log_ran_out;
    if (!scanner.line(line)) return ScanEnd::end_test;
  }
}

}  // namespace

void load_exclusion_list(const ScanContext& ctx) {
  const long long count = ctx.settings.excluded_user_count;
  if (count == 0) return;
  Table<std::string>& names = ctx.store.excluded_users;
  // A 53 while the list is opened or read, not only a missing file, leaves nobody
  // excluded: the handling in force forgives that code for the whole step.
  try {
    std::unique_ptr<InputFile> file = ctx.fs.open_read(board_files::exclusion_list);
    names.create(count);
    TextReader reader(*file);
    std::string_view line;
    // Chosen here: lines past excluded_user_count are not read at all; only
    // the first excluded_user_count names take part in the look-up.
    for (long long k = 1; k <= count && reader.next_line(line); ++k) names[k] = line;
  } catch (const Failure& f) {
    if (f.code != code::file_not_found) throw;
    names.release();
  }
}

ScanResult scan_activity_log(const ScanContext& ctx) {
  ScanState scan;
  scan.log = ctx.fs.open_read(board_files::in_folder(ctx.settings.bbs_path, board_files::activity_log_scanned_name));
  // The new list is written under a temporary name and takes the old one's place when
  // the scan ends; a scan that fails or is stopped keeps the old list.
  scan.events.open(ctx.fs.replace(board_files::event_list_created), ctx.event_sink);
  std::optional<ScanEnd> how = run_line_loop(ctx, scan);
  if (!how) {
    // A period wholly before the log is a scan that found nothing rather than one that
    // failed: the list written so far (empty) takes the old one's place, as the list of a
    // period without calls does.
    scan.events.close();
    return ScanResult{.period_end = ctx.settings.period_end, .period_before_log = true, .totals = {}};
  }
  // A log that ran out must be the file that was opened, whole: one that was cut short
  // (truncated, or rotated and emptied) while it was read ends at a point that is not the
  // end of the board's log, and the period would silently come out shorter. Growth is
  // fine: the board may append while the run reads.
  if (*how == ScanEnd::log_ran_out) scan.log->check_unchanged();
  return end_scan(ctx, scan, *how);
}

}  // namespace vortalux
