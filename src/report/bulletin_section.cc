#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report/fields.h"
#include "report/number_text.h"
#include "core/item_reader.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

constexpr int dots_per_line = 76;
constexpr int highest_group = 5;

// A bulletin number as the event list keeps it, without the blank after one digit.
std::string trimmed(std::string b) {
  while (!b.empty() && b.back() == ' ') b.pop_back();
  return b;
}

char left_char(int group) { return static_cast<char>('0' + 2 * group - 1); }
char right_char(int group) { return static_cast<char>('0' + 2 * group); }

// A bulletin as the event list keeps it and the times it was read.
using Reads = std::pair<std::string, Count>;

// For each number v of the range in rising order, the candidates that read as v, in
// candidate order; texts that read as no number of the range stay out.
std::vector<Reads> column_of(const std::vector<Reads>& candidates, int from, int to) {
  std::vector<Reads> column;
  for (int v = from; v <= to; ++v) {
    for (const Reads& c : candidates) {
      if (round_even(decimal_value(c.first)) == v) column.push_back(c);
    }
  }
  return column;
}

// Group 0 is the list of bulletins 1 to 9; groups 1 to 5 pair two decades side by side.
// A list shows at most row_limit rows.
struct List {
  std::vector<Reads> left, right;
};

List list_of(const std::vector<Reads>& distinct, int group) {
  const bool first_list = group == 0;
  std::vector<Reads> left_candidates, right_candidates;
  for (const Reads& r : distinct) {
    const std::string& b = r.first;
    if (b.empty()) continue;
    if (first_list) {
      if (b[0] >= '0' && b[0] <= '9') left_candidates.push_back(r);
      continue;
    }
    if (b.back() == ' ') continue;
    if (b[0] == left_char(group)) left_candidates.push_back(r);
    if (group < highest_group && b[0] == right_char(group)) right_candidates.push_back(r);
  }
  List list;
  const int left_from = first_list ? 1 : (2 * group - 1) * 10;
  list.left = column_of(left_candidates, left_from, first_list ? 9 : left_from + 9);
  if (!first_list && group < highest_group) list.right = column_of(right_candidates, 2 * group * 10, 2 * group * 10 + 9);
  return list;
}

void write_row(ReportContext& ctx, const ReadershipRow& row, bool first_list) {
  std::string line;
  if (row.left) {
    if (first_list) line = std::string(18, ' ');
    line += "    Bulletin #" + row.left->name + " read" + count_field(row.left->count.value, 4) + " times.";
  }
  if (row.right) {
    line += std::string(row.left ? 8 : 40, ' ');
    line += "Bulletin #" + row.right->name + " read" + count_field(row.right->count.value, 4) + " times";
  }
  emit_line(ctx, line);
}

void write_list(ReportContext& ctx, const ReadershipList& list, bool first_list) {
  for (const ReadershipRow& row : list.rows) write_row(ctx, row, first_list);
  if (list.ruled) emit_rule(ctx);
}

// A dot on the screen for each bulletin read, a line of them at a time.
void show_reads(ReportContext& ctx, long long distinct) {
  Screen& screen = ctx.screen;
  screen.write("Plumo lookin' for liver,");
  screen.line_end();
  for (long long i = 1; i <= distinct; ++i) {
    screen.write(".");
    if (i % dots_per_line == 0) screen.line_end();
  }
  screen.line_end();
  screen_rule_line(ctx);
}

void write_closing_line(ReportContext& ctx, const BulletinFigures& fig) {
  if (!fig.most_read_bulletin) {
    // No bulletin stood in any list (only numbers outside the lists shown were read):
    // there is no bulletin to name, so the line says so instead of naming an empty one.
    emit_centred_ruled(ctx, "=> No bulletin in these lists was read. <=");
  } else {
    emit_centred_ruled(ctx, "=> Bulletin read most was " + fig.most_read_bulletin->name + ", for a total of" +
                                number_text(fig.most_read_bulletin->count.value) + " times. <=");
  }
  emit_line(ctx, " ");
  emit_line_ruled(ctx, " ");
}

