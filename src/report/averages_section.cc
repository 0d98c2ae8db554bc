/*
 * Works out a period's averages, efficiency shares, transfer totals and events, then writes them
 * as a table, an event list and, when there were transfers, a chart. The work has two stages:
 * averages_figures fills an AveragesFigures and keeps any failure beside it, and
 * write_averages_section prints from those figures. The table's writer takes averages and
 * efficiency shares by position, so it must ask for them in the order in which the figure step
 * added them. A value that could not be worked out raises the kept failure when its line is
 * reached, after the lines before it are written.
 */
#include <array>
#include <string>
#include <string_view>
#include <utility>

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

// The label is filled up with dots and cut at w, so dotted("Calls ", 35) is the label and 29 dots.
// With 34 dots to draw on, a label needs at least w - 34 characters or the column comes out short.
std::string dotted(std::string_view label, size_t w) {
  return first_chars(std::string(label) + std::string(34, '.'), w);
}

// Right-aligned in four places; a longer count keeps its last four digits, so 12345 shows as
// "2345" and the columns stay in line.
std::string count4(int v) { return count_field(v, 4); }

// A quotient rounded to a whole count, ties to even.
std::string average4(int value, int base) { return count4(store16(divide(value, base))); }

// The section's shares are six characters wide, right-aligned before "%".
constexpr int share_mode = 0;

// The formatter passed in decides what a zero base means: the percent formatter gives a zero share
// where another may fail.
std::string share(std::string (*format)(Count, Count, int), int value, int base) {
  return format(static_cast<Count>(value), static_cast<Count>(base), share_mode);
}

// The transfer totals and each protocol's count and share of all uploads or downloads
// (a share of none is "0%", so these never fail).
void work_out_transfers(const StatsStore& st, AveragesFigures& fig) {
  const auto& fc = st.function_counts;
  fig.all_uploads = figure(fc[fn::uploads]);
  fig.all_downloads = figure(fc[fn::downloads]);
  // These totals are the bases of the shares below: 1 Xmodem upload out of 2 gives " 50.0%". With
  // a total of 0 the share is "    0%" even if the protocol's own counter is not 0.
  const int up = fc[fn::uploads], down = fc[fn::downloads];
  // The order is fixed by write_table, which picks rows by index from 0 for Imodem to 6 for
  // External under labels of its own. In each pair the upload counter comes first.
  static constexpr std::pair<const char*, std::array<int, 2>> protocols[] = {
      {"Imodem", {fn::imodem_up, fn::imodem_down}},
      {"Xmodem", {fn::xmodem_up, fn::xmodem_down}},
      {"Xmodem/CRC", {fn::xmodem_crc_up, fn::xmodem_crc_down}},
      {"1K-Xmodem", {fn::ymodem_up, fn::ymodem_down}},
      {"Ymodem-G", {fn::ymodem_g_up, fn::ymodem_g_down}},
      {"Ascii", {fn::ascii_up, fn::ascii_down}},
      {"External", {fn::external_up, fn::external_down}}};
  for (const auto& [name, counters] : protocols) {
    const int u = fc[counters[0]], d = fc[counters[1]];
    fig.protocols.push_back({name, figure(fc[counters[0]]), figure(fc[counters[1]]),
                             share(format_percent_or_zero, u, up), share(format_percent_or_zero, d, down)});
  }
}

// The averages and efficiency shares in the order the table shows them; a division by
// zero stops the step at that value.
void work_out_table(const StatsStore& st, AveragesFigures& fig) {
  const auto& fc = st.function_counts;
  const int days = st.day_count;
  // The quotient is worked out before push_back runs, so a failing division adds nothing and the
  // list ends at the last good value.
  auto average = [&](const char* label, int value, int base) {
    fig.averages.push_back(ShownValue{label, average4(value, base)});
  };
  // The text arrives already formatted: a formatter that fails does so before this is called, and
  // no entry is added.
  auto efficiency = [&](const char* label, std::string text) {
    fig.efficiency.push_back(ShownValue{label, std::move(text)});
  };
  // Being first to divide by the days, this value is the one that fails when the day count is 0.
  average("Calls", st.total_calls, days);
  // Divides by calls, not days: 95 minutes over 10 calls is 9.5, shown as 10.
  average("Minutes per call", st.total_minutes, st.total_calls);
  average("Messages written", fc[fn::messages], days);
  // Left out under the same condition that clears message_length_shown. The two must agree, or
  // write_table would put every later average one line off.
  if (st.message_length_total != 0) average("Message length", st.message_length_total, st.message_length_count);
  average("Uploads", fc[fn::uploads], days);
  average("Downloads", fc[fn::downloads], days);
  average("Bulletins read", fc[fn::bulletins_read], days);
  average("Online programs run", fc[fn::online_programs], days);
  efficiency("Overall", share(format_day_share, st.total_minutes, days));
  efficiency("Daytime", share(format_day_share, st.daytime_minutes, days));
  efficiency("Nighttime", share(format_day_share, st.nighttime_minutes, days));
  // Weekdays and weekends are measured against their own day counts. No minutes gives "(N/A)",
  // even with no such days, while minutes without days is a division by zero.
  efficiency("Weekday", format_weekday_share(st, st.weekday_minutes, st.weekday_day_count, share_mode));
  efficiency("Weekend", format_weekend_share(st, st.weekend_minutes, st.weekend_day_count, share_mode));
  fig.peak_day = shown_text(st.peak_day);
  // The peak is a single day, hence the base of 1.
  efficiency("Peak day", share(format_day_share, st.peak_day_minutes, 1));
}

