#include <string>
#include <string_view>

#include "report/charts.h"
#include "report/fields.h"
#include "report/formatters.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"

namespace vortalux {

namespace {

std::string dotted(std::string_view label, size_t w) {
  return first_chars(std::string(label) + std::string(34, '.'), w);
}

std::string count4(int v) { return count_field(v, 4); }

// A quotient rounded to a whole count, ties to even.
std::string average4(int value, int base) { return count4(store16(divide(value, base))); }

std::string appended(RunState& run, void (*format)(RunState&), int value, int base) {
  run.fmt_value = static_cast<int16_t>(value);
  run.fmt_base = static_cast<int16_t>(base);
  run.report_line.clear();
  format(run);
  return run.report_line;
}

// A protocol row of the transfer column: counter, five blanks and its share of all
// uploads or downloads.
std::string protocol(RunState& run, std::string_view label, int counter, int total) {
  const int count = run.store.function_counts[counter];
  return std::string(label) + count4(count) + "     " +
         appended(run, format_percent_or_zero, count, total);
}

void write_table(RunState& run) {
  StatsStore& st = run.store;
  const auto& fc = st.function_counts;
  const int days = st.day_count;
  const int up = fc[5], down = fc[4];

  emit_line(run, "  <*> AVERAGES PER DAY (FUNCTIONS) <*>  : FILE TRANSFER TOTALS       PERCENT");
  emit_line(run, dotted("Calls ", 35) + average4(st.total_calls, days) + " : -----------------------    -------");
  emit_line(run, dotted(" (min. per call) ", 35) + average4(st.total_minutes, st.total_calls) +
                " : All UPloads ......." + count4(up) + "      .....");
  emit_line(run, dotted("Messages written ", 35) + average4(fc[3], days) +
                protocol(run, " :   Imodem ..........", 18, up));
  if (st.message_length_total != 0) {
    run.report_line = dotted(" (message length) ", 35) +
                      average4(st.message_length_total, st.message_length_count) + " ";
    emit_text(run);
    emit_line(run, protocol(run, ":   Xmodem ..........", 8, up));
  } else {
    emit_line(run, std::string(40, ' ') + protocol(run, ":   Xmodem ..........", 8, up));
  }
  emit_line(run, dotted("UPloads ", 35) + average4(fc[5], days) + protocol(run, " :   Xmodem/CRC ......", 9, up));
  emit_line(run, dotted("DOWNloads ", 35) + average4(fc[4], days) + protocol(run, " :   1K-Xmodem .......", 10, up));
  emit_line(run, dotted("Bulletins read ", 35) + average4(fc[1], days) +
                protocol(run, " :   Ymodem-G ........", 19, up));
  emit_line(run, dotted("Online programs run ", 35) + average4(fc[6], days) +
                protocol(run, " :   Ascii ...........", 11, up));
  emit_line(run, std::string(40, '-') + protocol(run, ":   External ........", 22, up));
  emit_line(run, "   <*> AVERAGE SYSTEM EFFICIENCY <*>    : All DOWNloads ....." + count4(down) + "      .....");
  emit_line(run, dotted("Overall ", 33) + appended(run, format_day_share, st.total_minutes, days) +
                protocol(run, " :   Imodem ..........", 20, down));
  emit_line(run, dotted("Daytime ", 33) + appended(run, format_day_share, st.daytime_minutes, days) +
                protocol(run, " :   Xmodem ..........", 12, down));
  emit_line(run, dotted("Nighttime ", 33) + appended(run, format_day_share, st.nighttime_minutes, days) +
                protocol(run, " :   Xmodem/CRC ......", 13, down));
  emit_line(run, dotted("Weekday ", 33) +
                appended(run, format_weekday_share, st.weekday_minutes, st.weekday_day_count) +
                protocol(run, " :   1K-Xmodem .......", 14, down));
  emit_line(run, dotted("Weekend ", 33) +
                appended(run, format_weekend_share, st.weekend_minutes, st.weekend_day_count) +
                protocol(run, " :   Ymodem-G ........", 21, down));
  emit_line(run, "PEAK efficiency:  " + st.peak_day + " ......" +
                appended(run, format_day_share, st.peak_day_minutes, 1) +
                protocol(run, " :   Ascii ...........", 15, down));
  emit_line_ruled(run, std::string(40, ' ') + protocol(run, ":   External ........", 23, down));
}

void write_events(RunState& run) {
  StatsStore& st = run.store;
  std::string prefix;
  bool any = false;
  auto event = [&](std::string label, Count count) {
    if (count == 0) return;
    any = true;
    emit_line(run, first_chars(std::string(11, ' ') + label + std::string(59, '.'), 59) + count4(count));
  };
  event("Users ATTEMPTING to logon as SysOp ", st.sysop_attempt_count);
  if (st.sysop_attempt_count != 0) prefix = "Other ";
  event(prefix + "ILLEGAL logon attempts ", st.illegal_logon_count);
  event("Users FORCED off by SysOp ", st.forced_off_count);
  event("Users EXCEEDING their time limit ", st.time_limit_count);
  event("Users logged off after 5 min. for NO ACTIVITY ", st.inactivity_count);
  event("New users logging on ", st.new_user_count);
  if (any) emit_rule(run);
  emit_line(run, " ");
}

// The upload and download counters of each protocol, in the chart's column order.
constexpr int transfer_pairs[7][2] = {{18, 20}, {8, 12}, {9, 13}, {10, 14}, {19, 21}, {11, 15}, {22, 23}};

void write_transfer_chart(RunState& run) {
  StatsStore& st = run.store;
  const int up = st.function_counts[5], down = st.function_counts[4];
  emit_line_ruled(run, " ");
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
  run.report_line = "Transfer functions compared over the" + number_text(st.day_count) + " day reporting period.";
  emit_centred_ruled(run);
  draw_transfer_chart(run, m);
  emit_rule(run);
  emit_line(run, "      UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN");
  emit_line_ruled(run, "      Imodem    Xmodem    Xmod/CRC  1K-Xmod   Ymod-G    Ascii     External");
  emit_line(run, " ");
  emit_line_ruled(run, " ");
}

}  // namespace

void write_averages_section(RunState& run) {
  StatsStore& st = run.store;
  run.fmt_mode = 0;
  run.report_line = "All system areas reviewed over the" + number_text(st.day_count) + " day reporting period.";
  emit_centred_ruled(run);
  write_table(run);
  write_events(run);
  if (st.function_counts[4] != 0 || st.function_counts[5] != 0) write_transfer_chart(run);
  st.transfer_counts.release();
}

}  // namespace vortalux
