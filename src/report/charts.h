// The bulletin's bar charts: one text row per percentage level, drawn with code page 437
// block characters, their row labels continuing from chart to chart.
#pragma once

#include <vector>

#include "report/report_context.h"

namespace vortalux {

// The row values for scale maximum m, top row first: m + 1, then down in steps of
// 1 + m / 25 (rounded) while the value is at least 1.
std::vector<int> chart_row_values(int m);

// The rows, the rule and the hour label row of calls by hour.
void draw_hourly_chart(ReportContext& ctx);
// Calls by week-day, from its blank lines and title to its day labels and rule.
void draw_weekday_chart(ReportContext& ctx);
// The rows only of the transfers by protocol; the caller writes title and labels.
void draw_transfer_chart(ReportContext& ctx, int m);
// draw_functions_chart is declared with the sections in report.h.

}  // namespace vortalux
