#include <algorithm>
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
#include "stats/collation.h"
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

void write_user_row(ReportContext& ctx, UserTable& table, long long row_number, long long user) {
  const StatsStore& st = ctx.store;
  UserRow row{row_number,         shown_text(st.user_names[user]),         figure(st.user_calls[user]),
              figure(st.user_messages[user]), figure(st.user_uploads[user]), figure(st.user_downloads[user]),
              figure(st.user_drops[user])};
  write_row(ctx, Output::bulletin, row);
  write_row(ctx, Output::screen, row);
  if (ctx.output.printing) write_row(ctx, Output::printer, row);
  if (ctx.output.figures.keep_rows) table.rows.push_back(std::move(row));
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
void write_ranking(ReportContext& ctx, UserTable& table) {
  StatsStore& st = ctx.store;
  const Count top = st.category_maximum;
  std::vector<std::pair<Count, long long>> ranked;
  Count first_key = 0;
  for (long long i = 1; i <= st.user_count; ++i) {
    Count key = st.ranking_key(i, ctx.settings.high_category);
    if (i == 1) first_key = key;
    if (key >= 0 && key <= top) ranked.emplace_back(key, i);
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });

  const bool limited = ctx.settings.limit_user_list != 0;
  const long long limit = ctx.settings.user_list_limit;
  if (limited && limit == 0 && st.user_count > 0 && first_key != top) return;
  long long rows = 0;
  for (const auto& [key, user] : ranked) {
    ++rows;
    write_user_row(ctx, table, rows, user);
    if (limited && rows == limit) return;
  }
}

void write_table(ReportContext& ctx, UserTable& table) {
  table.high_category_label = ctx.settings.high_category_label;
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
  write_ranking(ctx, table);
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

}  // namespace

bool merge_cumulative_stats(ReportContext& ctx) {
  // Only a missing file is forgiven. (The printed copy cannot fail here: it goes to the
  // print queue only once the report is complete.)
  std::unique_ptr<InputFile> in;
  try {
    in = ctx.fs.open_read(board_files::cumulative_totals);
  } catch (const Failure& f) {
    if (f.code != code::file_not_found) throw;
    return false;
  }

  StatsStore& st = ctx.store;
  std::unordered_map<std::string, long long> first_user;  // a name's first roster entry
  for (long long i = 1; i <= st.user_count; ++i) first_user.emplace(st.user_names[i], i);

  CumulativeFile file(*in);
  CumulativeRecord record;
  while (file.next_record(record)) {
    auto it = first_user.find(record.name);
    if (it == first_user.end()) continue;
    long long i = it->second;
    add_total(st.user_calls[i], record.counts[0], file, record.name, "calls");
    add_total(st.user_messages[i], record.counts[1], file, record.name, "messages");
    add_total(st.user_uploads[i], record.counts[2], file, record.name, "uploads");
    add_total(st.user_downloads[i], record.counts[3], file, record.name, "downloads");
    add_total(st.user_drops[i], record.counts[4], file, record.name, "carrier drops");
  }
  find_category_maximum(ctx.store, ctx.settings.high_category);
  in.reset();

  emit_rule(ctx);
  emit_line(ctx, " ");
  emit_line(ctx, std::string(26, ' ') + "[ Cumulative User Stats ]");
  emit_rule(ctx);
  return true;
}

void write_user_statistics(ReportContext& ctx) {
  const Settings& s = ctx.settings;
  ReportFigures& fig = ctx.output.figures;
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

  write_table(ctx, fig.current);
  if (s.show_cumulative_stats) {
    bool merged = merge_cumulative_stats(ctx);
    if (merged) write_table(ctx, fig.cumulative.emplace());
  }

  emit_rule(ctx);
  finish_bulletin(ctx);
}

}  // namespace vortalux
