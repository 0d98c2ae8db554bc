#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/board_files.h"
#include "platform/failure.h"
#include "report/bulletin_file.h"
#include "report/cumulative_file.h"
#include "report/fields.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

// Where the screen's cursor stands after text of n characters written from column col:
// a text that does not fit into the rest of the row starts on the next one, and a longer
// text runs on from row to row.
long long screen_column_after(long long col, size_t n) {
  if (n == 0) return col;
  if (n <= static_cast<size_t>(screen_cols) && col - 1 + static_cast<long long>(n) > screen_cols) col = 1;
  for (size_t k = 0; k < n; ++k) {
    if (col > screen_cols) col = 1;
    ++col;
  }
  return col;
}

enum class Output { bulletin, screen, printer };

// One output of the table rows. Each output keeps its own column, so a name too long
// for the calls column breaks the line on that output alone when they differ.
class RowWriter {
 public:
  RowWriter(ReportContext& ctx, Output out) : ctx_(ctx), out_(out) {}

  void put(std::string_view text) {
    switch (out_) {
      case Output::bulletin:
        bulletin_write(ctx_, text);
        column_ += static_cast<long long>(text.size());
        break;
      case Output::screen:
        ctx_.screen.write(text);
        column_ = screen_column_after(column_, text.size());
        break;
      case Output::printer:
        printer_write(ctx_, text);
        column_ += static_cast<long long>(text.size());
        break;
    }
  }

  // Pads with blanks up to col; an output already past it goes to a new line first.
  void move_to(long long col) {
    if (column_ > col) end_line();
    put(std::string(static_cast<size_t>(col - column_), ' '));
  }

  void end_line() {
    if (out_ == Output::screen) {
      ctx_.screen.line_end();
    } else if (out_ == Output::bulletin) {
      bulletin_write(ctx_, "\r\n");
    } else {
      printer_write(ctx_, "\r\n");
    }
    column_ = 1;
  }

 private:
  ReportContext& ctx_;
  Output out_;
  long long column_ = 1;
};

// Three characters, right-aligned; a wider count keeps its last three digits. A zero in
// any column but the calls shows as "-".
std::string count3(Count v, bool dash_for_zero) {
  std::string f = count_field(v, 3);
  if (dash_for_zero && f == "  0") return "  -";
  return f;
}

void write_row(ReportContext& ctx, Output out, const UserRow& row) {
  RowWriter w(ctx, out);
  w.put(last_chars("      " + plain_number_text(static_cast<double>(row.rank)) + " - ", 6));
  w.put(row.name);
  w.move_to(user_row_counts_column + 1);
  w.put(count3(row.calls.value, false));
  w.move_to(39);
  w.put(count3(row.messages.value, true));
  w.move_to(48);
  w.put(count3(row.uploads.value, true));
  w.move_to(56);
  w.put(count3(row.downloads.value, true));
  w.move_to(67);
  w.put(count3(row.drops.value, true));
  w.end_line();
}

void write_user_row(ReportContext& ctx, const UserRow& row) {
  write_row(ctx, Output::bulletin, row);
  write_row(ctx, Output::screen, row);
  if (ctx.output.printing) write_row(ctx, Output::printer, row);
}

void write_table(ReportContext& ctx, const UserTable& table) {
  const std::string heading = "[ " + table.high_category_label + " selected as high category ]";
  try {
    centred_text(heading);
  } catch (const Failure& f) {
    // The longest label whose heading still centres on the 76 columns.
    size_t most = table.high_category_label.size();
    while (most > 0) {
      --most;
      try {
        centred_text(heading.substr(0, heading.size() - table.high_category_label.size() + most));
        break;
      } catch (const Failure&) {
      }
    }
    fail_because(f.code, "high_category_label is " + std::to_string(table.high_category_label.size()) +
                             " characters; at most " + std::to_string(most) + " fit the user table's heading");
  }
  emit_centred_ruled(ctx, heading);
  emit_line_ruled(ctx, user_table_heading);
  for (const UserRow& row : table.rows) write_user_row(ctx, row);
}

// Adds the file's count of a figure to the period's; a sum outside 16 bits ends the run,
// naming the user, the figure and both counts.
void add_total(Count& count, Count more, const CumulativeFile& file, const std::string& name, const char* figure) {
  int sum = count + more;
  if (sum < -32768 || sum > 32767) {
    fail_because(code::overflow,
                 "record " + std::to_string(file.record_number()) + ": the " + figure + " of " + name + " pass " +
                     (sum > 0 ? "32767" : "-32768") + " (" + std::to_string(more) + " in the file, " +
                     std::to_string(count) + " in the period)",
                 board_files::cumulative_totals);
  }
  count = static_cast<Count>(sum);
}

// The period's totals with \PLUMO\ZAVIVO.DAT merged in, or nothing when the file does not
// exist: only a missing file is forgiven. (The printed copy cannot fail here: it goes to
// the print queue only once the report is complete.)
std::optional<UserTotals> cumulative_totals(ReportContext& ctx, UserTotals period) {
  std::unique_ptr<InputFile> in;
  try {
    in = ctx.fs.open_read(board_files::cumulative_totals);
  } catch (const Failure& f) {
    if (f.code != code::file_not_found) throw;
    return std::nullopt;
  }
  CumulativeFile file(*in);
  return merge_cumulative_totals(std::move(period), ctx.store.user_names, file, ctx.settings.high_category);
}

}  // namespace

