#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/board_files.h"
#include "platform/text_reader.h"
#include "report/fields.h"
#include "report/number_text.h"
#include "report/output.h"
#include "report/report.h"
#include "core/int16.h"
#include "core/shown_text.h"

namespace vortalux {

namespace {

constexpr long long most_other_files = 9;  // entries 2 to 10 of the period's ranking

// The name and count of a rank line of the all-time list ("NAME ----- downloaded  12
// times"), or nothing for the list's other lines.
std::optional<NamedCount> rank_line_figures(std::string_view line) {
  constexpr std::string_view mark = " downloaded ";
  constexpr size_t name_column = 19, name_width = 18;
  if (line.size() < name_column + name_width + mark.size() + 3 ||
      line.substr(name_column + name_width, mark.size()) != mark) {
    return std::nullopt;
  }
  std::string name(line.substr(name_column, name_width));
  // The name is followed by a blank and dashes up to its field's width.
  size_t end = name.find(' ');
  if (end != std::string::npos) name.resize(end);
  std::string_view digits = line.substr(name_column + name_width + mark.size(), 3);
  int count = 0;
  bool any = false;
  for (char c : digits) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + (c - '0');
    any = true;
  }
  if (!any) return std::nullopt;
  return NamedCount{name, figure(static_cast<Count>(count))};
}

// The lines of a text file as far as they could be read.
Worked<std::vector<std::string>> read_lines(FileSystem& fs, const std::string& path) {
  return work_out<std::vector<std::string>>([&](std::vector<std::string>& lines) {
    auto in = fs.open_read(path);
    TextReader reader(*in);
    std::string_view line;
    while (reader.next_line(line)) lines.emplace_back(line);
  });
}

void write_period_files(ReportContext& ctx, const PopularFilesFigures& fig) {
  const auto& files = fig.period_files;
  emit_line(ctx, "   MOST popular file: " + files[0].name + " - which has been downloaded" +
                     number_text(files[0].count.value) + " times");
  if (files.size() == 1) return;

  emit_line(ctx, " ");
  emit_text(ctx, "     Other popular files: ");
  for (size_t k = 1; k < files.size(); ++k) {
    const NamedCount& f = files[k];
    std::string entry = first_chars(f.name + " ---------------", 18) + " downloaded" +
                        count_field(f.count.value, 4) + " times";
    // The first entry completes the label's line; the others stand under it.
    emit_line(ctx, k == 1 ? entry : std::string(26, ' ') + entry);
  }
}

RatioFigure ratio_figure(Count up, Count down) {
  Count a = up >= down ? up : down;
  Count b = up >= down ? down : up;
  if (b == 0) return {up >= down, a, 0};
  return {up >= down, store16(static_cast<double>(a) / b), 1};
}

std::string ratio_text(const RatioFigure& r) {
  std::string line = r.uploads_first ? "UpLoad/DownLoad" : "DownLoad/UpLoad";
  line += " Ratio for reporting period was: ";
  return line + number_text(r.first) + (r.second == 0 ? " to 0." : " to 1.");
}

}  // namespace

Worked<PopularFilesFigures> popular_files_figures(const Settings& set, const StatsStore& st,
                                                  Worked<std::vector<std::string>> all_time_lines) {
  return work_out<PopularFilesFigures>([&](PopularFilesFigures& fig) {
    fig.popular_files_shown = set.show_popular_files != 0 && st.download_file_count != 0;
    if (!fig.popular_files_shown) return;
    // The all-time list as the file database phase wrote it (its names already shown as
    // the bulletin shows them); its rank lines are read back for the figures.
    fig.all_time_lines = std::move(all_time_lines.figures);
    for (const std::string& line : fig.all_time_lines)
      if (auto rank = rank_line_figures(line)) fig.all_time_files.push_back(*rank);
    if (all_time_lines.failure) std::rethrow_exception(all_time_lines.failure);

    long long last = st.download_file_count < 1 + most_other_files ? st.download_file_count : 1 + most_other_files;
    for (long long k = 1; k <= last; ++k)
      fig.period_files.push_back({shown_text(st.top_download_names[k]), figure(st.top_download_counts[k])});
    fig.ratio = ratio_figure(st.function_counts[fn::uploads], st.function_counts[fn::downloads]);
    fig.ratio_text = ratio_text(fig.ratio);
    fig.ratio_found = true;
  });
}

void write_popular_files_section(ReportContext& ctx) {
  const bool shown = ctx.settings.show_popular_files != 0 && ctx.store.download_file_count != 0;
  // The list is read only when it is shown.
  Worked<std::vector<std::string>> lines;
  if (shown) lines = read_lines(ctx.fs, board_files::popular_files);
  Worked<PopularFilesFigures> worked = popular_files_figures(ctx.settings, ctx.store, std::move(lines));
  PopularFilesFigures& fig = ctx.output.figures;
  fig = std::move(worked.figures);
  if (!fig.popular_files_shown) return;

  screen_rule_line(ctx);
  for (const std::string& line : fig.all_time_lines) emit_line(ctx, line);
  worked.need(!fig.period_files.empty());
  emit_rule(ctx);
  screen_rule_line(ctx);
  write_period_files(ctx, fig);
  emit_rule(ctx);
  worked.need(fig.ratio_found);
  emit_centred_ruled(ctx, fig.ratio_text);
}

}  // namespace vortalux
