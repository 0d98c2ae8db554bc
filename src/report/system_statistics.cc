/*
 * Works out and writes the report's section on total calls, hourly traffic, the busiest and
 * quietest hour, speed classes and week-days. system_figures gathers the numbers first, in the
 * order in which the text needs them, and a failure there leaves the later figures unfilled.
 * write_system_statistics stores what was gathered in the context's output, then writes line by
 * line, checking with need before lines whose figures may be absent. So the section ends in front
 * of the first lines that cannot be filled.
 */
#include <string>
#include <utility>
#include <vector>

#include "report/charts.h"
#include "report/fields.h"
#include "report/formatters.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

// Blanks that centre a text of length len in width columns, ties to even.
std::string centring(size_t len, int width) {
  // The length becomes a double before the subtraction; as an unsigned size_t it would wrap round
  // for a text longer than width. In 36 columns, 25 characters give 5.5, rounded to 6 blanks, and
  // 27 give 4.5, rounded to 4.
  double n = round_even((width - static_cast<double>(len)) / 2.0);
  return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' ');
}

// The left text with its centring blanks, filled up to 36 characters.
std::string left_column(const std::string& text) {
  std::string s = centring(text.size(), 37) + text;
  if (s.size() < 36) s += std::string(36 - s.size(), ' ');
  return s;
}

// A longer number is cut: 12345, written with its leading blank, shows as " 1234".
std::string five(int v) { return padded(number_text(v), 5); }

std::string average_text(const std::string& average) { return "Averaging " + average + " calls per day"; }

// The earliest slot with the largest count and the earliest with the smallest. A scan
// that keeps a slot only when it beats the running count finds no busiest slot when all
// slots are 0 and no quietest when all are equal; then every slot ties and the first,
// "00", is shown with its own count, so the block keeps its layout.
void find_frames(const StatsStore& st, SystemFigures& fig) {
  int busiest = 1, quietest = 1;
  for (int h = 2; h <= 24; ++h) {
    if (st.calls_by_hour[h] > st.calls_by_hour[busiest]) busiest = h;
    if (st.calls_by_hour[h] < st.calls_by_hour[quietest]) quietest = h;
  }
  auto frame = [&](int slot) {
    Count calls = st.calls_by_hour[slot];
    // After the last slot, "24" closes the day.
    return HourFrame{st.hour_labels[slot], slot < 24 ? st.hour_labels[slot + 1] : "24", figure(calls),
                     format_average(calls, st.day_count, 1)};
  };
  fig.busiest_hour = frame(busiest);
  fig.quietest_hour = frame(quietest);
  // Set last, so a failing average, as with a day count of 0, leaves it false and the writer stops
  // before the block.
  fig.frames_found = true;
}

void write_busiest_and_quietest(ReportContext& ctx, const SystemFigures& fig) {
  const HourFrame& most = fig.busiest_hour;
  const HourFrame& least = fig.quietest_hour;
  emit_line(ctx, ":  Time frame with MOST traffic was  :  Time frame with LEAST traffic was  :");
  emit_line(ctx, ":         [ " + most.from + ":00 to " + most.to + ":00 ]         :         [ " + least.from +
                     ":00 to " + least.to + ":00 ]          :");

  emit_text(ctx, ":");
  emit_text(ctx, left_column(average_text(most.average)) + ":");
  std::string right = average_text(least.average);
  // With the six blanks written next, averages of 25 and 27 characters put the closing colon in
  // the same column, because 6 + 25 and 4 + 27 are both 31.
  emit_text(ctx, centring(right.size(), 36) + right);
  emit_line(ctx, std::string(6, ' ') + ":");

  emit_text(ctx, ":");
  emit_text(ctx, left_column("for a total of " + plain_number_text(most.calls.value) + " calls.") + ":");
  right = "for a total of " + plain_number_text(least.calls.value) + " calls. ";
  emit_text(ctx, centring(right.size(), 36) + right);
  emit_line_ruled(ctx, std::string(7, ' ') + ":");
}

