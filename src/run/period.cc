/*
 * Turns a period's name or written range into two MM/DD/YY dates, or an error with both dates left
 * empty. Named periods are counted in whole days back from today, so month lengths, leap years and
 * New Year need no special case. A written range goes through period_problem, which tests each
 * bound with is_real_date before it compares them.
 */
#include "run/period.h"

#include <chrono>
#include <cstdio>

#include "logscan/log_dates.h"

namespace vortalux {

namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

sys_days to_days(CalendarDate d) {
  return sys_days(year_month_day(std::chrono::year(d.year), std::chrono::month(static_cast<unsigned>(d.month)),
                                 std::chrono::day(static_cast<unsigned>(d.day))));
}

std::string mmddyy(sys_days t) {
  year_month_day d(t);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%02d", static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()),
                static_cast<int>(d.year()) % 100);
  return buf;
}

}  // namespace

bool is_real_date(std::string_view t) {
  int key = calendar_key(t);
  if (key < 0) return false;
  // The key reads as YYYYMMDD: 20261131 splits into 2026, 11 and 31, which ok() refuses because
  // November has 30 days.
  year_month_day d{std::chrono::year(key / 10000), std::chrono::month(static_cast<unsigned>(key / 100 % 100)),
                   std::chrono::day(static_cast<unsigned>(key % 100))};
  return d.ok();
}

std::string period_problem(std::string_view start, std::string_view end) {
  for (std::string_view d : {start, end}) {
    if (!is_real_date(d)) return "'" + std::string(d) + "' is not a date written MM/DD/YY";
  }
  // Keys carry the full year, so 12/31/99 to 01/01/00 is in order, though as text it would not be.
  if (calendar_key(end) < calendar_key(start)) {
    return "the period ends (" + std::string(end) + ") before it starts (" + std::string(start) + ")";
  }
  return {};
}

PeriodChoice choose_period(std::string_view when, CalendarDate today) {
  PeriodChoice p;
  sys_days now = to_days(today);
  year_month_day ymd(now);
  sys_days first_of_month = sys_days(ymd.year() / ymd.month() / 1);
  if (when == "last-month") {
    // The day before the 1st ends the previous month whatever its length: 2028-03-31 gives
    // 02/29/28.
    sys_days last = first_of_month - days(1);
    year_month_day l(last);
    p.start = mmddyy(sys_days(l.year() / l.month() / 1));
    p.end = mmddyy(last);
  } else if (when == "this-month") {
    p.start = mmddyy(first_of_month);
    p.end = mmddyy(now);
  } else if (when == "yesterday") {
    p.start = p.end = mmddyy(now - days(1));
  } else if (when == "last-week") {
    // The week begins on Sunday, as the bulletin's week-day chart does.
    unsigned weekday = std::chrono::weekday(now).c_encoding();  // 0 = Sunday
    // Saturday 12/05/26 is weekday 6, giving Sunday 11/29/26; a Sunday subtracts 0 and stays
    // itself.
    sys_days this_sunday = now - days(weekday);
    p.start = mmddyy(this_sunday - days(7));
    p.end = mmddyy(this_sunday - days(1));
  } else {
    size_t dash = when.find('-');
    if (when.size() == 17 && dash == 8) {
      p.start = std::string(when.substr(0, 8));
      p.end = std::string(when.substr(9));
      if (std::string problem = period_problem(p.start, p.end); problem.empty()) return p;
      else p.error = "--period " + std::string(when) + ": " + problem;
    } else {
      p.error = "--period wants last-month, this-month, yesterday, last-week or MM/DD/YY-MM/DD/YY, not '" +
                std::string(when) + "'";
    }
    // A range that failed its check has already filled both dates, so they are emptied here.
    p.start.clear();
    p.end.clear();
  }
  return p;
}

}  // namespace vortalux
