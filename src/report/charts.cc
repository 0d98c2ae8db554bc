/*
 * Turns the store's counts into percentage bars and prints them as text rows, highest row first.
 * The bar functions and functions_figures work out labels, counts and whole shares; the draw
 * functions make columns of them, and draw_rows writes the rows of all four charts. Cell widths
 * and the fixed label lines under a chart belong together, so changing one moves the bars off
 * their labels. The label flag in ctx.output outlives a chart, so the order of drawing decides
 * which rows carry a number.
 */
#include "report/charts.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "report/fields.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"

namespace vortalux {

namespace {

// The three texts a cell can show; an empty small text means the column has no small cell.
struct CellForms {
  std::string_view blank, full, small;
};

// "\xDB" full block, "\xDC" lower half block, "\xB1" medium shade.
constexpr CellForms hourly_cells{"   ", " \xDB ", " \xDC "};
constexpr CellForms weekday_cells{"          ", "   \xDB\xDB\xDB    ", "   \xDC\xDC\xDC    "};
constexpr CellForms functions_cells{"           ", "  \xDB\xDB\xDB\xDB\xDB\xDB   ",
                                    "  \xDC\xDC\xDC\xDC\xDC\xDC   "};
constexpr CellForms hidden_cells{"", "", ""};
constexpr CellForms upload_cells{"    ", " \xDB\xDB ", " \xDC\xDC "};
constexpr CellForms download_cells{"      ", "\xB1\xB1    ", ""};

struct Column {
  int count;
  int share;
  // Holds an address that columns_of takes from its argument, so the forms have to outlive the
  // columns; the constants above do.
  const CellForms* forms;
  // Shares of 0 alone would not do: an upload count that is not 0 under an upload total of 0 would
  // still get its half block in row 1.
  bool always_blank = false;  // a transfer direction without any transfer
};

struct ChartStyle {
  bool wide_labels;        // the functions chart's labels carry one blank more
  bool hourly_small_rule;  // the hourly chart's second small-value rule
};

void draw_rows(ReportContext& ctx, int m, const std::vector<Column>& columns, ChartStyle style) {
  // One less than the step of chart_row_values, so it is 0 up to m = 12, where the rows go down by
  // 1 and end at row 1.
  const int k = static_cast<int>(round_even(m / 25.0));
  for (int r : chart_row_values(m)) {
    std::string label;
    // The flag flips on every row, so every second row gets a number. Cutting to two characters
    // turns 101 into "01" and keeps the blank in " 1".
    if (ctx.output.chart_label_flag == 0) {
      label = last_chars(number_text(r), 2) + (style.wide_labels ? "% : " : "% :");
      ctx.output.chart_label_flag = 1;
    } else {
      label = style.wide_labels ? "    : " : "    :";
      ctx.output.chart_label_flag = 0;
    }
    emit_text(ctx, label);
    for (const Column& c : columns) {
      std::string_view cell = c.forms->blank;
      if (!c.always_blank) {
        // A share of 12 fills row 12 but not row 13, so the top row, m + 1, stays empty unless a
        // share is greater than m.
        if (r - 1 < c.share) cell = c.forms->full;
        bool small = r == 1 && c.count != 0 && c.share == 0;
        // With a wider step the bottom row can be 2, where a share of 0 or 1 would vanish; the
        // small cell shows it. In a bottom row of 1 it also replaces the full cell that a share of
        // 1 has just been given.
        if (style.hourly_small_rule && k != 0 && (r == 1 || r == 2) && c.count != 0 &&
            c.share < 2) {
          small = true;
        }
        if (small && !c.forms->small.empty()) cell = c.forms->small;
      }
      emit_text(ctx, cell);
    }
    emit_line(ctx, " ");
  }
}

void blank_then_ruled_blank(ReportContext& ctx) {
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");
}

// The head ends without a blank because number_text puts one before the number: "over the" and 31
// give "over the 31 day".
void period_title(ReportContext& ctx, std::string_view head, Count days) {
  emit_centred_ruled(ctx, std::string(head) + number_text(days) + " day reporting period.");
}

// The largest share of the bars, the chart's scale.
int largest_share(const std::vector<ChartBar>& bars) {
  int m = 0;
  for (const ChartBar& b : bars) m = b.share > m ? b.share : m;
  return m;
}

std::vector<Column> columns_of(const std::vector<ChartBar>& bars, const CellForms& forms) {
  std::vector<Column> columns;
  for (const ChartBar& b : bars) columns.push_back({b.count.value, b.share, &forms});
  return columns;
}

}  // namespace

std::vector<int> chart_row_values(int m) {
  // For m = 37 the quotient 1.48 gives step 2 and rows 38 to 2; for m = 38 it is 1.52, giving step
  // 3 and rows 39 to 3. The bottom row can thus be any value from 1 to s.
  const int s = 1 + static_cast<int>(round_even(m / 25.0));
  std::vector<int> rows;
  for (int r = m + 1; r >= 1; r -= s) rows.push_back(r);
  return rows;
}

// Halves go to the even neighbour: 12.5 becomes 12 and 1.5 becomes 2. A count of 400 on a base of
// 1 makes 40000, which store16 refuses as an overflow.
int chart_share(int count, int base, double extra) { return store16(divide(count, base) * 100 + extra); }

std::vector<ChartBar> hourly_bars(const StatsStore& st) {
  std::vector<ChartBar> bars;
  for (int h = 1; h <= 24; ++h) {
    Count calls = st.calls_by_hour[h];
    bars.push_back({st.hour_labels[h], figure(calls), chart_share(calls, st.function_counts[fn::calls], 0)});
  }
  return bars;
}

std::vector<ChartBar> weekday_bars(const StatsStore& st) {
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::vector<ChartBar> bars;
  for (int d = 1; d <= 7; ++d) {
    Count calls = st.calls_by_weekday[d];
    bars.push_back({days[d - 1], figure(calls), chart_share(calls, st.total_calls, 0)});
  }
  return bars;
}

TransferBars transfer_bars(const StatsStore& st) {
  const int up = st.function_counts[fn::uploads], down = st.function_counts[fn::downloads];
  static constexpr const char* protocols[] = {"Imodem", "Xmodem", "Xmodem/CRC", "1K-Xmodem",
                                              "Ymodem-G", "Ascii", "External"};
  TransferBars bars;
  // Uploads sit at odd entries with the same protocol's downloads right after; k / 2 turns 1, 3 ..
  // 13 into 0 .. 6.
  for (int k = 1; k <= 14; k += 2) {
    const Count u = st.transfer_counts[k], d = st.transfer_counts[k + 1];
    const char* name = protocols[k / 2];
    // The total is tested first because chart_share fails on a base of 0. The 0.05 can tip the
    // rounding: 12.46 becomes 12.51 and so 13.
    bars.uploads.push_back({name, figure(u), up ? chart_share(u, up, 0.05) : 0});
    bars.downloads.push_back({name, figure(d), down ? chart_share(d, down, 0.05) : 0});
  }
  return bars;
}

void draw_hourly_chart(ReportContext& ctx, const std::vector<ChartBar>& bars) {
  draw_rows(ctx, largest_share(bars), columns_of(bars, hourly_cells), {false, true});
  emit_rule(ctx);
  emit_text(ctx, "Hr:  ");
  // A two-character label and its blank fill the three characters of an hourly cell, as "Hr:  "
  // fills the five of a row label.
  for (const ChartBar& b : bars) emit_text(ctx, b.label + " ");
  emit_line_ruled(ctx, " ");
}

void draw_weekday_chart(ReportContext& ctx, Count days, const Worked<std::vector<ChartBar>>& bars) {
  blank_then_ruled_blank(ctx);
  period_title(ctx, "Daily call percentages over the", days);
  bars.need(bars.figures.size() == 7);
  draw_rows(ctx, largest_share(bars.figures), columns_of(bars.figures, weekday_cells), {false, false});
  emit_rule(ctx);
  emit_line(ctx, "        Sun       Mon       Tue       Wed       Thu       Fri       Sat");
  emit_rule(ctx);
}

Worked<FunctionsFigures> functions_figures(const StatsStore& st) {
  return work_out<FunctionsFigures>([&](FunctionsFigures& fig) {
    // Set ahead of the divisions, which can fail, because the title prints it before the failure
    // is raised.
    fig.functions_days = st.day_count;
    Count base = 0;
    for (int i = fn::bulletins_read; i <= fn::calls; ++i) add16(base, st.function_counts[i]);
    // The chart's column labels; carrier drops have a column of no width and no label.
    static constexpr const char* labels[] = {"Bulletins read", "", "Messages written", "Downloads",
                                             "Uploads", "Online programs", "Total calls"};
    int m = 0;
    std::vector<ChartBar> bars;
    for (int i = fn::bulletins_read; i <= fn::calls; ++i) {
      Count count = st.function_counts[i];
      // The scale is set by the shares without the 0.05 that the cells add, so a cell can
      // reach the top row.
      int scale_share = chart_share(count, base, 0);
      // Carrier drops take part in the base and in the scale, although they show no bar.
      if (scale_share > m) m = scale_share;
      bars.push_back({labels[i - fn::bulletins_read], figure(count), chart_share(count, base, 0.05)});
    }
    fig.functions_scale = m;
    fig.carrier_drops = bars[fn::carrier_drops - fn::bulletins_read];
    bars.erase(bars.begin() + (fn::carrier_drops - fn::bulletins_read));
    fig.functions = std::move(bars);
  });
}

void draw_functions_chart(ReportContext& ctx) {
  Worked<FunctionsFigures> worked = functions_figures(ctx.store);
  FunctionsFigures& fig = ctx.output.figures;
  // The figures stay in ctx.output after the drawing. From here on fig has to be read, since
  // worked.figures has been moved from.
  fig = std::move(worked.figures);
  blank_then_ruled_blank(ctx);
  period_title(ctx, "System functions compared over the", fig.functions_days);
  worked.need(!fig.functions.empty());
  std::vector<Column> columns = columns_of(fig.functions, functions_cells);
  // Goes back to the index it was erased from, between bulletins and messages.
  columns.insert(columns.begin() + (fn::carrier_drops - fn::bulletins_read),
                 Column{fig.carrier_drops.count.value, fig.carrier_drops.share, &hidden_cells});
  // Takes the stored scale, not largest_share, which would include the 0.05 and keep the top row
  // empty.
  draw_rows(ctx, fig.functions_scale, columns, {true, false});
  emit_rule(ctx);
  emit_line(ctx, "      Bulletins   Messages   Downloads   Uploads    Online     Total");
  emit_line_ruled(ctx, std::string(8, ' ') + "Read      Written" + std::string(28, ' ') + "Prgs      Calls");
  blank_then_ruled_blank(ctx);
}

void draw_transfer_chart(ReportContext& ctx, const TransferBars& bars, bool no_uploads, bool no_downloads) {
  std::vector<Column> columns;
  for (size_t p = 0; p < bars.uploads.size(); ++p) {
    const ChartBar& up = bars.uploads[p];
    const ChartBar& down = bars.downloads[p];
    columns.push_back({up.count.value, up.share, &upload_cells, no_uploads});
    columns.push_back({down.count.value, down.share, &download_cells, no_downloads});
  }
  // One scale for both directions lets their heights be compared.
  draw_rows(ctx, std::max(largest_share(bars.uploads), largest_share(bars.downloads)), columns, {false, false});
}

}  // namespace vortalux
