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

std::string dotted(std::string_view label, size_t w) {
  return first_chars(std::string(label) + std::string(34, '.'), w);
}

std::string count4(int v) { return count_field(v, 4); }

// A quotient rounded to a whole count, ties to even.
std::string average4(int value, int base) { return count4(store16(divide(value, base))); }

// The section's shares are six characters wide, right-aligned before "%".
constexpr int share_mode = 0;

std::string share(std::string (*format)(Count, Count, int), int value, int base) {
  return format(static_cast<Count>(value), static_cast<Count>(base), share_mode);
}

// The transfer totals and each protocol's count and share of all uploads or downloads
// (a share of none is "0%", so these never fail).
void work_out_transfers(ReportContext& ctx) {
  const auto& fc = ctx.store.function_counts;
  ReportFigures& fig = ctx.output.figures;
  fig.all_uploads = figure(fc[fn::uploads]);
  fig.all_downloads = figure(fc[fn::downloads]);
  const int up = fc[fn::uploads], down = fc[fn::downloads];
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

// A protocol row of the transfer column: counter, five blanks and its share of all
// uploads or downloads.
std::string upload_row(const ReportFigures& fig, std::string_view label, size_t p) {
  const ProtocolRow& r = fig.protocols[p];
  return std::string(label) + count4(r.uploads.value) + "     " + r.upload_share;
}
std::string download_row(const ReportFigures& fig, std::string_view label, size_t p) {
  const ProtocolRow& r = fig.protocols[p];
  return std::string(label) + count4(r.downloads.value) + "     " + r.download_share;
}

// The averages and efficiency shares are worked out line by line, as each line is
// written: a division by zero ends the run after the lines before it.
void write_table(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  const auto& fc = st.function_counts;
  const int days = st.day_count;
  ReportFigures& fig = ctx.output.figures;
  work_out_transfers(ctx);
  auto average = [&](const char* label, int value, int base) {
    return fig.averages.emplace_back(ShownValue{label, average4(value, base)}).text;
  };
  auto efficiency = [&](const char* label, std::string text) {
    return fig.efficiency.emplace_back(ShownValue{label, std::move(text)}).text;
  };

  emit_line(ctx, "  <*> AVERAGES PER DAY (FUNCTIONS) <*>  : FILE TRANSFER TOTALS       PERCENT");
  emit_line(ctx, dotted("Calls ", 35) + average("Calls", st.total_calls, days) +
                     " : -----------------------    -------");
  emit_line(ctx, dotted(" (min. per call) ", 35) + average("Minutes per call", st.total_minutes, st.total_calls) +
                     " : All UPloads ......." + count4(fig.all_uploads.value) + "      .....");
  emit_line(ctx, dotted("Messages written ", 35) + average("Messages written", fc[fn::messages], days) +
                     upload_row(fig, " :   Imodem ..........", 0));
  if (st.message_length_total != 0) {
    emit_text(ctx, dotted(" (message length) ", 35) +
                       average("Message length", st.message_length_total, st.message_length_count) + " ");
    emit_line(ctx, upload_row(fig, ":   Xmodem ..........", 1));
  } else {
    emit_line(ctx, std::string(40, ' ') + upload_row(fig, ":   Xmodem ..........", 1));
  }
  emit_line(ctx, dotted("UPloads ", 35) + average("Uploads", fc[fn::uploads], days) +
                     upload_row(fig, " :   Xmodem/CRC ......", 2));
  emit_line(ctx, dotted("DOWNloads ", 35) + average("Downloads", fc[fn::downloads], days) +
                     upload_row(fig, " :   1K-Xmodem .......", 3));
  emit_line(ctx, dotted("Bulletins read ", 35) + average("Bulletins read", fc[fn::bulletins_read], days) +
                     upload_row(fig, " :   Ymodem-G ........", 4));
  emit_line(ctx, dotted("Online programs run ", 35) +
                     average("Online programs run", fc[fn::online_programs], days) +
                     upload_row(fig, " :   Ascii ...........", 5));
  emit_line(ctx, std::string(40, '-') + upload_row(fig, ":   External ........", 6));
  emit_line(ctx, "   <*> AVERAGE SYSTEM EFFICIENCY <*>    : All DOWNloads ....." +
                     count4(fig.all_downloads.value) + "      .....");
  emit_line(ctx, dotted("Overall ", 33) + efficiency("Overall", share(format_day_share, st.total_minutes, days)) +
                     download_row(fig, " :   Imodem ..........", 0));
  emit_line(ctx, dotted("Daytime ", 33) +
                     efficiency("Daytime", share(format_day_share, st.daytime_minutes, days)) +
                     download_row(fig, " :   Xmodem ..........", 1));
  emit_line(ctx, dotted("Nighttime ", 33) +
                     efficiency("Nighttime", share(format_day_share, st.nighttime_minutes, days)) +
                     download_row(fig, " :   Xmodem/CRC ......", 2));
  emit_line(ctx, dotted("Weekday ", 33) +
                     efficiency("Weekday",
                                format_weekday_share(st, st.weekday_minutes, st.weekday_day_count, share_mode)) +
                     download_row(fig, " :   1K-Xmodem .......", 3));
  emit_line(ctx, dotted("Weekend ", 33) +
                     efficiency("Weekend",
                                format_weekend_share(st, st.weekend_minutes, st.weekend_day_count, share_mode)) +
                     download_row(fig, " :   Ymodem-G ........", 4));
  fig.peak_day = shown_text(st.peak_day);
  emit_line(ctx, "PEAK efficiency:  " + fig.peak_day + " ......" +
                     efficiency("Peak day", share(format_day_share, st.peak_day_minutes, 1)) +
                     download_row(fig, " :   Ascii ...........", 5));
  emit_line_ruled(ctx, std::string(40, ' ') + download_row(fig, ":   External ........", 6));
}

void write_events(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  std::string prefix;
  bool any = false;
  auto& events = ctx.output.figures.events;
  auto event = [&](const char* key, std::string label, Count count) {
    if (count == 0) return;
    any = true;
    const EventFigure& e = events.emplace_back(EventFigure{key, label.substr(0, label.size() - 1), figure(count)});
    emit_line(ctx, first_chars(std::string(11, ' ') + label + std::string(59, '.'), 59) + count4(e.count.value));
  };
  event("sysop_logon_attempts", "Users ATTEMPTING to logon as SysOp ", st.sysop_attempt_count);
  if (st.sysop_attempt_count != 0) prefix = "Other ";
  event("illegal_logon_attempts", prefix + "ILLEGAL logon attempts ", st.illegal_logon_count);
  event("forced_off", "Users FORCED off by SysOp ", st.forced_off_count);
  event("time_limit_exceeded", "Users EXCEEDING their time limit ", st.time_limit_count);
  event("inactivity_logoffs", "Users logged off after 5 min. for NO ACTIVITY ", st.inactivity_count);
  event("new_users", "New users logging on ", st.new_user_count);
  if (any) emit_rule(ctx);
  emit_line(ctx, " ");
}

void write_transfer_chart(ReportContext& ctx) {
  const StatsStore& st = ctx.store;
  const int up = st.function_counts[fn::uploads], down = st.function_counts[fn::downloads];
  emit_line_ruled(ctx, " ");
  int m = 0;
  for (int k = 1; k <= 14; ++k) {
    const int total = k % 2 == 1 ? up : down;
    if (total == 0) continue;
    const int share = store16(divide(st.transfer_counts[k], total) * 100 + 0.05);
    if (share > m) m = share;
  }
  emit_centred_ruled(ctx, "Transfer functions compared over the" + number_text(st.day_count) +
                              " day reporting period.");
  draw_transfer_chart(ctx, m);
  emit_rule(ctx);
  emit_line(ctx, "      UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN");
  emit_line_ruled(ctx, "      Imodem    Xmodem    Xmod/CRC  1K-Xmod   Ymod-G    Ascii     External");
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");
}

}  // namespace

void write_averages_section(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  ctx.output.figures.day_count = figure(st.day_count);
  emit_centred_ruled(ctx, "All system areas reviewed over the" + number_text(st.day_count) +
                              " day reporting period.");
  write_table(ctx);
  write_events(ctx);
  if (st.function_counts[fn::downloads] != 0 || st.function_counts[fn::uploads] != 0) write_transfer_chart(ctx);
  st.transfer_counts.release();
}

}  // namespace vortalux
