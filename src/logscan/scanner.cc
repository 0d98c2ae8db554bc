#include "logscan/scanner.h"

#include "logscan/calendar.h"
#include "logscan/event_lines.h"
#include "logscan/event_list.h"
#include "logscan/line_text.h"
#include "logscan/log_dates.h"
#include "logscan/scan_state.h"
#include "platform/failure.h"
#include "platform/text_reader.h"
#include "run/control.h"
#include "stats/int16.h"

namespace vortalux {

namespace {

constexpr const char* exclusion_list_path = "\\PLUMO\\DELOG3.LST";
constexpr size_t npos = std::string_view::npos;
constexpr size_t log_buffer = 1 << 20;
constexpr std::string_view start_prior_message = "START DATE PRIOR TO ACTIVITY LOG!";

bool is_excluded(const StatsStore& st, std::string_view name) {
  // Entries the file left empty stay in the look-up; a missing file created no table.
  for (long long k = 1; k <= st.excluded_users.upper(); ++k) {
    if (st.excluded_users[k] == name) return true;
  }
  return false;
}

// The caller name handling of a date line that was not skipped. False when the line is
// to be skipped (the caller is excluded).
bool handle_caller_name(RunState& run, ScanState& scan, std::string_view line) {
  const bool new_name = char_at(line, 8) != ' ';
  if (new_name) {
    std::string_view field = mid(line, 7, 20);
    // The prefix ends before the first character above "Z", a lower-case letter.
    size_t prefix = 0;
    while (prefix < field.size() && static_cast<unsigned char>(field[prefix]) <= 'Z') ++prefix;
    if (prefix > 2) {
      scan.caller_name.assign(field.substr(0, prefix - 1));
      scan.caller_state = CallerState::fresh;
    } else {
      scan.caller_name.assign(field);
    }
  }
  if (scan.caller_state == CallerState::excluded) return false;
  if (scan.caller_state == CallerState::fresh) {
    std::string& name = scan.caller_name;
    if (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (!name.empty() && name.back() == ' ') name.pop_back();
    if (is_excluded(run.store, name)) {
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

void show_working_header(RunState& run) {
  Screen& s = run.platform.screen;
  s.locate(3, 1);
  s.write(run.settings.show_details != 0 ? "Working on day:              User:"
                                         : "Working...           ");
  s.line_end();
}

// The date and the caller shown on row 3 after a processed line; written only when they
// changed, since the screen already shows the same text otherwise.
struct Progress {
  Progress() {
    date.reserve(16);
    name.reserve(32);
  }
  void show(Screen& s, const ScanState& scan) {
    if (shown && date == scan.current_date && name == scan.display_name) return;
    shown = true;
    date = scan.current_date;
    name = scan.display_name;
    s.locate(3, 17);
    s.write(date);
    s.line_end();
    s.locate(3, 36);
    s.write(name);
    s.line_end();
  }
  bool shown = false;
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
bool check_period_in_log(RunState& run, std::string_view line) {
  int first = calendar_key(right(line, 8));
  if (first < 0) return false;
  if (calendar_key(run.settings.period_start) < first &&
      calendar_key(run.settings.period_end) < first) {
    show_status_message(run, std::string(start_prior_message));
    throw QuietExit();
  }
  return true;
}

// The line loop. Returns how it ended.
ScanEnd run_line_loop(RunState& run, ScanState& scan) {
  const Settings& set = run.settings;
  StatsStore& st = run.store;
  const bool details = set.show_details != 0;
  Progress progress;
  TextReader reader(*scan.log, log_buffer);

  // The start and end tests depend on current_date alone, which only a log-on line
  // changes: they are worked out there and hold for the lines after it. Both compare in
  // calendar order when both dates are MM/DD/YY digits (log_dates.h), so that logs after
  // 1989 and periods across New Year are scanned from and to the right lines.
  bool before_start = date_before(scan.current_date, set.period_start);
  bool past_end = past_period_end(scan.current_date, set.period_end);
  bool check_period = calendar_key(set.period_start) >= 0 && calendar_key(set.period_end) >= 0;

  std::string_view line;
  while (reader.next_line(line)) {
    const size_t n = line.size();
    if (text_at(line, 1, "-----")) continue;
    int baud_class = 0;
    std::string_view baud_char;
    const bool date_line = is_date_line(line);
    if (date_line) {
      if (check_period && check_period_in_log(run, line)) check_period = false;
      size_t p = line.find("baud");
      if (p != npos) {
        scan.current_date.assign(right(line, 8));
        scan.current_weekday.assign(right(line, 13).substr(0, 3));
        const size_t tail = n - p;
        baud_class = tail == 16 ? 1 : tail == 21 ? 2 : 0;
        // Four characters before "baud"; a "baud" at the very start has none.
        baud_char = p >= 4 ? line.substr(p - 4, 1) : std::string_view();
        past_end = past_period_end(scan.current_date, set.period_end);
        if (scan.seeking_start) before_start = date_before(scan.current_date, set.period_start);
      }
    }
    if (past_end) return ScanEnd::end_test;
    if (scan.seeking_start) {
      if (before_start) continue;
      scan.seeking_start = false;
      check_period = false;
      show_working_header(run);
    }
    if (date_line && char_at(line, 6) != ' ') continue;
    if (scan.current_date != scan.current_day) {
      close_day(run, scan);
      add16(st.day_count);
      scan.day_minutes = 0;
    }
    if (date_line) {
      scan.current_day = scan.current_date;
      if (!handle_caller_name(run, scan, line)) continue;
    }
    if (scan.caller_state == CallerState::excluded) continue;
    const bool timed = char_at(line, 3) == ':';
    if (baud_class != 0) {
      if (timed) count_call_hour(run, line.substr(0, 2));
      add16(scan.day_calls);
      if (baud_class == 2) count_call_weekday(run, scan);
      scan.events.call(scan.caller_name, baud_char);
    } else {
      handle_event_line(run, scan, line, scan.caller_name);
    }
    if (timed) add_time_logged(run, scan, line);
    if (details) progress.show(run.platform.screen, scan);
  }
  return ScanEnd::log_ran_out;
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
  scan.events.open(run.platform.fs.create(event_list::create_path));
  ScanEnd how = run_line_loop(run, scan);
  end_scan(run, scan, how);
}

}  // namespace vortalux
