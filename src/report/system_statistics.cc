#include <string>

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
  double n = round_even((width - static_cast<double>(len)) / 2.0);
  return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' ');
}

// The left text with its centring blanks, filled up to 36 characters.
std::string left_column(const std::string& text) {
  std::string s = centring(text.size(), 37) + text;
  if (s.size() < 36) s += std::string(36 - s.size(), ' ');
  return s;
}

std::string five(int v) { return padded(number_text(v), 5); }

// The label of the slot after `slot`; after the last slot, "24" closes the day.
std::string slot_end_label(const ReportContext& ctx, int slot) {
  return slot < 24 ? ctx.store.hour_labels[slot + 1] : "24";
}

std::string average_text(const std::string& average) { return "Averaging " + average + " calls per day"; }

void write_busiest_and_quietest(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  // The earliest slot with the largest count and the earliest with the smallest. A scan
  // that keeps a slot only when it beats the running count finds no busiest slot when all
  // slots are 0 and no quietest when all are equal; then every slot ties and the first,
  // "00", is shown with its own count, so the block keeps its layout.
  int busiest = 1, quietest = 1;
  for (int h = 2; h <= 24; ++h) {
    if (st.calls_by_hour[h] > st.calls_by_hour[busiest]) busiest = h;
    if (st.calls_by_hour[h] < st.calls_by_hour[quietest]) quietest = h;
  }
  ReportFigures& fig = ctx.output.figures;
  auto frame = [&](int slot) {
    Count calls = st.calls_by_hour[slot];
    return HourFrame{st.hour_labels[slot], slot_end_label(ctx, slot), figure(calls),
                     format_average(calls, st.day_count, 1)};
  };
  const HourFrame& most = fig.busiest_hour = frame(busiest);
  const HourFrame& least = fig.quietest_hour = frame(quietest);

  emit_line(ctx, ":  Time frame with MOST traffic was  :  Time frame with LEAST traffic was  :");
  emit_line(ctx, ":         [ " + most.from + ":00 to " + most.to + ":00 ]         :         [ " + least.from +
                     ":00 to " + least.to + ":00 ]          :");

  emit_text(ctx, ":");
  emit_text(ctx, left_column(average_text(most.average)) + ":");
  std::string right = average_text(least.average);
  emit_text(ctx, centring(right.size(), 36) + right);
  emit_line(ctx, std::string(6, ' ') + ":");

  emit_text(ctx, ":");
  emit_text(ctx, left_column("for a total of " + plain_number_text(most.calls.value) + " calls.") + ":");
  right = "for a total of " + plain_number_text(least.calls.value) + " calls. ";
  emit_text(ctx, centring(right.size(), 36) + right);
  emit_line_ruled(ctx, std::string(7, ' ') + ":");
}

void write_call_breakdown(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  ReportFigures& fig = ctx.output.figures;
  fig.speed_shares_shown = true;
  std::string line(21, ' ');
  const std::pair<const char*, Count> classes[] = {
      {"300", st.calls_300}, {"1200", st.calls_1200}, {"2400", st.calls_2400}, {"9600", st.calls_9600}};
  for (const auto& [label, calls] : classes) {
    // Each class's share in the nine-character form.
    std::string share = format_percent_baud(calls, st.total_calls, -1);
    fig.speed_shares.push_back({label, share});
    line += std::string(label) + ":" + share;
  }
  emit_line_ruled(ctx, line);
  if (st.weekday_seen != 0) {
    st.weekday_seen = 0;
    draw_weekday_chart(ctx);
  }
}

}  // namespace

void write_system_statistics(ReportContext& ctx) {
  const Settings& set = ctx.settings;
  StatsStore& st = ctx.store;
  ReportFigures& fig = ctx.output.figures;
  fig.total_calls =
      figure_of_sum(static_cast<long long>(st.calls_1200) + st.calls_300 + st.calls_2400 + st.calls_9600);
  fig.calls_by_speed = {{"300", figure(st.calls_300)},
                        {"1200", figure(st.calls_1200)},
                        {"2400", figure(st.calls_2400)},
                        {"9600", figure(st.calls_9600)}};
  fig.busiest_day = shown_text(st.busiest_day);
  fig.busiest_day_calls = figure(st.busiest_day_calls);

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

  draw_hourly_chart(ctx);
  emit_line(ctx, " ");
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");

  write_busiest_and_quietest(ctx);
  st.hour_labels.release();
  st.calls_by_hour.release();

  if (set.show_system_stats) {
    fig.speed_totals_shown = true;
    const auto& speed = fig.calls_by_speed;
    emit_line_ruled(ctx, "Total calls:" + five(fig.total_calls.value) + "    300:" + five(speed[0].count.value) +
                             "    1200:" + five(speed[1].count.value) + "    2400:" + five(speed[2].count.value) +
                             "    9600:" + number_text(speed[3].count.value));
  }
  if (set.show_call_breakdown) write_call_breakdown(ctx);
  st.calls_by_weekday.release();
}

}  // namespace vortalux
