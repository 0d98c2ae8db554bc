// The collation passes: the condensed event list read back into the per-user and
// function statistics, and the period's download ranking.
#pragma once

#include "run/run_state.h"

namespace vortalux {

// The header shown again and the first pass: roster, calls and function codes 7 to 23;
// then the per-user, bulletin and download tables are created.
void read_user_data(RunState& run);
// The second pass (per-user counts, baud totals, bulletins read) and the third
// (downloads per file, ranked, the top 11), then find_category_maximum.
void collate_user_data(RunState& run);
void find_category_maximum(StatsStore& store, int high_category);

}  // namespace vortalux
