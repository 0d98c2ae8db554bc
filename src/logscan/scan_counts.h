// What the scan counts: the sums added up line by line, and the days judged as they
// close. A stretch of the log scanned on another thread counts into values of its own,
// merged into the scan's when it is taken back in log order.
#pragma once

#include <array>
#include <string>

#include "core/store.h"

namespace vortalux {

// A day as it closed: its date, calls and minutes, and weekday_number of the week-day
// field at the time.
struct ClosedDay {
  std::string day;
  Count calls = 0;
  Count minutes = 0;
  int weekday = 0;
};

// The classes of a weekday_number: Sunday and Saturday, Monday to Friday; 0 is neither.
inline bool is_weekend(int weekday) { return weekday == 1 || weekday == 7; }
inline bool is_weekday(int weekday) { return weekday >= 2 && weekday <= 6; }

// The sums of the scan. Every field is a Count or an array of Counts, and every rule only
// adds to one (16-bit, wrapping): two parts of the log merge by adding field to field,
// which merge does without naming the fields. A new counter is a field here, the rule
// that counts it, and its line in add_to.
struct ScanCounts {
  std::array<Count, fn::last_scan_counted + 1> functions{};  // by fn:: entry, 0 unused
  std::array<Count, 25> calls_by_hour{};                     // 1 (00 o'clock) to 24
  std::array<Count, 8> calls_by_weekday{};                   // 1 (Sunday) to 7
  Count day_count = 0;
  Count total_minutes = 0;
  Count daytime_minutes = 0;
  Count nighttime_minutes = 0;
  Count weekend_minutes = 0;
  Count weekday_minutes = 0;
  Count message_length_total = 0;
  Count message_length_count = 0;
  Count new_user_count = 0;
  Count forced_off_count = 0;
  Count time_limit_count = 0;
  Count inactivity_count = 0;
  Count sysop_attempt_count = 0;
  Count illegal_logon_count = 0;
  // The one flag: 1 once a call was counted in a week-day. Merged as "either".
  Count weekday_seen = 0;

  // Adds the counts of the lines after these, as if they had been counted here.
  void merge(const ScanCounts& later);
  bool operator==(const ScanCounts&) const = default;
  // Adds them into the store's fields and tables (created by create_calendar_tables).
  void add_to(StatsStore& st) const;
};

// The closed days, judged one after another in log order.
struct DayRecords {
  std::string busiest_day;
  Count busiest_day_calls = 0;
  std::string peak_day;
  Count peak_day_minutes = 0;
  Count weekend_day_count = 0;
  Count weekday_day_count = 0;

  // A later day must have strictly more calls or minutes to take over.
  void judge(const ClosedDay& d);
  bool operator==(const DayRecords&) const = default;
  void add_to(StatsStore& st) const;
};

// Everything the scan counts, as the store gets it at the end of the scan.
struct ScanTotals {
  ScanCounts counts;
  DayRecords days;
  bool operator==(const ScanTotals&) const = default;
  void add_to(StatsStore& st) const {
    counts.add_to(st);
    days.add_to(st);
  }
};

}  // namespace vortalux
