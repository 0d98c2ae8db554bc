// The call calendar: the tables created before the scan, days, hours, week-days and
// on-line minutes counted during it.
#pragma once

#include "run/run_state.h"

namespace vortalux {

void create_calendar_tables(RunState& run);

}  // namespace vortalux
