// The activity log scanner: the reporting period's part of the log becomes the
// condensed event list \PLUMO\LOG3.LST, with every count of the period.
#pragma once

#include "run/run_state.h"

namespace vortalux {

// Reads \PLUMO\DELOG3.LST into excluded_users when excluded_user_count is nonzero; a
// missing file excludes nobody.
void load_exclusion_list(RunState& run);
// Opens the activity log, creates the event list and runs the line loop and the end of
// the scan. Opening failures throw Failure with the file's code. Throws QuietExit when
// the period holds no call, and after "START DATE PRIOR TO ACTIVITY LOG!" when the whole
// period lies before the log.
void scan_activity_log(RunState& run);

}  // namespace vortalux
