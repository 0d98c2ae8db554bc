#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "report/fields.h"
#include "core/start_texts.h"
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

// The settings as they stand when the report begins: later sections switch some off.
ReportShape report_shape(const Settings& s) {
  ReportShape r;
  r.bbs_path = s.bbs_path;
  r.bulletin_number = s.bulletin_number;
  r.sysop_name = s.sysop_name;
  r.high_category = s.high_category;
  r.show_quotes = s.show_quotes;
  r.show_high_caller = s.show_high_caller;
  r.show_high_writer = s.show_high_writer;
  r.show_high_uploader = s.show_high_uploader;
  r.show_high_downloader = s.show_high_downloader;
  r.show_high_dropper = s.show_high_dropper;
  r.show_dropper_list = s.show_dropper_list;
  r.show_system_stats = s.show_system_stats;
  r.show_call_breakdown = s.show_call_breakdown;
  r.show_popular_files = s.show_popular_files;
  r.show_bulletin_stats = s.show_bulletin_stats;
  r.show_cumulative_stats = s.show_cumulative_stats;
  r.limit_user_list = s.limit_user_list;
  r.dropper_threshold = s.dropper_threshold;
  r.bulletin_group_count = s.bulletin_group_count;
  r.user_list_limit = s.user_list_limit;
  return r;
}

void write_title(ReportContext& ctx) {
  const Settings& set = ctx.settings;
  ReportFigures& fig = ctx.output.figures;
  fig.shape = report_shape(set);
  fig.title_line = start_texts::title_line();
  if (set.header_line_count != 0) {
    fig.header_lines.push_back(set.header_line_1);
    if (set.header_line_count > 1) fig.header_lines.push_back(set.header_line_2);
  }
  fig.period_start = set.period_start;
  fig.period_end = set.period_end;

  bulletin_write(ctx, "\f\r\n");
  ctx.screen.clear();
  emit_line_ruled(ctx, fig.title_line);
  emit_line(ctx, " ");
  if (!fig.header_lines.empty()) {
    for (const std::string& line : fig.header_lines) emit_line(ctx, line);
    emit_line(ctx, " ");
  }
  emit_line(ctx, std::string(16, ' ') + "[ Reporting period:  " + fig.period_start + " -- " +
                fig.period_end + " ]");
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
  ReportFigures& fig = ctx.output.figures;
  fig.performers_shown = true;
  // Each performer shown, with the label its line begins with.
  auto performer = [&](const char* role, const char* label, const High& h, bool with_other) {
    Performer p{role, shown_text(h.name), figure(static_cast<Count>(h.count)), std::nullopt};
    if (with_other) p.other = figure(static_cast<Count>(h.other));
    fig.performers.push_back(p);
    return std::string(10, ' ') + label + name_field(p.name) + " " + count3(p.count.value);
  };
  if (set.show_high_caller) emit_line(ctx, performer("High Caller", "High Caller ....... ", caller, false));
  if (set.show_high_writer && writer.count > 0)
    emit_line(ctx, performer("High Writer", "High Writer ....... ", writer, false));
  if (set.show_high_uploader && uploader.count > 0) {
    std::string line = performer("High Uploader", "High Uploader ..... ", uploader, true);
    emit_line(ctx, line + "  (vs." + count3(fig.performers.back().other->value) + " D/L's)");
  }
  if (set.show_high_downloader && downloader.count > 0) {
    std::string line = performer("High Downloader", "High Downloader ... ", downloader, true);
    emit_line(ctx, line + "  (vs." + count3(fig.performers.back().other->value) + " U/L's)");
  }
  if (set.show_high_dropper && dropper.count > 0)
    emit_line(ctx, performer("High CXR Dropper", "High CXR Dropper .. ", dropper, false));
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
  ReportFigures& fig = ctx.output.figures;
  fig.droppers_shown = true;
  for (long long e : order) {
    if (st.dropper_counts[e] < 0) break;
    const NamedCount& d = fig.droppers.emplace_back(NamedCount{shown_text(st.dropper_names[e]), figure(st.dropper_counts[e])});
    emit_line(ctx, std::string(11, ' ') + name_field(d.name) + " you have DROPPED CXR" + count3(d.count.value) +
                  " times.");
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
