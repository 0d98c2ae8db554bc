// The bulletin's sections, written in this order by the run.
#pragma once

#include "run/run_state.h"

namespace vortalux {

void write_header_section(RunState& run);
void write_system_statistics(RunState& run);
void draw_functions_chart(RunState& run);
void write_averages_section(RunState& run);
void write_popular_files_section(RunState& run);
void write_bulletin_section(RunState& run);
void write_user_profile(RunState& run);
// The user table and the cumulative table, then the closing rule; the bulletin is then
// complete and put in place of the old one.
void write_user_statistics(RunState& run);
// Adds the totals of \PLUMO\ZAVIVO.DAT to the per-user counts, finds the category
// maximum again and writes the cumulative heading. False, with nothing changed or
// written, when the file does not exist.
bool merge_cumulative_stats(RunState& run);

}  // namespace vortalux