UserTotals period_user_totals(const StatsStore& st) {
  UserTotals totals;
  totals.counts.reserve(static_cast<size_t>(st.user_count > 0 ? st.user_count : 0));
  for (long long i = 1; i <= st.user_count; ++i)
    totals.counts.push_back({st.user_calls[i], st.user_messages[i], st.user_uploads[i], st.user_downloads[i],
                             st.user_drops[i]});
  totals.category_maximum = st.category_maximum;
  return totals;
}

UserTotals merge_cumulative_totals(UserTotals totals, const Table<std::string>& names, CumulativeFile& file,
                                   int high_category) {
  static constexpr const char* figures[] = {"calls", "messages", "uploads", "downloads", "carrier drops"};
  std::unordered_map<std::string, size_t> first_user;  // a name's first roster entry
  for (size_t i = 0; i < totals.counts.size(); ++i) first_user.emplace(names[static_cast<long long>(i) + 1], i);
  CumulativeRecord record;
  while (file.next_record(record)) {
    auto it = first_user.find(record.name);
    if (it == first_user.end()) continue;
    std::array<Count, 5>& counts = totals.counts[it->second];
    for (size_t k = 0; k < counts.size(); ++k) add_total(counts[k], record.counts[k], file, record.name, figures[k]);
  }
  for (const auto& counts : totals.counts) {
    Count key = category_key(counts, high_category);
    if (key > totals.category_maximum) totals.category_maximum = key;
  }
  return totals;
}

// The rows in falling key order from category_maximum down to 0, users with equal keys in
// roster order; a negative key is never listed. This is the order of one pass over the
// users for each key value, with the row limit checked after every user examined. As the
// row counter changes only when a row is written, that check can end the table only right
// after a row, or after the very first user examined: a limit of 0 when user 1 does not
// hold the top key gives no rows at all, and when user 1 does, the limit is never met.
//
// The row counter is wider than 16 bits: the roster is not limited to 32767 users, and a
// 16-bit counter would turn negative there, numbering the rows backwards and meeting a
// negative limit. Only the last three digits of a row number are shown anyway.
UserTable user_table(const Settings& set, const Table<std::string>& names, const UserTotals& totals) {
  UserTable table;
  table.high_category_label = set.high_category_label;
  const Count top = totals.category_maximum;
  std::vector<std::pair<Count, size_t>> ranked;
  Count first_key = 0;
  for (size_t i = 0; i < totals.counts.size(); ++i) {
    Count key = category_key(totals.counts[i], set.high_category);
    if (i == 0) first_key = key;
    if (key >= 0 && key <= top) ranked.emplace_back(key, i);
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  const bool limited = set.limit_user_list != 0;
  const long long limit = set.user_list_limit;
  if (limited && limit == 0 && !totals.counts.empty() && first_key != top) return table;
  long long rows = 0;
  for (const auto& [key, user] : ranked) {
    ++rows;
    const auto& c = totals.counts[user];
    table.rows.push_back(UserRow{rows, shown_text(names[static_cast<long long>(user) + 1]), figure(c[0]),
                                 figure(c[1]), figure(c[2]), figure(c[3]), figure(c[4])});
    if (limited && rows == limit) break;
  }
  return table;
}

void write_user_statistics(ReportContext& ctx) {
  const Settings& s = ctx.settings;
  UserTableFigures& fig = ctx.output.figures;
  if (s.limit_user_list) {
    fig.listed_only = s.user_list_limit;
    emit_line(ctx, std::string(10, ' ') + "Your SysOp has elected to list ONLY the high" +
                      number_text(s.user_list_limit) + " Users.");
    emit_line(ctx, " ");
  }
  if (s.show_cumulative_stats) {
    emit_line(ctx, std::string(11, ' ') + "[ Current User Stats -- Cumulative User Stats Follow ]");
    emit_line(ctx, " ");
  }

  // The rows are kept once written only for a page or JSON.
  const bool keep_rows = ctx.output.figures.keep_rows;
  UserTotals period = period_user_totals(ctx.store);
  fig.current = user_table(s, ctx.store.user_names, period);
  write_table(ctx, fig.current);
  if (!keep_rows) fig.current.rows.clear();
  if (s.show_cumulative_stats) {
    if (std::optional<UserTotals> merged = cumulative_totals(ctx, std::move(period))) {
      emit_rule(ctx);
      emit_line(ctx, " ");
      emit_line(ctx, std::string(26, ' ') + "[ Cumulative User Stats ]");
      emit_rule(ctx);
      UserTable& table = fig.cumulative.emplace(user_table(s, ctx.store.user_names, *merged));
      write_table(ctx, table);
      if (!keep_rows) table.rows.clear();
    }
  }

  emit_rule(ctx);
  finish_bulletin(ctx);
}

}  // namespace vortalux