// Nothing here divides, and an event that did not happen leaves no entry, so the list holds just
// the lines to print, in print order.
void work_out_events(const StatsStore& st, AveragesFigures& fig) {
  auto event = [&](const char* key, std::string label, Count count) {
    if (count != 0) fig.events.push_back(EventFigure{key, label, figure(count)});
  };
  event("sysop_logon_attempts", "Users ATTEMPTING to logon as SysOp", st.sysop_attempt_count);
  // "Other" makes sense only after the SysOp line, so it depends on that line being there.
  const std::string prefix = st.sysop_attempt_count != 0 ? "Other " : "";
  event("illegal_logon_attempts", prefix + "ILLEGAL logon attempts", st.illegal_logon_count);
  event("forced_off", "Users FORCED off by SysOp", st.forced_off_count);
  event("time_limit_exceeded", "Users EXCEEDING their time limit", st.time_limit_count);
  event("inactivity_logoffs", "Users logged off after 5 min. for NO ACTIVITY", st.inactivity_count);
  event("new_users", "New users logging on", st.new_user_count);
}

// A protocol row of the transfer column: counter, five blanks and its share of all
// uploads or downloads.
std::string upload_row(const AveragesFigures& fig, std::string_view label, size_t p) {
  // The index is not checked: the protocol rows must have been filled first, which
  // averages_figures does before any step that can fail on a division.
  const ProtocolRow& r = fig.protocols[p];
  return std::string(label) + count4(r.uploads.value) + "     " + r.upload_share;
}
std::string download_row(const AveragesFigures& fig, std::string_view label, size_t p) {
  const ProtocolRow& r = fig.protocols[p];
  return std::string(label) + count4(r.downloads.value) + "     " + r.download_share;
}

// Each line of the table is written once its value was worked out: the step's failure
// ends the table at the line of the value that failed.
void write_table(ReportContext& ctx, const Worked<AveragesFigures>& worked) {
  const AveragesFigures& fig = worked.figures;
  // Positions of the next unread value in the two lists. Asking past the end of a list makes need
  // raise the failure that cut it short.
  size_t next_average = 0, next_efficiency = 0;
  auto average = [&]() -> const std::string& {
    worked.need(next_average < fig.averages.size());
    return fig.averages[next_average++].text;
  };
  auto efficiency = [&]() -> const std::string& {
    worked.need(next_efficiency < fig.efficiency.size());
    return fig.efficiency[next_efficiency++].text;
  };

  emit_line(ctx, "  <*> AVERAGES PER DAY (FUNCTIONS) <*>  : FILE TRANSFER TOTALS       PERCENT");
  // The line is put together before it is emitted, so a missing value leaves no half-written line.
  // 35 characters, a count of 4 and " :" put the colon at index 40, where the other rows have it
  // too.
  emit_line(ctx, dotted("Calls ", 35) + average() + " : -----------------------    -------");
  emit_line(ctx, dotted(" (min. per call) ", 35) + average() + " : All UPloads ......." +
                     count4(fig.all_uploads.value) + "      .....");
  emit_line(ctx, dotted("Messages written ", 35) + average() + upload_row(fig, " :   Imodem ..........", 0));
  // Without message lengths no average is taken here; 40 blanks stand in for the 35 + 4 + 1
  // characters and keep the colon in place.
  if (fig.message_length_shown) {
    emit_text(ctx, dotted(" (message length) ", 35) + average() + " ");
    emit_line(ctx, upload_row(fig, ":   Xmodem ..........", 1));
  } else {
    emit_line(ctx, std::string(40, ' ') + upload_row(fig, ":   Xmodem ..........", 1));
  }
  emit_line(ctx, dotted("UPloads ", 35) + average() + upload_row(fig, " :   Xmodem/CRC ......", 2));
  emit_line(ctx, dotted("DOWNloads ", 35) + average() + upload_row(fig, " :   1K-Xmodem .......", 3));
  emit_line(ctx, dotted("Bulletins read ", 35) + average() + upload_row(fig, " :   Ymodem-G ........", 4));
  emit_line(ctx, dotted("Online programs run ", 35) + average() + upload_row(fig, " :   Ascii ...........", 5));
  emit_line(ctx, std::string(40, '-') + upload_row(fig, ":   External ........", 6));
  emit_line(ctx, "   <*> AVERAGE SYSTEM EFFICIENCY <*>    : All DOWNloads ....." +
                     count4(fig.all_downloads.value) + "      .....");
  // From here the label is 33 wide, not 35, because a share takes six characters where a count
  // takes four.
  emit_line(ctx, dotted("Overall ", 33) + efficiency() + download_row(fig, " :   Imodem ..........", 0));
  emit_line(ctx, dotted("Daytime ", 33) + efficiency() + download_row(fig, " :   Xmodem ..........", 1));
  emit_line(ctx, dotted("Nighttime ", 33) + efficiency() + download_row(fig, " :   Xmodem/CRC ......", 2));
  emit_line(ctx, dotted("Weekday ", 33) + efficiency() + download_row(fig, " :   1K-Xmodem .......", 3));
  emit_line(ctx, dotted("Weekend ", 33) + efficiency() + download_row(fig, " :   Ymodem-G ........", 4));
  const std::string& peak = efficiency();
  // The fixed text and an eight-character date fill the 33 characters of the label column; a
  // shorter date moves the rest of the line left.
  emit_line(ctx, "PEAK efficiency:  " + fig.peak_day + " ......" + peak + download_row(fig, " :   Ascii ...........", 5));
  emit_line_ruled(ctx, std::string(40, ' ') + download_row(fig, ":   External ........", 6));
}

