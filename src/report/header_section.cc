/*
 * Works out the bulletin's header and writes it: title, period, top performers and carrier
 * droppers. header_figures reads the settings and the store and emits nothing;
 * write_header_section keeps its result in the run's output and passes it to the three writers,
 * whose order is the order of the lines. One walk over the users finds both the performers and the
 * droppers, so with every high setting off neither part has figures.
 */
#include <algorithm>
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

// Starting at 0 means that a user needs a value above 0 to be taken, so with no such user the
// count stays 0 and the name empty.
struct High {
  int count = 0;
  std::string name;
  int other = 0;  // the uploader's downloads, the downloader's uploads
};

// The settings that shape the report, for the page and the JSON.
ReportShape report_shape(const Settings& s) {
  // Setting flags become plain bools here: any nonzero value counts as on.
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

// The label each performer's line begins with: the role and dots, 20 characters.
std::string performer_label(const std::string& role) { return padded(role + " ", 19, '.') + " "; }

void write_title(ReportContext& ctx, const HeaderFigures& fig) {
  // Sent through bulletin_write and not emit_line, so the form feed goes to the bulletin file and
  // stays out of the printed copy; the screen is cleared instead.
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

void write_top_performers(ReportContext& ctx, const HeaderFigures& fig) {
  emit_line_ruled(ctx, " ");
  if (fig.shape.show_quotes) {
    emit_line(ctx, std::string(5, ' ') + "\"Each and every User has their own contribution to make to a BBS,");
    emit_line(ctx, "      which is subject to their outlook on life...\"");
    emit_line_ruled(ctx, std::string(39, ' ') + "(SysOp's Lament, book 2, pg. 227)");
    emit_line(ctx, "      The following Users have been singled out for their outstanding");
    emit_line_ruled(ctx, std::string(13, ' ') + "performances... (depending on your point of view)");
  }
  for (const Performer& p : fig.performers) {
    std::string line = std::string(10, ' ') + performer_label(p.role) + name_field(p.name) + " " + count3(p.count.value);
    // The suffix is chosen by the role's text, so "High Uploader" here must stay the same as in
    // header_figures; any other role with a second count is shown against uploads.
    if (p.other) line += std::string("  (vs.") + count3(p.other->value) + (p.role == "High Uploader" ? " D/L's)" : " U/L's)");
    emit_line(ctx, line);
  }
  emit_rule(ctx);
  emit_line(ctx, " ");
}

void write_droppers(ReportContext& ctx, const HeaderFigures& fig) {
  // A section without the list still ends with one blank line.
  if (!fig.droppers_shown) {
    emit_line(ctx, " ");
    return;
  }
  emit_rule(ctx);
  if (fig.shape.show_quotes) {
    emit_line(ctx, std::string(4, ' ') +
                  "\"Dropping carrier (CXR) is like walking out of a good friend's house");
    emit_line_ruled(ctx, "     without saying goodbye...\" (SysOp's Lament, book 3, pg. 119)");
  }
  emit_line(ctx, std::string(10, ' ') + "The following Users have dropped CXR more than the norm.");
  emit_line_ruled(ctx, std::string(26, ' ') + "* PLEASE USE CAUTION! *");
  // May run zero times: when the admitted users all have counts below 0, the headings and rules
  // stand with no names between them.
  for (const NamedCount& d : fig.droppers) {
    emit_line(ctx, std::string(11, ' ') + name_field(d.name) + " you have DROPPED CXR" + count3(d.count.value) +
                  " times.");
  }
  emit_rule(ctx);
  emit_line(ctx, " ");
}

}  // namespace

HeaderFigures header_figures(const Settings& set, const StatsStore& st) {
  HeaderFigures fig;
  fig.shape = report_shape(set);
  fig.title_line = start_texts::title_line();
  // Two lines are the most there can be: a count of 3 gives the same two as a count of 2.
  if (set.header_line_count != 0) {
    fig.header_lines.push_back(set.header_line_1);
    if (set.header_line_count > 1) fig.header_lines.push_back(set.header_line_2);
  }
  fig.period_start = set.period_start;
  fig.period_end = set.period_end;

  fig.performers_shown = set.show_high_caller || set.show_high_writer || set.show_high_uploader ||
                         set.show_high_downloader || set.show_high_dropper;
  if (!fig.performers_shown) return fig;
  // The dropper list is filled in the same walk over the users, so it stays empty when no
  // performer is shown.
  High caller, writer, uploader, downloader, dropper;
  std::vector<long long> admitted;
  // The comparison is strict, so the first user in roster order keeps a tie: with 7 calls for user
  // 2 and 7 for user 3, user 2 stays. The second count is stored in the same step, so it belongs
  // to the same user as the first.
  auto take = [&](int16_t flag, High& high, int value, long long user, int other = 0) {
    if (flag && value > high.count) high = {value, st.user_names[user], other};
  };
  // The store's user tables are indexed from 1, up to and including user_count.
  for (long long i = 1; i <= st.user_count; ++i) {
    take(set.show_high_caller, caller, st.user_calls[i], i);
    take(set.show_high_writer, writer, st.user_messages[i], i);
    take(set.show_high_uploader, uploader, st.user_uploads[i], i, st.user_downloads[i]);
    take(set.show_high_downloader, downloader, st.user_downloads[i], i, st.user_uploads[i]);
    take(set.show_high_dropper, dropper, st.user_drops[i], i);
    // User numbers are kept instead of names, so that the sort below can look up each count. The
    // threshold itself is enough to be admitted.
    if (set.show_dropper_list && st.user_drops[i] >= set.dropper_threshold) admitted.push_back(i);
  }
  auto performer = [&](const char* role, const High& h, bool with_other) {
    Performer p{role, shown_text(h.name), figure(static_cast<Count>(h.count)), std::nullopt};
    if (with_other) p.other = figure(static_cast<Count>(h.other));
    fig.performers.push_back(p);
  };
  // The caller's line has no test for a count above 0, unlike the four below: if nobody called, it
  // is shown with an empty name and 0.
  if (set.show_high_caller) performer("High Caller", caller, false);
  if (set.show_high_writer && writer.count > 0) performer("High Writer", writer, false);
  if (set.show_high_uploader && uploader.count > 0) performer("High Uploader", uploader, true);
  if (set.show_high_downloader && downloader.count > 0) performer("High Downloader", downloader, true);
  if (set.show_high_dropper && dropper.count > 0) performer("High CXR Dropper", dropper, false);

  fig.droppers_shown = !admitted.empty();
  // Highest count first, equal counts in roster order, counts below 0 left out: the same
  // order as walking the list once for every level from the highest count down to 0.
  std::stable_sort(admitted.begin(), admitted.end(),
                   [&](long long a, long long b) { return st.user_drops[a] > st.user_drops[b]; });
  for (long long user : admitted) {
    // The counts fall from here on, so the first one below 0 ends the list.
    if (st.user_drops[user] < 0) break;
    fig.droppers.push_back(NamedCount{shown_text(st.user_names[user]), figure(st.user_drops[user])});
  }
  return fig;
}

void write_header_section(ReportContext& ctx) {
  HeaderFigures& fig = ctx.output.figures;
  // fig refers to the header's part of the kept figures, so the assignment replaces that part and
  // the page and the JSON later read what the writers below print.
  fig = header_figures(ctx.settings, ctx.store);
  write_title(ctx, fig);
  if (fig.performers_shown) write_top_performers(ctx, fig);
  // Called even when no performers are shown, since it also writes the section's closing line.
  write_droppers(ctx, fig);
}

}  // namespace vortalux
