// The whole run, from the header to the hand-off.
#pragma once

#include "platform/platform.h"
#include "run/control.h"
#include "run/run_state.h"
#include "stats/collation.h"

namespace vortalux {

// What a run's caller may want to know besides its result.
struct RunEnding {
  bool completed = false;  // the report was written and the normal end reached
  long long calls = 0;     // the calls of the period, not wrapped
};

RunResult run(const Platform& platform, const RunOptions& options = {}, RunEnding* ending = nullptr);
// The run on a state made for it.
RunResult run_state(RunState& state);

// The phases after the scan: the collation passes and the report, with the handlings they
// set. The bulletin is in place when it returns.
void collate_and_report(RunState& run);

// What the collation passes are given, taken from the run; status shows the header.
CollationContext collation_context(RunState& run, StatusDisplay& status);

}  // namespace vortalux
