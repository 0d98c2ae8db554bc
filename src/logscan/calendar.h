// The call calendar: the tables created before the scan, days, hours, week-days and
// on-line minutes counted during it, and the end of the scan.
#pragma once

#include <string_view>

#include "logscan/scan_state.h"
#include "run/run_state.h"

namespace vortalux {

// Creates hour_labels, calls_by_hour, calls_by_weekday, function_counts and
// transfer_counts, sets weekday_names and fills hour_labels.
void create_calendar_tables(RunState& run);

// 1 (Sunday) to 7 (Saturday) for a week-day name of weekday_names, 0 for anything else.
int weekday_number(const StatsStore& store, std::string_view weekday);

// Judges the day that ends (busiest day, peak day) and counts the week-day class of
// current_weekday, which already belongs to the day that begins. A scan that keeps its
// closed days (closed_days set) leaves the judging for later.
void close_day(RunState& run, ScanState& scan);
void judge_day(StatsStore& st, const ClosedDay& d);
// hour: the first two characters of a log-on line.
void count_call_hour(RunState& run, std::string_view hour);
void count_call_weekday(RunState& run, const ScanState& scan);
// Adds the minutes of a "Time Logged:" field to the day, day or night, and week-day
// or weekend counters.
void add_time_logged(RunState& run, ScanState& scan, std::string_view line);
// The same two, given weekday_number of current_weekday, which the scan works out once
// per log-on line rather than once per line it counts.
void count_call_weekday(RunState& run, int weekday);
void add_time_logged(RunState& run, ScanState& scan, std::string_view line, int weekday);

enum class ScanEnd { log_ran_out, end_test };
// Moves period_end back when the log ran out before it, closes the files, closes the
// last day and releases the exclusion list. Throws QuietExit when no call was counted.
void end_scan(RunState& run, ScanState& scan, ScanEnd how);

}  // namespace vortalux
