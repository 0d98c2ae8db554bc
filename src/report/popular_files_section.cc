#include <string>
#include <string_view>

#include "platform/text_reader.h"
#include "report/fields.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

constexpr const char* popular_files_path = "\\PLUMO\\HF.DAT";
constexpr long long most_other_files = 9;  // entries 2 to 10 of the period's ranking

// The all-time list, copied line by line as the file database phase wrote it (its
// names already shown as the bulletin shows them).
void copy_all_time_list(ReportContext& ctx) {
  auto in = ctx.fs.open_read(popular_files_path);
  TextReader reader(*in);
  std::string_view line;
  while (reader.next_line(line)) emit_line(ctx, line);
}

void write_period_files(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  emit_line(ctx, "   MOST popular file: " + shown_text(st.top_download_names[1]) + " - which has been downloaded" +
                     number_text(st.top_download_counts[1]) + " times");
  if (st.download_file_count == 1) return;

  emit_line(ctx, " ");
  emit_text(ctx, "     Other popular files: ");
  long long last = st.download_file_count < 1 + most_other_files ? st.download_file_count
                                                                 : 1 + most_other_files;
  for (long long k = 2; k <= last; ++k) {
    std::string entry = first_chars(shown_text(st.top_download_names[k]) + " ---------------", 18) +
                        " downloaded" + count_field(st.top_download_counts[k], 4) + " times";
    // The first entry completes the label's line; the others stand under it.
    emit_line(ctx, k == 2 ? entry : std::string(26, ' ') + entry);
  }
}

std::string ratio_text(Count up, Count down) {
  Count a = up >= down ? up : down;
  Count b = up >= down ? down : up;
  std::string line = up >= down ? "UpLoad/DownLoad" : "DownLoad/UpLoad";
  line += " Ratio for reporting period was: ";
  if (b == 0) return line + number_text(a) + " to 0.";
  return line + number_text(store16(static_cast<double>(a) / b)) + " to 1.";
}

}  // namespace

void write_popular_files_section(ReportContext& ctx) {
  StatsStore& st = ctx.store;
  if (!ctx.settings.show_popular_files || st.download_file_count == 0) return;

  screen_rule_line(ctx);
  copy_all_time_list(ctx);
  emit_rule(ctx);
  screen_rule_line(ctx);
  write_period_files(ctx);
  emit_rule(ctx);

  emit_centred_ruled(ctx, ratio_text(st.function_counts[fn::uploads], st.function_counts[fn::downloads]));

  for (long long k = 1; k <= st.top_download_names.upper(); ++k) st.top_download_names[k].clear();
  for (long long k = 1; k <= st.top_download_counts.upper(); ++k) st.top_download_counts[k] = 0;
}

}  // namespace vortalux
