#include <string>

#include "report/formatters.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"

namespace vortalux {

namespace {

// Appends total ÷ user_count + 0.05 in the bare form. The roster is not limited to a
// 16-bit count; a user_count that does not fit fmt_base is divided by in full instead of
// being cut to 16 bits.
void append_average(RunState& run, Count total) {
  long long users = run.store.user_count;
  if (users >= -32768 && users <= 32767) {
    run.fmt_value = total;
    run.fmt_base = static_cast<int16_t>(users);
    format_average(run);
    return;
  }
  run.report_line += formatted_value(divide(total, static_cast<double>(users)) + 0.05, run.fmt_mode);
}

}  // namespace

void write_user_profile(RunState& run) {
  const StatsStore& st = run.store;
  const auto& f = st.function_counts;
  run.fmt_mode = 1;
  run.report_line = "Profile of the Average User During the Reporting Period";
  emit_centred_ruled(run);

  run.report_line = "The average user on this system has called ";
  append_average(run, f[7]);
  run.report_line += " times and they have read ";
  append_average(run, f[1]);
  emit_line(run);

  run.report_line = "bulletins.  They have also written ";
  append_average(run, f[3]);
  run.report_line += " messages.  As for files, Mr./Ms.";
  emit_line(run);

  run.report_line = "User has uploaded ";
  append_average(run, f[5]);
  run.report_line += " files and downloaded ";
  append_average(run, f[4]);
  run.report_line += ".  They are talkative also";
  emit_line(run);

  run.report_line = "as they have paged the SysOp ";
  append_average(run, f[17]);
  run.report_line += " times to ask very important questions!";
  emit_line(run);

  run.report_line = "Seems they just hate to leave this wonderful board as they have exceeded";
  emit_line(run);

  run.report_line = "their time limit ";
  append_average(run, st.time_limit_count);
  run.report_line += " times.  When taking their leave, they have logged off";
  emit_line(run);

  run.report_line = "normally ";
  append_average(run, f[16]);
  run.report_line += " times and those who had a cab to catch have dropped CXR ";
  emit_line(run);

  run.report_line.clear();
  append_average(run, f[2]);
  run.report_line += " times.  All in all, Mr./Ms. User are nice folks and we appreciate them.";
  emit_line_ruled(run);

  run.report_line = " ";
  emit_line(run);
  emit_line_ruled(run);

  run.report_line = "User statistics during the" + number_text(st.day_count) + " day reporting period";
  emit_centred_ruled(run);
  run.report_line = " ";
  emit_line(run);
}

}  // namespace vortalux
