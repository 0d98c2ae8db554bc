// The bulletin's bar charts: one text row per percentage level, drawn with code page 437
// block characters, their row labels continuing from chart to chart.
#pragma once

#include <vector>

#include "report/report_context.h"

namespace vortalux {

// The row values for scale maximum m, top row first: m + 1, then down in steps of
// 1 + m / 25 (rounded) while the value is at least 1.
std::vector<int> chart_row_values(int m);

// count / base * 100 + extra, rounded to a whole share; a base of 0 fails with 11.
int chart_share(int count, int base, double extra);

// The bars of calls by hour, each a share of the calls counted.
std::vector<ChartBar> hourly_bars(const StatsStore& st);
// The bars of calls by week-day, each a share of total_calls.
std::vector<ChartBar> weekday_bars(const StatsStore& st);
// Each protocol's uploads and downloads as shares of all uploads or downloads (with 0.05
// added); a direction without any transfer has shares of 0.
struct TransferBars {
  std::vector<ChartBar> uploads, downloads;
};
TransferBars transfer_bars(const StatsStore& st);

// The rows, the rule and the hour label row of calls by hour; the scale is the largest share.
void draw_hourly_chart(ReportContext& ctx, const std::vector<ChartBar>& bars);
// Calls by week-day over a period of `days`, from its blank lines and title to its day
// labels and rule; the bars' failure is thrown after the title when they could not be
// worked out.
void draw_weekday_chart(ReportContext& ctx, Count days, const Worked<std::vector<ChartBar>>& bars);
// The rows only of the transfers by protocol; the caller writes title and labels. A
// direction without any transfer keeps its columns blank. The scale is the largest share.
void draw_transfer_chart(ReportContext& ctx, const TransferBars& bars, bool no_uploads, bool no_downloads);
// draw_functions_chart is declared with the sections in report.h.

}  // namespace vortalux
