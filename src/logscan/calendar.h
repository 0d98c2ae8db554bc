// The call calendar: the tables created before the scan, days, hours, week-days and
// on-line minutes counted during it, and the end of the scan.
#pragma once

#include <string_view>

#include "logscan/scan_context.h"
#include "logscan/scan_state.h"

namespace vortalux {

// Creates hour_labels, calls_by_hour, calls_by_weekday, function_counts and
// transfer_counts, sets weekday_names and fills hour_labels.
void create_calendar_tables(StatsStore& st);

// 1 (Sunday) to 7 (Saturday) for a week-day name of weekday_names, 0 for anything else.
int weekday_number(const StatsStore& store, std::string_view weekday);

// Closes the day being counted (the day's calls start again) and judges it: its busiest
// and peak day, and the week-day class of current_weekday, which already belongs to the
// day that begins. A scan that keeps its closed days (closed_days set) leaves the judging
// for later.
void close_day(const StatsStore& store, ScanState& scan);
// hour: the first two characters of a log-on line.
void count_call_hour(ScanCounts& counts, std::string_view hour);
// weekday: weekday_number of current_weekday, which the scan works out once per log-on
// line rather than once per line it counts.
void count_call_weekday(ScanCounts& counts, int weekday);
// Adds the minutes of a "Time Logged:" field to the day, day or night, and week-day
// or weekend counters.
void add_time_logged(ScanState& scan, std::string_view line, int weekday);

enum class ScanEnd { log_ran_out, end_test };
// Closes the files, closes the last day, adds the totals to the store and releases the
// exclusion list. The result's period_end moves back to the last date seen when the log
// ran out before period_end.
ScanResult end_scan(const ScanContext& ctx, ScanState& scan, ScanEnd how);

}  // namespace vortalux
