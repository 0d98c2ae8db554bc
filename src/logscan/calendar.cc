#include "logscan/calendar.h"

#include "core/line_text.h"
#include "logscan/log_dates.h"
#include "platform/failure.h"
#include "core/int16.h"

namespace vortalux {

void create_calendar_tables(RunState& run) {
  StatsStore& st = run.store;
  st.hour_labels.create(24);
  st.calls_by_hour.create(24);
  st.calls_by_weekday.create(7);
  st.function_counts.create(23);
  st.transfer_counts.create(14);
  st.weekday_names = "  SunMonTueWedThuFriSat";
  for (int k = 1; k <= 24; ++k) {
    std::string label = std::to_string(k - 1);
    if (label.size() < 2) label.insert(0, "0");
    st.hour_labels[k] = label;
  }
}

int weekday_number(const StatsStore& store, std::string_view weekday) {
  // Asked for every timed line: three byte tests per name, no compare call.
  if (weekday.size() != 3) return 0;
  const std::string& names = store.weekday_names;
  for (int k = 1; k <= 7; ++k) {
    const size_t at = static_cast<size_t>(3 * k - 1);
    if (at + 3 <= names.size() && names[at] == weekday[0] && names[at + 1] == weekday[1] &&
        names[at + 2] == weekday[2]) {
      return k;
    }
  }
  return 0;
}

namespace {

bool is_weekend(int k) { return k == 1 || k == 7; }
bool is_weekday(int k) { return k >= 2 && k <= 6; }

}  // namespace

void judge_day(StatsStore& st, const ClosedDay& d) {
  if (st.busiest_day_calls < d.calls) {
    st.busiest_day_calls = d.calls;
    st.busiest_day = d.day;
  }
  if (st.peak_day_minutes < d.minutes) {
    st.peak_day_minutes = d.minutes;
    st.peak_day = d.day;
  }
  if (is_weekend(d.weekday)) add16(st.weekend_day_count);
  if (is_weekday(d.weekday)) add16(st.weekday_day_count);
}

void close_day(RunState& run, ScanState& scan) {
  ClosedDay d{scan.current_day, scan.day_calls, scan.day_minutes,
              weekday_number(run.store, scan.current_weekday)};
  if (scan.closed_days) {
    scan.closed_days->push_back(std::move(d));
  } else {
    judge_day(run.store, d);
  }
  scan.day_calls = 0;
}

void count_call_hour(RunState& run, std::string_view hour) {
  // The same as matching the labels "00" to "23"; anything else (" 9") counts in no hour.
  if (hour.size() != 2 || !is_digit_char(hour[0]) || !is_digit_char(hour[1])) return;
  int h = (hour[0] - '0') * 10 + (hour[1] - '0');
  if (h < 24) add16(run.store.calls_by_hour[h + 1]);
}

void count_call_weekday(RunState& run, const ScanState& scan) {
  count_call_weekday(run, weekday_number(run.store, scan.current_weekday));
}

void count_call_weekday(RunState& run, int weekday) {
  if (weekday == 0) return;
  StatsStore& st = run.store;
  add16(st.calls_by_weekday[weekday]);
  st.weekday_seen = 1;
}

namespace {

// Text comparisons "05" < hour < "18", byte by byte as unsigned characters.
bool is_daytime(std::string_view hour) {
  if (hour.size() != 2) return hour > "05" && hour < "18";
  const unsigned key =
      static_cast<unsigned char>(hour[0]) << 8 | static_cast<unsigned char>(hour[1]);
  return key > ('0' << 8 | '5') && key < ('1' << 8 | '8');
}

}  // namespace

void add_time_logged(RunState& run, ScanState& scan, std::string_view line) {
  add_time_logged(run, scan, line, weekday_number(run.store, scan.current_weekday));
}

void add_time_logged(RunState& run, ScanState& scan, std::string_view line, int weekday) {
  size_t t = find_text(line, "Time Logged:");
  if (t == std::string_view::npos) return;
  // The second to fourth characters after the colon.
  Count minutes = rounded_number(mid(line, t + 1 + 13, 3));
  scan.logged_minutes = minutes;
  StatsStore& st = run.store;
  add16(is_daytime(mid(line, 1, 2)) ? st.daytime_minutes : st.nighttime_minutes, minutes);
  add16(st.total_minutes, minutes);
  add16(scan.day_minutes, minutes);
  if (is_weekend(weekday)) add16(st.weekend_minutes, minutes);
  if (is_weekday(weekday)) add16(st.weekday_minutes, minutes);
}

void end_scan(RunState& run, ScanState& scan, ScanEnd how) {
  std::string& period_end = run.settings.period_end;
  // The log ran out before period_end: the period ends on the last date seen. In calendar
  // order, so that a log ending in an earlier month moves it back as well.
  if (how == ScanEnd::log_ran_out && log_ended_before(scan.current_date, period_end)) {
    period_end = scan.current_date;
  }
  scan.log.reset();
  scan.events.close();
  close_day(run, scan);
  if (run.settings.excluded_user_count != 0) run.store.excluded_users.release();
  if (run.store.busiest_day_calls == 0) throw QuietExit();
}

}  // namespace vortalux