void write_call_breakdown(ReportContext& ctx, const Worked<SystemFigures>& worked) {
  const SystemFigures& fig = worked.figures;
  // A division failure at the first share leaves the list short; the check comes before any part
  // of the line is written.
  worked.need(fig.speed_shares.size() == 4);
  std::string line(21, ' ');
  for (const ShownValue& share : fig.speed_shares) line += share.label + ":" + share.text;
  emit_line_ruled(ctx, line);
  // The failure is handed on because the chart writes its title before it needs the bars.
  if (fig.weekday_chart_shown)
    draw_weekday_chart(ctx, fig.weekday_days, {.figures = fig.calls_by_weekday, .failure = worked.failure});
}

}  // namespace

Worked<SystemFigures> system_figures(const Settings& set, const StatsStore& st) {
  return work_out<SystemFigures>([&](SystemFigures& fig) {
    // The sum is taken over the four classes, not from st.total_calls, and wraps to 16 bits: 40000
    // becomes -25536.
    fig.total_calls =
        figure_of_sum(static_cast<long long>(st.calls_1200) + st.calls_300 + st.calls_2400 + st.calls_9600);
    const std::pair<const char*, Count> classes[] = {
        {"300", st.calls_300}, {"1200", st.calls_1200}, {"2400", st.calls_2400}, {"9600", st.calls_9600}};
    for (const auto& [label, calls] : classes) fig.calls_by_speed.push_back({label, figure(calls)});
    fig.busiest_day = shown_text(st.busiest_day);
    fig.busiest_day_calls = figure(st.busiest_day_calls);
    // The three switches are set before the steps that can fail. Set after a failing share, they
    // would make the writer take those lines as switched off and pass over the failure.
    fig.speed_totals_shown = set.show_system_stats != 0;
    fig.speed_shares_shown = set.show_call_breakdown != 0;
    fig.weekday_chart_shown = fig.speed_shares_shown && st.weekday_seen != 0;
    fig.weekday_days = st.day_count;

    fig.calls_by_hour = hourly_bars(st);
    find_frames(st, fig);
    if (!fig.speed_shares_shown) return;
    // Each class's share in the nine-character form.
    for (const auto& [label, calls] : classes)
      fig.speed_shares.push_back({label, format_percent_baud(calls, st.total_calls, -1)});
    if (!fig.weekday_chart_shown) return;
    fig.calls_by_weekday = weekday_bars(st);
  });
}

void write_system_statistics(ReportContext& ctx) {
  const Settings& set = ctx.settings;
  Worked<SystemFigures> worked = system_figures(set, ctx.store);
  // Copied before the first line is written, so the output keeps the gathered figures even when a
  // need below ends the section.
  static_cast<SystemFigures&>(ctx.output.figures) = worked.figures;
  const SystemFigures& fig = worked.figures;

  if (set.show_system_stats || set.show_call_breakdown) {
    emit_line(ctx, std::string(27, ' ') + "[ System  Statistics ]");
    emit_line(ctx, " ");
  }
  emit_rule(ctx);
  emit_centred_ruled(ctx, "=> Most active day was " + fig.busiest_day + ", with a total of" +
                              number_text(fig.busiest_day_calls.value) + " calls. <=");
  emit_line(ctx, std::string(16, ' ') + "Total calls received during reporting period");
  emit_line_ruled(ctx, std::string(16, ' ') + "was" + number_text(fig.total_calls.value) +
                           " with an hourly break-down as follows:");

  worked.need(fig.calls_by_hour.size() == 24);
  draw_hourly_chart(ctx, fig.calls_by_hour);
  emit_line(ctx, " ");
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");

  worked.need(fig.frames_found);
  write_busiest_and_quietest(ctx, fig);

  if (fig.speed_totals_shown) {
    const auto& speed = fig.calls_by_speed;
    // The 9600 count ends the line and is written in full, so 20000 keeps its five digits while
    // the fields before it are cut to five characters.
    emit_line_ruled(ctx, "Total calls:" + five(fig.total_calls.value) + "    300:" + five(speed[0].count.value) +
                             "    1200:" + five(speed[1].count.value) + "    2400:" + five(speed[2].count.value) +
                             "    9600:" + number_text(speed[3].count.value));
  }
  if (fig.speed_shares_shown) write_call_breakdown(ctx, worked);
}

}  // namespace vortalux
