#include <string>
#include <string_view>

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

// A protocol row of the transfer column: counter, five blanks and its share of all
// uploads or downloads.
std::string protocol(ReportContext& ctx, std::string_view label, int counter, int total) {
  const int count = ctx.store.function_counts[counter];
  return std::string(label) + count4(count) + "     " + share(format_percent_or_zero, count, total);
}

void write_table(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  const auto& fc = st.function_counts;
  const int days = st.day_count;
  const int up = fc[fn::uploads], down = fc[fn::downloads];

  emit_line(ctx, "  <*> AVERAGES PER DAY (FUNCTIONS) <*>  : FILE TRANSFER TOTALS       PERCENT");
  emit_line(ctx, dotted("Calls ", 35) + average4(st.total_calls, days) + " : -----------------------    -------");
  emit_line(ctx, dotted(" (min. per call) ", 35) + average4(st.total_minutes, st.total_calls) +
                " : All UPloads ......." + count4(up) + "      .....");
  emit_line(ctx, dotted("Messages written ", 35) + average4(fc[fn::messages], days) +
                protocol(ctx, " :   Imodem ..........", fn::imodem_up, up));
  if (st.message_length_total != 0) {
    emit_text(ctx, dotted(" (message length) ", 35) +
                       average4(st.message_length_total, st.message_length_count) + " ");
    emit_line(ctx, protocol(ctx, ":   Xmodem ..........", fn::xmodem_up, up));
  } else {
    emit_line(ctx, std::string(40, ' ') + protocol(ctx, ":   Xmodem ..........", fn::xmodem_up, up));
  }
  emit_line(ctx, dotted("UPloads ", 35) + average4(fc[fn::uploads], days) +
                     protocol(ctx, " :   Xmodem/CRC ......", fn::xmodem_crc_up, up));
  emit_line(ctx, dotted("DOWNloads ", 35) + average4(fc[fn::downloads], days) +
                     protocol(ctx, " :   1K-Xmodem .......", fn::ymodem_up, up));
  emit_line(ctx, dotted("Bulletins read ", 35) + average4(fc[fn::bulletins_read], days) +
                protocol(ctx, " :   Ymodem-G ........", fn::ymodem_g_up, up));
  emit_line(ctx, dotted("Online programs run ", 35) + average4(fc[fn::online_programs], days) +
                protocol(ctx, " :   Ascii ...........", fn::ascii_up, up));
  emit_line(ctx, std::string(40, '-') + protocol(ctx, ":   External ........", fn::external_up, up));
  emit_line(ctx, "   <*> AVERAGE SYSTEM EFFICIENCY <*>    : All DOWNloads ....." + count4(down) + "      .....");
  emit_line(ctx, dotted("Overall ", 33) + share(format_day_share, st.total_minutes, days) +
                protocol(ctx, " :   Imodem ..........", fn::imodem_down, down));
  emit_line(ctx, dotted("Daytime ", 33) + share(format_day_share, st.daytime_minutes, days) +
                protocol(ctx, " :   Xmodem ..........", fn::xmodem_down, down));
  emit_line(ctx, dotted("Nighttime ", 33) + share(format_day_share, st.nighttime_minutes, days) +
                protocol(ctx, " :   Xmodem/CRC ......", fn::xmodem_crc_down, down));
  emit_line(ctx, dotted("Weekday ", 33) +
                format_weekday_share(st, st.weekday_minutes, st.weekday_day_count, share_mode) +
                protocol(ctx, " :   1K-Xmodem .......", fn::ymodem_down, down));
  emit_line(ctx, dotted("Weekend ", 33) +
                format_weekend_share(st, st.weekend_minutes, st.weekend_day_count, share_mode) +
                protocol(ctx, " :   Ymodem-G ........", fn::ymodem_g_down, down));
  emit_line(ctx, "PEAK efficiency:  " + shown_text(st.peak_day) + " ......" +
                share(format_day_share, st.peak_day_minutes, 1) +
                protocol(ctx, " :   Ascii ...........", fn::ascii_down, down));
  emit_line_ruled(ctx, std::string(40, ' ') + protocol(ctx, ":   External ........", fn::external_down, down));
}

void write_events(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  std::string prefix;
  bool any = false;
  auto event = [&](std::string label, Count count) {
    if (count == 0) return;
    any = true;
    emit_line(ctx, first_chars(std::string(11, ' ') + label + std::string(59, '.'), 59) + count4(count));
  };
  event("Users ATTEMPTING to logon as SysOp ", st.sysop_attempt_count);
  if (st.sysop_attempt_count != 0) prefix = "Other ";
  event(prefix + "ILLEGAL logon attempts ", st.illegal_logon_count);
  event("Users FORCED off by SysOp ", st.forced_off_count);
  event("Users EXCEEDING their time limit ", st.time_limit_count);
  event("Users logged off after 5 min. for NO ACTIVITY ", st.inactivity_count);
  event("New users logging on ", st.new_user_count);
  if (any) emit_rule(ctx);
  emit_line(ctx, " ");
}

// The upload and download counters of each protocol, in the chart's column order.
constexpr int transfer_pairs[7][2] = {{fn::imodem_up, fn::imodem_down},       {fn::xmodem_up, fn::xmodem_down},
                                      {fn::xmodem_crc_up, fn::xmodem_crc_down}, {fn::ymodem_up, fn::ymodem_down},
                                      {fn::ymodem_g_up, fn::ymodem_g_down},     {fn::ascii_up, fn::ascii_down},
                                      {fn::external_up, fn::external_down}};

void write_transfer_chart(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  const int up = st.function_counts[fn::uploads], down = st.function_counts[fn::downloads];
  emit_line_ruled(ctx, " ");
  for (int p = 0; p < 7; ++p) {
    st.transfer_counts[2 * p + 1] = st.function_counts[transfer_pairs[p][0]];
    st.transfer_counts[2 * p + 2] = st.function_counts[transfer_pairs[p][1]];
  }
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
  emit_centred_ruled(ctx, "All system areas reviewed over the" + number_text(st.day_count) +
                              " day reporting period.");
  write_table(ctx);
  write_events(ctx);
  if (st.function_counts[fn::downloads] != 0 || st.function_counts[fn::uploads] != 0) write_transfer_chart(ctx);
  st.transfer_counts.release();
}

}  // namespace vortalux
