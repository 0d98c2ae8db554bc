#include <algorithm>
#include <string>
#include <unordered_map>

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

// The section's working tables, all with the same upper bound, and its running state.
class BulletinReadership {
 public:
  explicit BulletinReadership(ReportContext& ctx) : ctx_(ctx) {
    Count reads = ctx.store.function_counts[fn::bulletins_read];
    list_row_limit_ = reads < 10 ? reads : 10;
    // max_function_count is at least the number of bulletins read, as both come from
    // the same event lines; the larger of the three keeps every table big enough even
    // when a counter has wrapped.
    long long upper = std::max<long long>({ctx.store.max_function_count, ctx.store.bulletin_read_count,
                                           list_row_limit_});
    for (auto* t : {&read_bulletins_, &left_candidates_, &right_candidates_, &left_column_, &right_column_})
      t->create(upper);
    for (auto* t : {&read_counts_, &left_candidate_counts_, &right_candidate_counts_, &left_column_counts_,
                    &right_column_counts_})
      t->create(upper);
  }

  // Counts the reads of each distinct bulletin, with a dot on the screen for each new one.
  void count_reads() {
    Screen& screen = ctx_.screen;
    screen.write("Plumo lookin' for liver,");
    screen.line_end();
    std::unordered_map<std::string, long long> index;
    const StatsStore& st = ctx_.store;
    for (long long r = 1; r <= st.bulletin_read_count; ++r) {
      const std::string& b = st.bulletin_reads[r];
      auto [it, added] = index.emplace(b, distinct_ + 1);
      if (!added) {
        add16(read_counts_[it->second]);
        continue;
      }
      ++distinct_;
      read_bulletins_[distinct_] = b;
      read_counts_[distinct_] = 1;
      screen.write(".");
      if (distinct_ % dots_per_line == 0) screen.line_end();
    }
    screen.line_end();
    screen_rule_line(ctx_);
  }

  // Group 0 is the list of bulletins 1 to 9; groups 1 to 5 pair two decades side by side.
  void make_bulletin_list(int group) {
    const bool first_list = group == 0;
    // A list starts empty: rows beyond these counts are not read.
    left_candidate_count_ = right_candidate_count_ = 0;
    left_column_count_ = right_column_count_ = 0;

    for (long long i = 1; i <= distinct_; ++i) {
      const std::string& b = read_bulletins_[i];
      if (b.empty()) continue;
      if (first_list) {
        if (b[0] >= '0' && b[0] <= '9') add(left_candidates_, left_candidate_counts_, left_candidate_count_, i);
        continue;
      }
      if (b.back() == ' ') continue;
      if (b[0] == left_char(group)) add(left_candidates_, left_candidate_counts_, left_candidate_count_, i);
      if (group < highest_group && b[0] == right_char(group))
        add(right_candidates_, right_candidate_counts_, right_candidate_count_, i);
    }

    int left_from = first_list ? 1 : (2 * group - 1) * 10;
    int left_to = first_list ? 9 : left_from + 9;
    fill_column(left_candidates_, left_candidate_counts_, left_candidate_count_, left_from, left_to, left_column_,
                left_column_counts_, left_column_count_);
    if (!first_list && group < highest_group) {
      fill_column(right_candidates_, right_candidate_counts_, right_candidate_count_, 2 * group * 10,
                  2 * group * 10 + 9, right_column_, right_column_counts_, right_column_count_);
    }

    for (long long r = 1; r <= list_row_limit_; ++r) write_row(r, first_list);
    if (left_column_count_ > 0 || right_column_count_ > 0) emit_rule(ctx_);
  }

  void write_closing_line() {
    if (most_read_bulletin_.empty()) {
      // No bulletin stood in any list (only numbers outside the lists shown were read):
      // there is no bulletin to name, so the line says so instead of naming an empty one.
      emit_centred_ruled(ctx_, "=> No bulletin in these lists was read. <=");
    } else {
      std::string b = shown_text(first_chars(most_read_bulletin_, 2));
      if (b.back() == ' ') b.pop_back();
      ctx_.output.figures.most_read_bulletin = NamedCount{b, figure(most_read_count_)};
      emit_centred_ruled(ctx_, "=> Bulletin read most was " + b + ", for a total of" +
                                   number_text(most_read_count_) + " times. <=");
    }
    emit_line(ctx_, " ");
    emit_line_ruled(ctx_, " ");
  }

