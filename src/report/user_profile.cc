#include <string>

#include "report/formatters.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"

namespace vortalux {

namespace {

// The profile's averages are bare numbers within the sentences.
constexpr int bare = 1;

// total / user_count + 0.05 in the bare form. The roster is not limited to a 16-bit
// count; a user_count that does not fit a 16-bit base is divided by in full instead of
// being cut to 16 bits.
std::string average(const StatsStore& st, Count total) {
  long long users = st.user_count;
  if (users >= -32768 && users <= 32767) return format_average(total, static_cast<Count>(users), bare);
  return formatted_value(divide(total, static_cast<double>(users)) + 0.05, bare);
}

}  // namespace

void write_user_profile(ReportContext& ctx) {
  const StatsStore& st = ctx.store;
  const auto& f = st.function_counts;
  emit_centred_ruled(ctx, "Profile of the Average User During the Reporting Period");
  emit_line(ctx, "The average user on this system has called " + average(st, f[fn::calls]) +
                     " times and they have read " + average(st, f[fn::bulletins_read]));
  emit_line(ctx, "bulletins.  They have also written " + average(st, f[fn::messages]) +
                     " messages.  As for files, Mr./Ms.");
  emit_line(ctx, "User has uploaded " + average(st, f[fn::uploads]) + " files and downloaded " +
                     average(st, f[fn::downloads]) + ".  They are talkative also");
  emit_line(ctx, "as they have paged the SysOp " + average(st, f[fn::sysop_pages]) +
                     " times to ask very important questions!");
  emit_line(ctx, "Seems they just hate to leave this wonderful board as they have exceeded");
  emit_line(ctx, "their time limit " + average(st, st.time_limit_count) +
                     " times.  When taking their leave, they have logged off");
  emit_line(ctx, "normally " + average(st, f[fn::normal_logoffs]) +
                     " times and those who had a cab to catch have dropped CXR ");
  emit_line_ruled(ctx, average(st, f[fn::carrier_drops]) +
                           " times.  All in all, Mr./Ms. User are nice folks and we appreciate them.");
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");
  emit_centred_ruled(ctx, "User statistics during the" + number_text(st.day_count) + " day reporting period");
  emit_line(ctx, " ");
}

}  // namespace vortalux
