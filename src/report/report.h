// The bulletin's sections in the order the bulletin holds them; each writes its lines
// through the report's context.
#pragma once

#include "report/report_context.h"

namespace vortalux {

void write_header_section(ReportContext& ctx);
void write_system_statistics(ReportContext& ctx);
void draw_functions_chart(ReportContext& ctx);
void write_averages_section(ReportContext& ctx);
void write_popular_files_section(ReportContext& ctx);
void write_bulletin_section(ReportContext& ctx);
void write_user_profile(ReportContext& ctx);
// The user table and the cumulative table, then the closing rule; the bulletin is then
// complete and put in place of the old one.
void write_user_statistics(ReportContext& ctx);
// Adds the totals of \PLUMO\ZAVIVO.DAT to the per-user counts, finds the category
// maximum again and writes the cumulative heading. False, with nothing changed or
// written, when the file does not exist.
bool merge_cumulative_stats(ReportContext& ctx);

}  // namespace vortalux