 private:
  // A bulletin number as the event list keeps it, without the blank after one digit.
  static std::string trimmed(std::string b) {
    while (!b.empty() && b.back() == ' ') b.pop_back();
    return b;
  }

  static char left_char(int group) { return static_cast<char>('0' + 2 * group - 1); }
  static char right_char(int group) { return static_cast<char>('0' + 2 * group); }

  void add(Table<std::string>& names, Table<Count>& counts, long long& n, long long from) {
    ++n;
    names[n] = read_bulletins_[from];
    counts[n] = read_counts_[from];
  }

  // For each number v of the range in rising order, the candidates that read as v, in
  // candidate order; texts that read as no number of the range stay out.
  void fill_column(Table<std::string>& names, Table<Count>& counts, long long candidates, int from, int to,
                   Table<std::string>& column, Table<Count>& column_counts, long long& filled) {
    for (int v = from; v <= to; ++v) {
      for (long long i = 1; i <= candidates; ++i) {
        if (round_even(decimal_value(names[i])) != v) continue;
        ++filled;
        column[filled] = names[i];
        column_counts[filled] = counts[i];
      }
    }
  }

  void write_row(long long r, bool first_list) {
    bool has_left = r <= left_column_count_;
    bool has_right = r <= right_column_count_;
    if (!has_left && !has_right) return;
    std::string line;
    auto& reads = ctx_.output.figures.bulletin_reads;
    if (has_left) {
      std::string number = shown_text(left_column_[r]);
      reads.push_back({trimmed(number), figure(left_column_counts_[r])});
      if (first_list) line = std::string(18, ' ');
      line += "    Bulletin #" + number + " read" + count_field(reads.back().count.value, 4) + " times.";
    }
    if (has_right) {
      std::string number = shown_text(right_column_[r]);
      reads.push_back({trimmed(number), figure(right_column_counts_[r])});
      line += std::string(has_left ? 8 : 40, ' ');
      line += "Bulletin #" + number + " read" + count_field(reads.back().count.value, 4) + " times";
    }
    emit_line(ctx_, line);
    if (has_left) consider(left_column_[r], left_column_counts_[r]);
    if (has_right) consider(right_column_[r], right_column_counts_[r]);
  }

  // Ties keep the entry written first.
  void consider(const std::string& bulletin, Count count) {
    if (count > most_read_count_) {
      most_read_bulletin_ = bulletin;
      most_read_count_ = count;
    }
  }

  ReportContext& ctx_;
  Table<std::string> read_bulletins_, left_candidates_, right_candidates_, left_column_, right_column_;
  Table<Count> read_counts_, left_candidate_counts_, right_candidate_counts_, left_column_counts_,
      right_column_counts_;
  long long distinct_ = 0;
  long long left_candidate_count_ = 0, right_candidate_count_ = 0;
  long long left_column_count_ = 0, right_column_count_ = 0;
  long long list_row_limit_ = 0;
  std::string most_read_bulletin_;
  Count most_read_count_ = 0;
};

void write_quotation(ReportContext& ctx) {
  emit_line(ctx, std::string(6, ' ') + "\"When Users take time to read the Bulletins, which the SysOp has");
  emit_line(ctx, "       invested much labour in creating for their benefit, operating a");
  emit_line(ctx, "       Bulletin Board takes on a whole new meaning...\"");
  emit_line_ruled(ctx, std::string(39, ' ') + "(SysOp's Lament, book 1, pg. 83)");
}

}  // namespace

void write_bulletin_section(ReportContext& ctx) {
  const Settings& s = ctx.settings;
  if (!s.show_bulletin_stats || ctx.store.bulletin_read_count == 0) return;
  ctx.output.figures.bulletins_shown = true;

  emit_line(ctx, " ");
  emit_line(ctx, " ");
  emit_rule(ctx);
  if (s.show_quotes) write_quotation(ctx);

  BulletinReadership section(ctx);
  section.count_reads();
  // Only groups 0 to 5 exist: a larger count lists every group there is, a negative one
  // none beyond the list of bulletins 1 to 9 (with its closing rule, as for 0).
  int groups = std::clamp<int>(s.bulletin_group_count, 0, highest_group);
  section.make_bulletin_list(0);
  if (groups == 0) {
    emit_rule(ctx);
  } else {
    for (int g = 1; g <= groups; ++g) section.make_bulletin_list(g);
  }
  section.write_closing_line();
}

}  // namespace vortalux