void write_quotation(ReportContext& ctx) {
  emit_line(ctx, std::string(6, ' ') + "\"When Users take time to read the Bulletins, which the SysOp has");
  emit_line(ctx, "       invested much labour in creating for their benefit, operating a");
  emit_line(ctx, "       Bulletin Board takes on a whole new meaning...\"");
  emit_line_ruled(ctx, std::string(39, ' ') + "(SysOp's Lament, book 1, pg. 83)");
}

}  // namespace

BulletinFigures bulletin_figures(const Settings& s, const StatsStore& st) {
  BulletinFigures fig;
  fig.bulletins_shown = s.show_bulletin_stats != 0 && st.bulletin_read_count != 0;
  if (!fig.bulletins_shown) return fig;

  // The reads of each distinct bulletin, in the order of its first read.
  std::vector<Reads> distinct;
  std::unordered_map<std::string, size_t> index;
  for (long long r = 1; r <= st.bulletin_read_count; ++r) {
    const std::string& b = st.bulletin_reads[r];
    auto [it, added] = index.emplace(b, distinct.size());
    if (added) {
      distinct.emplace_back(b, Count{1});
    } else {
      add16(distinct[it->second].second);
    }
  }
  fig.distinct_bulletins = static_cast<long long>(distinct.size());

  const Count reads = st.function_counts[fn::bulletins_read];
  const long long row_limit = reads < 10 ? reads : 10;
  // Only groups 0 to 5 exist: a larger count lists every group there is, a negative one
  // none beyond the list of bulletins 1 to 9.
  const int groups = std::clamp<int>(s.bulletin_group_count, 0, highest_group);
  std::string most_read;
  Count most_read_count = 0;
  // Ties keep the entry written first.
  auto consider = [&](const Reads& r) {
    if (r.second > most_read_count) {
      most_read = r.first;
      most_read_count = r.second;
    }
  };
  auto entry = [&](const Reads& r) {
    NamedCount shown{shown_text(r.first), figure(r.second)};
    fig.bulletin_reads.push_back({trimmed(shown.name), shown.count});
    return shown;
  };
  for (int g = 0; g <= groups; ++g) {
    const List list = list_of(distinct, g);
    ReadershipList& shown = fig.lists.emplace_back();
    shown.ruled = !list.left.empty() || !list.right.empty();
    for (long long r = 1; r <= row_limit; ++r) {
      const bool has_left = r <= static_cast<long long>(list.left.size());
      const bool has_right = r <= static_cast<long long>(list.right.size());
      if (!has_left && !has_right) continue;
      ReadershipRow& row = shown.rows.emplace_back();
      if (has_left) row.left = entry(list.left[static_cast<size_t>(r - 1)]);
      if (has_right) row.right = entry(list.right[static_cast<size_t>(r - 1)]);
      if (has_left) consider(list.left[static_cast<size_t>(r - 1)]);
      if (has_right) consider(list.right[static_cast<size_t>(r - 1)]);
    }
  }
  if (!most_read.empty()) {
    std::string b = shown_text(first_chars(most_read, 2));
    if (b.back() == ' ') b.pop_back();
    fig.most_read_bulletin = NamedCount{b, figure(most_read_count)};
  }
  return fig;
}

void write_bulletin_section(ReportContext& ctx) {
  BulletinFigures& fig = ctx.output.figures;
  fig = bulletin_figures(ctx.settings, ctx.store);
  if (!fig.bulletins_shown) return;

  emit_line(ctx, " ");
  emit_line(ctx, " ");
  emit_rule(ctx);
  if (ctx.settings.show_quotes) write_quotation(ctx);
  show_reads(ctx, fig.distinct_bulletins);
  write_list(ctx, fig.lists[0], true);
  // Without the decades the list of bulletins 1 to 9 closes with a rule of its own.
  if (fig.lists.size() == 1) emit_rule(ctx);
  for (size_t g = 1; g < fig.lists.size(); ++g) write_list(ctx, fig.lists[g], false);
  write_closing_line(ctx, fig);
}

}  // namespace vortalux
