#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "report/fields.h"
#include "report/output.h"
#include "report/report.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

// A count right-aligned in three characters; of 1000 or more only the last three digits.
std::string count3(int v) { return count_field(v, 3); }

struct High {
  int count = 0;
  std::string name;
  int other = 0;  // the uploader's downloads, the downloader's uploads
};

void write_title(ReportContext& ctx) {
  const Settings& set = ctx.settings;
  bulletin_write(ctx, "\f\r\n");
  ctx.screen.clear();
  emit_line_ruled(ctx, ctx.title_line);
  emit_line(ctx, " ");
  if (set.header_line_count != 0) {
    emit_line(ctx, set.header_line_1);
    if (set.header_line_count > 1) emit_line(ctx, set.header_line_2);
    emit_line(ctx, " ");
  }
  emit_line(ctx, std::string(16, ' ') + "[ Reporting period:  " + set.period_start + " -- " +
                set.period_end + " ]");
}

void add_dropper(ReportContext& ctx, long long user) {
  StatsStore& st = ctx.store;
  ++st.dropper_count;
  // The tables are sized by drop_total, which is enough only while the threshold is at
  // least 1; a lower threshold admits users without drops, so they grow as needed.
  st.dropper_names.grow_to(st.dropper_count);
  st.dropper_counts.grow_to(st.dropper_count);
  st.dropper_names[st.dropper_count] = st.user_names[user];
  st.dropper_counts[st.dropper_count] = st.user_drops[user];
}

void write_top_performers(ReportContext& ctx) {
  const Settings& set = ctx.settings;
  StatsStore& st = ctx.store;
  High caller, writer, uploader, downloader, dropper;
  auto take = [&](int16_t flag, High& high, int value, long long user, int other = 0) {
    if (flag && value > high.count) high = {value, st.user_names[user], other};
  };
  for (long long i = 1; i <= st.user_count; ++i) {
    take(set.show_high_caller, caller, st.user_calls[i], i);
    take(set.show_high_writer, writer, st.user_messages[i], i);
    take(set.show_high_uploader, uploader, st.user_uploads[i], i, st.user_downloads[i]);
    take(set.show_high_downloader, downloader, st.user_downloads[i], i, st.user_uploads[i]);
    take(set.show_high_dropper, dropper, st.user_drops[i], i);
    if (set.show_dropper_list && st.user_drops[i] >= set.dropper_threshold) add_dropper(ctx, i);
  }
  emit_line_ruled(ctx, " ");
  if (set.show_quotes) {
    emit_line(ctx, std::string(5, ' ') + "\"Each and every User has their own contribution to make to a BBS,");
    emit_line(ctx, "      which is subject to their outlook on life...\"");
    emit_line_ruled(ctx, std::string(39, ' ') + "(SysOp's Lament, book 2, pg. 227)");
    emit_line(ctx, "      The following Users have been singled out for their outstanding");
    emit_line_ruled(ctx, std::string(13, ' ') + "performances... (depending on your point of view)");
  }
  auto performer = [&](const char* label, const High& h) {
    return std::string(10, ' ') + label + name_field(shown_text(h.name)) + " " + count3(h.count);
  };
  if (set.show_high_caller) emit_line(ctx, performer("High Caller ....... ", caller));
  if (set.show_high_writer && writer.count > 0) emit_line(ctx, performer("High Writer ....... ", writer));
  if (set.show_high_uploader && uploader.count > 0) {
    emit_line(ctx, performer("High Uploader ..... ", uploader) + "  (vs." + count3(uploader.other) + " D/L's)");
  }
  if (set.show_high_downloader && downloader.count > 0) {
    emit_line(ctx, performer("High Downloader ... ", downloader) + "  (vs." + count3(downloader.other) +
                  " U/L's)");
  }
  if (set.show_high_dropper && dropper.count > 0) emit_line(ctx, performer("High CXR Dropper .. ", dropper));
  emit_rule(ctx);
  emit_line(ctx, " ");
}

void write_droppers(ReportContext& ctx) {
  const Settings& set = ctx.settings;
  StatsStore& st = ctx.store;
  if (!set.show_dropper_list || st.dropper_count == 0) {
    emit_line(ctx, " ");
    return;
  }
  emit_rule(ctx);
  if (set.show_quotes) {
    emit_line(ctx, std::string(4, ' ') +
                  "\"Dropping carrier (CXR) is like walking out of a good friend's house");
    emit_line_ruled(ctx, "     without saying goodbye...\" (SysOp's Lament, book 3, pg. 119)");
  }
  emit_line(ctx, std::string(10, ' ') + "The following Users have dropped CXR more than the norm.");
  emit_line_ruled(ctx, std::string(26, ' ') + "* PLEASE USE CAUTION! *");
  // Highest count first, equal counts in roster order, counts below 0 left out: the same
  // order as walking the list once for every level from the highest count down to 0.
  std::vector<long long> order(static_cast<size_t>(st.dropper_count));
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(),
                   [&](long long a, long long b) { return st.dropper_counts[a] > st.dropper_counts[b]; });
  for (long long e : order) {
    if (st.dropper_counts[e] < 0) break;
    emit_line(ctx, std::string(11, ' ') + name_field(shown_text(st.dropper_names[e])) + " you have DROPPED CXR" +
                  count3(st.dropper_counts[e]) + " times.");
  }
  emit_rule(ctx);
  emit_line(ctx, " ");
}

}  // namespace

void write_header_section(ReportContext& ctx) {
  const Settings& set = ctx.settings;
  write_title(ctx);
  if (set.show_high_caller || set.show_high_writer || set.show_high_uploader ||
      set.show_high_downloader || set.show_high_dropper) {
    write_top_performers(ctx);
  }
  write_droppers(ctx);
  StatsStore& st = ctx.store;
  for (long long e = 1; e <= st.dropper_names.upper(); ++e) st.dropper_names[e].clear();
  st.dropper_names.release();
  st.dropper_counts.release();
}

}  // namespace vortalux
