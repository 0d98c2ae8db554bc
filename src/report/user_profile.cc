#include <string>
#include <utility>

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

Worked<AverageUserFigures> average_user_figures(const StatsStore& st) {
  return work_out<AverageUserFigures>([&](AverageUserFigures& fig) {
    const auto& f = st.function_counts;
    fig.user_count = st.user_count;
    fig.table_days = st.day_count;
    const std::pair<const char*, Count> totals[] = {
        {"calls", f[fn::calls]},         {"bulletins_read", f[fn::bulletins_read]},
        {"messages", f[fn::messages]},   {"uploads", f[fn::uploads]},
        {"downloads", f[fn::downloads]}, {"sysop_pages", f[fn::sysop_pages]},
        {"time_limit_exceeded", st.time_limit_count}, {"normal_logoffs", f[fn::normal_logoffs]},
        {"carrier_drops", f[fn::carrier_drops]}};
    for (const auto& [key, total] : totals) fig.average_user.push_back({key, figure(total), average(st, total)});
  });
}

void write_user_profile(ReportContext& ctx) {
  Worked<AverageUserFigures> worked = average_user_figures(ctx.store);
  AverageUserFigures& fig = ctx.output.figures;
  fig = std::move(worked.figures);
  const auto& a = fig.average_user;
  emit_centred_ruled(ctx, "Profile of the Average User During the Reporting Period");
  // The averages all divide by the user count, so a count of 0 fails before the first
  // line that shows one.
  worked.need(a.size() == 9);
  emit_line(ctx, "The average user on this system has called " + a[0].average + " times and they have read " +
                     a[1].average);
  emit_line(ctx, "bulletins.  They have also written " + a[2].average + " messages.  As for files, Mr./Ms.");
  emit_line(ctx, "User has uploaded " + a[3].average + " files and downloaded " + a[4].average +
                     ".  They are talkative also");
  emit_line(ctx, "as they have paged the SysOp " + a[5].average + " times to ask very important questions!");
  emit_line(ctx, "Seems they just hate to leave this wonderful board as they have exceeded");
  emit_line(ctx, "their time limit " + a[6].average + " times.  When taking their leave, they have logged off");
  emit_line(ctx, "normally " + a[7].average + " times and those who had a cab to catch have dropped CXR ");
  emit_line_ruled(ctx, a[8].average + " times.  All in all, Mr./Ms. User are nice folks and we appreciate them.");
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");
  emit_centred_ruled(ctx, "User statistics during the" + number_text(fig.table_days) + " day reporting period");
  emit_line(ctx, " ");
}

}  // namespace vortalux
