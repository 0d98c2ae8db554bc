#include "logscan/calendar.h"

#include "core/line_text.h"
#include "logscan/log_dates.h"
#include "platform/failure.h"
#include "core/int16.h"
#include "core/shown_text.h"

namespace vortalux {

void create_calendar_tables(StatsStore& st) {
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

void close_day(const StatsStore& store, ScanState& scan) {
  LineState& at = scan.at;
  ClosedDay d{at.current_day, at.day_calls, at.day_minutes, weekday_number(store, at.current_weekday)};
  if (scan.closed_days) {
    scan.closed_days->push_back(std::move(d));
  } else {
    scan.days.judge(d);
  }
  at.day_calls = 0;
}

void count_call_hour(ScanCounts& counts, std::string_view hour) {
  // The same as matching the labels "00" to "23"; anything else (" 9") counts in no hour.
  if (hour.size() != 2 || !is_digit_char(hour[0]) || !is_digit_char(hour[1])) return;
  int h = (hour[0] - '0') * 10 + (hour[1] - '0');
  if (h < 24) add16(counts.calls_by_hour[static_cast<size_t>(h + 1)]);
}

void count_call_weekday(ScanCounts& counts, int weekday) {
  if (weekday == 0) return;
  add16(counts.calls_by_weekday[static_cast<size_t>(weekday)]);
  counts.weekday_seen = 1;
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

void add_time_logged(ScanState& scan, std::string_view line, int weekday) {
  size_t t = find_text(line, "Time Logged:");
  if (t == std::string_view::npos) return;
  // The second to fourth characters after the colon.
  Count minutes = rounded_number(mid(line, t + 1 + 13, 3));
  scan.at.logged_minutes = minutes;
  ScanCounts& c = scan.counts;
  add16(is_daytime(mid(line, 1, 2)) ? c.daytime_minutes : c.nighttime_minutes, minutes);
  add16(c.total_minutes, minutes);
  add16(scan.at.day_minutes, minutes);
  if (is_weekend(weekday)) add16(c.weekend_minutes, minutes);
  if (is_weekday(weekday)) add16(c.weekday_minutes, minutes);
}

ScanResult end_scan(const ScanContext& ctx, ScanState& scan, ScanEnd how) {
  ScanResult found{.period_end = ctx.settings.period_end, .period_before_log = false, .totals = {}};
  // The log ran out before period_end: the period ends on the last date seen. In calendar
  // order, so that a log ending in an earlier month moves it back as well.
  if (how == ScanEnd::log_ran_out && log_ended_before(scan.at.current_date, found.period_end)) {
    // The log's date stands in the bulletin's header in place of the sysop's.
    found.period_end = shown_text(scan.at.current_date);
  }
  scan.log.reset();
  scan.events.close();
  close_day(ctx.store, scan);
  found.totals = ScanTotals{scan.counts, scan.days};
  found.totals.add_to(ctx.store);
  if (ctx.settings.excluded_user_count != 0) ctx.store.excluded_users.release();
  return found;
}

}  // namespace vortalux
