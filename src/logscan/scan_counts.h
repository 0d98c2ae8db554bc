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

// The sums of the scan: the store's event counters and the scan's share of its tables.
// Every rule only adds to one (16-bit, wrapping), so two parts of the log merge by adding
// field to field. A new counter is a field of EventCounts (core/store.h) and the rule
// that counts it.
struct ScanCounts : EventCounts {
  std::array<Count, fn::last_scan_counted + 1> functions{};  // by fn:: entry, 0 unused
  std::array<Count, 25> calls_by_hour{};                     // 1 (00 o'clock) to 24
  std::array<Count, 8> calls_by_weekday{};                   // 1 (Sunday) to 7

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
