#include "logscan/scanner.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "logscan/calendar.h"
#include "logscan/event_lines.h"
#include "logscan/event_list.h"
#include "logscan/line_text.h"
#include "logscan/log_dates.h"
#include "logscan/scan_state.h"
#include "platform/failure.h"
#include "platform/paced_display.h"
#include "platform/text_reader.h"
#include "run/control.h"
#include "stats/int16.h"

namespace vortalux {

namespace {

constexpr const char* exclusion_list_path = "\\PLUMO\\DELOG3.LST";
constexpr size_t npos = std::string_view::npos;
constexpr size_t log_buffer = 1 << 18;
constexpr std::string_view start_prior_message = "START DATE PRIOR TO ACTIVITY LOG!";

bool is_excluded(const StatsStore& st, std::string_view name) {
  // Entries the file left empty stay in the look-up; a missing file created no table.
  for (long long k = 1; k <= st.excluded_users.upper(); ++k) {
    if (st.excluded_users[k] == name) return true;
  }
  return false;
}

// The end of the caller name handling: the look-up of a fresh (trimmed) name, and the
// name for the progress display.
bool look_up_caller(RunState& run, ScanState& scan, bool new_name) {
  if (scan.caller_state == CallerState::fresh) {
    if (is_excluded(run.store, scan.caller_name)) {
      scan.caller_state = CallerState::excluded;
      return false;
    }
    scan.caller_state = CallerState::accepted;
  }
  if (run.settings.show_details != 0 && new_name) {
    scan.display_name.assign(scan.caller_name);
    scan.display_name.resize(20, ' ');
  }
  return true;
}

// How many characters of a name field come before the first character above "Z" (a
// lower-case letter ends the prefix). Eight at a time: a byte's top bit is set in the
// sum when the byte is above "Z", and in the byte itself from 128 on.
size_t upper_prefix(std::string_view field) {
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t to_top = 0x2525252525252525ULL;  // 0x5B + 0x25 == 0x80
  constexpr uint64_t tops = 0x8080808080808080ULL;
  size_t at = 0;
  for (; std::endian::native == std::endian::little && at + 8 <= field.size(); at += 8) {
    uint64_t w;
    std::memcpy(&w, field.data() + at, 8);
    const uint64_t above = (((w & low7) + to_top) | w) & tops;
    if (above != 0) return at + static_cast<size_t>(std::countr_zero(above)) / 8;
  }
  while (at < field.size() && static_cast<unsigned char>(field[at]) <= 'Z') ++at;
  return at;
}

// The caller name handling of a date line that was not skipped. False when the line is
// to be skipped (the caller is excluded).
bool handle_caller_name(RunState& run, ScanState& scan, std::string_view line) {
  const bool new_name = char_at(line, 8) != ' ';
  if (new_name) {
    std::string_view field = mid(line, 7, 20);
    const size_t prefix = upper_prefix(field);
    if (prefix > 2) {
      // A new name is looked up at once: one leading and one trailing blank go on the way.
      std::string_view name = field.substr(0, prefix - 1);
      if (!name.empty() && name.front() == ' ') name.remove_prefix(1);
      if (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      scan.caller_name.assign(name);
      scan.caller_state = CallerState::fresh;
      return look_up_caller(run, scan, new_name);
    }
    scan.caller_name.assign(field);
  }
  if (scan.caller_state == CallerState::excluded) return false;
  if (scan.caller_state == CallerState::fresh) {
    std::string& name = scan.caller_name;
    if (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty() && name.back() == ' ') name.pop_back();
  }
  return look_up_caller(run, scan, new_name);
}

void show_working_header(RunState& run) {
  Screen& s = run.platform.screen;
  s.locate(3, 1);
  s.write(run.settings.show_details != 0 ? "Working on day:              User:"
                                         : "Working...           ");
  s.line_end();
}

// The date and the caller shown on row 3 after a processed line; written only when they
// changed, since the screen already shows the same text otherwise. A long period changes
// them many times a second: the screen gets them when it draws a frame and at the end.
struct Progress {
  explicit Progress(Screen& s) : display(s) {
    date.reserve(16);
    name.reserve(32);
  }
  void show(const ScanState& scan) {
    changed = false;
    if (shown && date == scan.current_date && name == scan.display_name) return;
    shown = true;
    date = scan.current_date;
    name = scan.display_name;
    display.set_text(date_field, date);
    display.set_text(name_field, name);
  }
  PacedDisplay display;
  int date_field = display.add_field(3, 17, true);
  int name_field = display.add_field(3, 36, true);
  bool shown = false;
  // Set where current_date or display_name may have changed since the last show.
  bool changed = true;
  std::string date;
  std::string name;
};

// Left to the implementer: "START DATE PRIOR TO ACTIVITY LOG!" is shown when the whole
// period lies before the log, that is when the first line of the log that ends in an
// MM/DD/YY date (the log's own "created on" line, a local log-on or a caller's log-on
// line) is later in calendar order than both period_start and period_end. Such a run
// could only end without a bulletin; the message tells the sysop why. A period that the
// log covers only in part still gets its bulletin, of the days the log holds, rather
// than none. Returns true once the first date is found.
bool check_period_in_log(RunState& run, const PeriodBounds& bounds, std::string_view line) {
  int first = calendar_key(right(line, 8));
  if (first < 0) return false;
  if (bounds.start_key() < first && bounds.end_key() < first) {
    show_status_message(run, std::string(start_prior_message));
    throw QuietExit();
  }
  return true;
}

bool is_separator(std::string_view line) { return text_at(line, 1, "-----"); }

// What the line loop takes from a line before it tests the period.
struct LineFacts {
  bool date_line = false;
  int baud_class = 0;           // 1 or 2 for a log-on line that counts as a call
  std::string_view baud_char;   // of a log-on line; a view into the line
  bool date_changed = false;    // a log-on line with another current_date than the last
  bool weekday_changed = false;  // the same for current_weekday
};

// Sets text to v unless it holds v already; true when it changed. Most log-on lines
// carry the date and the week-day field of the one before.
bool keep_text(std::string& text, std::string_view v) {
  if (text.size() == v.size()) {
    const bool same = v.size() == 8   ? same_bytes<8>(text.data(), v.data())
                      : v.size() == 3 ? same_bytes<3>(text.data(), v.data())
                                      : text == v;
    if (same) return false;
  }
  text.assign(v);
  return true;
}

// The fields of a date line that holds "baud" (a log-on line): its date and week-day
// into the scan state, its baud class and character into f, and which of the two
// texts changed. False for any other line.
bool read_log_on(ScanState& scan, std::string_view line, LineFacts& f) {
  size_t p = find_text(line, "baud");
  if (p == npos) return false;
  f.date_changed = keep_text(scan.current_date, right(line, 8));
  f.weekday_changed = keep_text(scan.current_weekday, right(line, 13).substr(0, 3));
  const size_t tail = line.size() - p;
  f.baud_class = tail == 16 ? 1 : tail == 21 ? 2 : 0;
  // Four characters before "baud"; a "baud" at the very start has none.
  f.baud_char = p >= 4 ? line.substr(p - 4, 1) : std::string_view();
  return true;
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
  void store(ScanState& scan) const {
    if (!seen) return;
    scan.current_date.assign(date, date_len);
    scan.current_weekday.assign(weekday, weekday_len);
  }
  char date[8];
  char weekday[3];
  size_t date_len = 0;
  size_t weekday_len = 0;
  bool seen = false;
};

// The line loop. Returns how it ended.
ScanEnd run_line_loop(RunState& run, ScanState& scan) {
  const Settings& set = run.settings;
  StatsStore& st = run.store;
  const bool details = set.show_details != 0;
  Progress progress(run.platform.screen);
  TextReader reader(*scan.log, log_buffer);

  // The start and end tests depend on current_date alone, which only a log-on line
  // changes: they are worked out there and hold for the lines after it. Both compare in
  // calendar order when both dates are MM/DD/YY digits (log_dates.h), so that logs after
  // 1989 and periods across New Year are scanned from and to the right lines.
  const PeriodBounds bounds(set.period_start, set.period_end);
  std::string_view line;
  LineFacts facts;

  // Before the period only the date lines matter: a log-on line moves current_date, and
  // the first date of the log tells whether the period lies before it. Every other line
  // is skipped at the start test without touching anything. (When the first line already
  // passes the start test, period_start is empty and the period check is off.)
  bool check_period = bounds.start_key() >= 0 && bounds.end_key() >= 0;
  bool have_line = false;
  if (bounds.before_start(scan.current_date, calendar_key(scan.current_date))) {
    LastLogOn last;
    for (;;) {
      // A date line holds "/": the reader passes over the lines without one unread.
      if (!reader.next_line_holding(line, '/')) {
        last.store(scan);
        return ScanEnd::log_ran_out;
      }
      if (!is_date_line(line) || is_separator(line)) continue;
      if (check_period && check_period_in_log(run, bounds, line)) check_period = false;
      if (!holds_baud(line)) continue;
      std::string_view date = right(line, 8);
      // The date of the last line passed over is still before the period.
      if (!last.has_date(date)) {
        int key = calendar_key(date);
        if (bounds.past_end(date, key) || !bounds.before_start(date, key)) break;
      }
      last.keep(line);
    }
    facts = LineFacts();
    facts.date_line = true;
    read_log_on(scan, line, facts);
    if (bounds.past_end(scan.current_date, calendar_key(scan.current_date))) {
      return ScanEnd::end_test;
    }
    have_line = true;
  }

  // current_date == current_day, kept up to date where either changes.
  bool same_day = scan.current_date == scan.current_day;
  // weekday_number of current_weekday, worked out where that changes.
  int weekday = weekday_number(st, scan.current_weekday);
  for (;;) {
    if (have_line) {
      have_line = false;  // the line that ended the search, its facts read
    } else {
      if (!reader.next_line(line)) return ScanEnd::log_ran_out;
      if (is_separator(line)) continue;
      facts = LineFacts();
      facts.date_line = is_date_line(line);
      if (facts.date_line && read_log_on(scan, line, facts)) {
        if (facts.date_changed) {
          if (bounds.past_end(scan.current_date, calendar_key(scan.current_date))) {
            return ScanEnd::end_test;
          }
          same_day = scan.current_date == scan.current_day;
          progress.changed = true;
        }
        if (facts.weekday_changed) weekday = weekday_number(st, scan.current_weekday);
      }
    }
    if (scan.seeking_start) {
      scan.seeking_start = false;
      show_working_header(run);
    }
    if (facts.date_line && char_at(line, 6) != ' ') continue;
    if (!same_day) {
      close_day(run, scan);
      add16(st.day_count);
      scan.day_minutes = 0;
    }
    if (facts.date_line) {
      if (!same_day) {
        scan.current_day = scan.current_date;
        same_day = true;
      }
      if (!handle_caller_name(run, scan, line)) continue;
      progress.changed = true;
    }
    if (scan.caller_state == CallerState::excluded) continue;
    const bool timed = char_at(line, 3) == ':';
    if (facts.baud_class != 0) {
      if (timed) count_call_hour(run, line.substr(0, 2));
      add16(scan.day_calls);
      if (facts.baud_class == 2) count_call_weekday(run, weekday);
      scan.events.call(scan.caller_name, facts.baud_char);
    } else {
      handle_event_line(run, scan, line, scan.caller_name);
    }
    if (timed) add_time_logged(run, scan, line, weekday);
    if (details && progress.changed) progress.show(scan);
  }
}

}  // namespace

void load_exclusion_list(RunState& run) {
  const long long count = run.settings.excluded_user_count;
  if (count == 0) return;
  Table<std::string>& names = run.store.excluded_users;
  // A 53 while the list is opened or read, not only a missing file, leaves nobody
  // excluded: the handling in force forgives that code for the whole step.
  try {
    std::unique_ptr<InputFile> file = run.platform.fs.open_read(exclusion_list_path);
    names.create(count);
    TextReader reader(*file);
    std::string_view line;
    // Left to the implementer: lines past excluded_user_count are not read at all; only
    // the first excluded_user_count names take part in the look-up.
    for (long long k = 1; k <= count && reader.next_line(line); ++k) names[k] = line;
  } catch (const Failure& f) {
    if (f.code != code::file_not_found) throw;
    names.release();
  }
}

void scan_activity_log(RunState& run) {
  ScanState scan;
  scan.log = run.platform.fs.open_read(run.settings.bbs_path + "\\activity.log");
  std::unique_ptr<OutputFile> events = run.platform.fs.create(event_list::create_path);
  run.event_feed = std::make_unique<TallyFeed>(run.settings.show_details != 0);
  scan.events.open(std::move(events), run.event_feed.get());
  ScanEnd how = run_line_loop(run, scan);
  end_scan(run, scan, how);
}

}  // namespace vortalux
