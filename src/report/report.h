// The bulletin's sections in the order the bulletin holds them. Each works out its figures
// in a figure step that reads the settings and the store as const, keeps them in the
// report's figures and writes its lines from them through the report's context.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "report/report_context.h"

namespace vortalux {

class CumulativeFile;

void write_header_section(ReportContext& ctx);
void write_system_statistics(ReportContext& ctx);
void draw_functions_chart(ReportContext& ctx);
void write_averages_section(ReportContext& ctx);
void write_popular_files_section(ReportContext& ctx);
void write_bulletin_section(ReportContext& ctx);
void write_user_profile(ReportContext& ctx);
// The user table and the cumulative table, then the closing rule; the bulletin is then
// complete and put in place of the old one.
void write_user_statistics(ReportContext& ctx);

// The figure steps.
HeaderFigures header_figures(const Settings& set, const StatsStore& st);
Worked<SystemFigures> system_figures(const Settings& set, const StatsStore& st);
Worked<FunctionsFigures> functions_figures(const StatsStore& st);
Worked<AveragesFigures> averages_figures(const StatsStore& st);
// all_time_lines: the lines of \PLUMO\HF.DAT as far as they could be read.
Worked<PopularFilesFigures> popular_files_figures(const Settings& set, const StatsStore& st,
                                                  Worked<std::vector<std::string>> all_time_lines);
BulletinFigures bulletin_figures(const Settings& set, const StatsStore& st);
Worked<AverageUserFigures> average_user_figures(const StatsStore& st);

// The five counts each roster user has in a user table (calls, messages, uploads,
// downloads, drops; entry i - 1 for user i) and the table's largest ranking key.
struct UserTotals {
  std::vector<std::array<Count, 5>> counts;
  Count category_maximum = 0;
};
// The period's counts, as the collation left them.
UserTotals period_user_totals(const StatsStore& st);
// The period's counts with the totals of each record of the cumulative file added to
// those of the first roster user of its name, and the category maximum raised to the
// merged counts' largest key. A sum outside 16 bits fails with 6, naming the record.
UserTotals merge_cumulative_totals(UserTotals totals, const Table<std::string>& names, CumulativeFile& file,
                                   int high_category);
// The rows of a user table in rank order, as far as the list's limit lets them run.
UserTable user_table(const Settings& set, const Table<std::string>& names, const UserTotals& totals);

}  // namespace vortalux
