// The activity log scanner: the reporting period's part of the log becomes the
// condensed event list \PLUMO\LOG3.LST, with every count of the period.
#pragma once

#include <string_view>

#include "logscan/scan_context.h"

namespace vortalux {

// The status row's message when the whole period lies before the activity log.
inline constexpr std::string_view start_prior_message = "START DATE PRIOR TO ACTIVITY LOG!";

// Reads \PLUMO\DELOG3.LST into excluded_users when excluded_user_count is nonzero; a
// missing file excludes nobody.
void load_exclusion_list(const ScanContext& ctx);
// Opens the activity log, creates the event list and runs the line loop and the end of
// the scan, which adds the totals to the store. Opening failures throw Failure with the
// file's code. Shows "START DATE PRIOR TO ACTIVITY LOG!" on the status display when the
// whole period lies before the log; the result says so, and whether the period held a call.
ScanResult scan_activity_log(const ScanContext& ctx);

}  // namespace vortalux
