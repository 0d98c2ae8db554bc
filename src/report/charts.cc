/*
 * Turns counters into whole percentages and draws them as bar charts of fixed-width text cells.
 * Each drawing function collects one Column per counter and records the same shares in the
 * report's figures; draw_rows then goes down the rows from chart_row_values and picks a blank,
 * full or small cell for each column. The scale maximum must be known before the first row, so all
 * shares are worked out first; the transfer chart gets its maximum from the caller. The label flag
 * in ctx.output lives on between charts, so the order in which they are drawn decides which rows
 * carry a label.
 */
#include "report/charts.h"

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
  // The texts of one column must have equal widths, or the columns to its right would shift from
  // row to row.
  std::string_view blank, full, small;
};

// "\xDB" full block, "\xDC" lower half block, "\xB1" medium shade.
constexpr CellForms hourly_cells{"   ", " \xDB ", " \xDC "};
constexpr CellForms weekday_cells{"          ", "   \xDB\xDB\xDB    ", "   \xDC\xDC\xDC    "};
constexpr CellForms functions_cells{"           ", "  \xDB\xDB\xDB\xDB\xDB\xDB   ",
                                    "  \xDC\xDC\xDC\xDC\xDC\xDC   "};
// Keeps carrier drops in the column list, and so in step with the counters, while taking no room
// in the row.
constexpr CellForms hidden_cells{"", "", ""};
constexpr CellForms upload_cells{"    ", " \xDB\xDB ", " \xDC\xDC "};
// Without a small form, a download share that rounds to 0 leaves no mark, unlike an upload share.
constexpr CellForms download_cells{"      ", "\xB1\xB1    ", ""};

// The count is kept beside the share to tell a true zero from a small count whose share rounds to
// 0.
struct Column {
  int count;
  int share;
  const CellForms* forms;
  bool always_blank = false;  // a transfer direction without any transfer
};

struct ChartStyle {
  bool wide_labels;        // the functions chart's labels carry one blank more
  bool hourly_small_rule;  // the hourly chart's second small-value rule
};

// A percentage rounded to a 16-bit whole number, halves going to the even side: 12.5 gives 12 and
// 1.5 gives 2. An extra of 0.05 lifts such halves, so 14.5 gives 15. A base of 0 or a share above
// 32767 ends in a Failure.
int rounded_share(int count, int base, double extra) {
  return store16(divide(count, base) * 100 + extra);
}