void write_events(ReportContext& ctx, const AveragesFigures& fig) {
  // Eleven blanks, the label and dots are cut at 59, and the count brings the line to 63. The 59
  // dots are enough for any label length.
  for (const EventFigure& e : fig.events)
    emit_line(ctx, first_chars(std::string(11, ' ') + e.label + " " + std::string(59, '.'), 59) + count4(e.count.value));
  // The rule closes a list that has lines; the blank line after it comes in either case.
  if (!fig.events.empty()) emit_rule(ctx);
  emit_line(ctx, " ");
}

void write_transfer_chart(ReportContext& ctx, const Worked<AveragesFigures>& worked) {
  const AveragesFigures& fig = worked.figures;
  emit_line_ruled(ctx, " ");
  // The bars are stored only after transfer_bars has returned, so an empty list means it failed or
  // was not reached. The blank line and rule above are already out by then.
  worked.need(!fig.transfer_uploads.empty());
  emit_centred_ruled(ctx, "Transfer functions compared over the" + number_text(fig.day_count.value) +
                              " day reporting period.");
  // The two flags tell the chart that a direction had no transfers at all.
  draw_transfer_chart(ctx, {fig.transfer_uploads, fig.transfer_downloads}, fig.all_uploads.value == 0,
                      fig.all_downloads.value == 0);
  emit_rule(ctx);
  emit_line(ctx, "      UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN");
  emit_line_ruled(ctx, "      Imodem    Xmodem    Xmod/CRC  1K-Xmod   Ymod-G    Ascii     External");
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");
}

}  // namespace

Worked<AveragesFigures> averages_figures(const StatsStore& st) {
  // The order decides what survives a failure: flags, transfers and events are in place before the
  // table's divisions, and the bars come last, so a chart that fails still leaves a full table.
  return work_out<AveragesFigures>([&](AveragesFigures& fig) {
    fig.day_count = figure(st.day_count);
    fig.message_length_shown = st.message_length_total != 0;
    fig.transfer_chart_shown = st.function_counts[fn::downloads] != 0 || st.function_counts[fn::uploads] != 0;
    work_out_transfers(st, fig);
    work_out_events(st, fig);
    work_out_table(st, fig);
    if (!fig.transfer_chart_shown) return;
    TransferBars bars = transfer_bars(st);
    fig.transfer_uploads = std::move(bars.uploads);
    fig.transfer_downloads = std::move(bars.downloads);
  });
}

void write_averages_section(ReportContext& ctx) {
  Worked<AveragesFigures> worked = averages_figures(ctx.store);
  // The cast picks out the AveragesFigures part of the output's figures. It is stored before the
  // first line is written, so the partial figures are there even when the table ends early.
  static_cast<AveragesFigures&>(ctx.output.figures) = worked.figures;
  const AveragesFigures& fig = worked.figures;
  // The title needs just the day count, so it is written even for a period of 0 days. The blank
  // before the number comes from number_text.
  emit_centred_ruled(ctx, "All system areas reviewed over the" + number_text(fig.day_count.value) +
                              " day reporting period.");
  write_table(ctx, worked);
  write_events(ctx, fig);
  if (fig.transfer_chart_shown) write_transfer_chart(ctx, worked);
}

}  // namespace vortalux