// Row r is full for shares of at least r. The top row is m + 1, so it stays blank unless a share
// was rounded above m.
void draw_rows(ReportContext& ctx, int m, const std::vector<Column>& columns, ChartStyle style) {
  // One less than the step between rows; 0 means that every value down to 1 has a row.
  const int k = static_cast<int>(round_even(m / 25.0));
  for (int r : chart_row_values(m)) {
    std::string label;
    // Labels alternate from row to row. Two characters are kept of the number: 5 gives " 5", and
    // 101, the top row for m = 100, gives "01".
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
        if (r - 1 < c.share) cell = c.forms->full;
        bool small = r == 1 && c.count != 0 && c.share == 0;
        // With wider steps the last row can be 2, which a share of 1 does not reach; this rule
        // still gives such a count a half block. If the last row is 1, it also turns the full cell
        // of a share of 1 into a half one. A last row above 2 gets no small cell.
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

// number_text puts a blank before the number, so the head must end without one.
void period_title(ReportContext& ctx, std::string_view head) {
  emit_centred_ruled(ctx, std::string(head) + number_text(ctx.store.day_count) + " day reporting period.");
}

}  // namespace

std::vector<int> chart_row_values(int m) {
  // For m = 13, 0.52 rounds to 1 and the step is 2: rows 14, 12 and so on to 2. The last row can
  // lie above 1, and shares below it then have no full cell.
  const int s = 1 + static_cast<int>(round_even(m / 25.0));
  std::vector<int> rows;
  for (int r = m + 1; r >= 1; r -= s) rows.push_back(r);
  return rows;
}

void draw_hourly_chart(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  std::vector<Column> columns;
  auto& bars = ctx.output.figures.calls_by_hour;
  int m = 0;
  for (int h = 1; h <= 24; ++h) {
    int share = rounded_share(st.calls_by_hour[h], st.function_counts[fn::calls], 0);
    if (share > m) m = share;
    columns.push_back({st.calls_by_hour[h], share, &hourly_cells});
    bars.push_back({st.hour_labels[h], figure(st.calls_by_hour[h]), share});
  }
  draw_rows(ctx, m, columns, {false, true});
  emit_rule(ctx);
  emit_text(ctx, "Hr:  ");
  for (int h = 1; h <= 24; ++h) {
    // Two label characters and a blank match the three-character cells, and the five characters of
    // "Hr:  " match the row labels.
    emit_text(ctx, st.hour_labels[h] + " ");
  }
  emit_line_ruled(ctx, " ");
}

void draw_weekday_chart(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  blank_then_ruled_blank(ctx);
  // The title is emitted before any share is computed, so it is already out when a total of 0 ends
  // the run.
  period_title(ctx, "Daily call percentages over the");
  std::vector<Column> columns;
  auto& bars = ctx.output.figures.calls_by_weekday;
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int m = 0;
  for (int d = 1; d <= 7; ++d) {
    int share = rounded_share(st.calls_by_weekday[d], st.total_calls, 0);
    if (share > m) m = share;
    columns.push_back({st.calls_by_weekday[d], share, &weekday_cells});
    bars.push_back({days[d - 1], figure(st.calls_by_weekday[d]), share});
  }
  draw_rows(ctx, m, columns, {false, false});
  emit_rule(ctx);
  emit_line(ctx, "        Sun       Mon       Tue       Wed       Thu       Fri       Sat");
  emit_rule(ctx);
}

void draw_functions_chart(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  blank_then_ruled_blank(ctx);
  period_title(ctx, "System functions compared over the");
  // Shares are parts of the sum of all seven counters, total calls and the undrawn carrier drops
  // included.
  Count base = 0;
  for (int i = fn::bulletins_read; i <= fn::calls; ++i) add16(base, st.function_counts[i]);
  std::vector<Column> columns;
  auto& bars = ctx.output.figures.functions;
  // The chart's column labels; carrier drops have a column of no width and no label.
  static constexpr const char* labels[] = {"Bulletins read", "", "Messages written", "Downloads",
                                           "Uploads", "Online programs", "Total calls"};
  int m = 0;
  for (int i = fn::bulletins_read; i <= fn::calls; ++i) {
    int count = st.function_counts[i];
    // The scale is set by the shares without the 0.05 that the cells add, so a cell can
    // reach the top row.
    int scale_share = rounded_share(count, base, 0);
    // Carrier drops count here too, so they can raise the scale although no bar shows them.
    if (scale_share > m) m = scale_share;
    int share = rounded_share(count, base, 0.05);
    columns.push_back({count, share, i == fn::carrier_drops ? &hidden_cells : &functions_cells});
    if (i != fn::carrier_drops) bars.push_back({labels[i - fn::bulletins_read], figure(st.function_counts[i]), share});
  }
  draw_rows(ctx, m, columns, {true, false});
  emit_rule(ctx);
  emit_line(ctx, "      Bulletins   Messages   Downloads   Uploads    Online     Total");
  emit_line_ruled(ctx, std::string(8, ' ') + "Read      Written" + std::string(28, ' ') + "Prgs      Calls");
  blank_then_ruled_blank(ctx);
}

void draw_transfer_chart(ReportContext& ctx, int m) {
  StatsStore& st = ctx.store;
  const Count uploads = st.function_counts[fn::uploads];
  const Count downloads = st.function_counts[fn::downloads];
  std::vector<Column> columns;
  ReportFigures& fig = ctx.output.figures;
  fig.transfer_chart_shown = true;
  static constexpr const char* protocols[] = {"Imodem", "Xmodem", "Xmodem/CRC", "1K-Xmodem",
                                              "Ymodem-G", "Ascii", "External"};
  // Uploads stand at the odd indexes and downloads at the even ones after them; k / 2 gives the
  // protocol, so k = 3 is entry 1.
  for (int k = 1; k <= 14; k += 2) {
    int up = st.transfer_counts[k];
    int down = st.transfer_counts[k + 1];
    // With a total of 0 the division is skipped and the column marked blank; otherwise a stray
    // count with share 0 would draw a half block.
    columns.push_back({up, uploads ? rounded_share(up, uploads, 0.05) : 0, &upload_cells, uploads == 0});
    columns.push_back(
        {down, downloads ? rounded_share(down, downloads, 0.05) : 0, &download_cells, downloads == 0});
    const char* name = protocols[k / 2];
    // The upload column is the last but one, as both columns of the pair were just added.
    fig.transfer_uploads.push_back({name, figure(st.transfer_counts[k]), columns[columns.size() - 2].share});
    fig.transfer_downloads.push_back({name, figure(st.transfer_counts[k + 1]), columns.back().share});
  }
  draw_rows(ctx, m, columns, {false, false});
}

}  // namespace vortalux
