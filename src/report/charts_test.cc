/*
 * Draws the charts into a test bulletin and compares the written lines with expected ones, byte
 * for byte. ChartRun fills a store and runs a chart from its counts to its output; the row helpers
 * spell out the cell texts again, so a changed width or block character in the charts shows up as
 * a difference. The cases sit at the points where rounding, the row step or the small-value rules
 * change the picture. Further tests cover the label flag that passes from chart to chart and the
 * failures that end a run.
 */
#include "report/charts.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "report/report.h"
#include "report/test_bulletin.h"

namespace vortalux {
namespace {

// Expected rows: a label and one letter per drawn column, '#' full, 'h' half, '.' blank.
using Row = std::pair<std::string, std::string>;

// Any letter other than '#' and 'h' gives a blank cell. A pattern of the wrong length throws, so
// that a slip in a table is not mistaken for a fault of the chart.
std::string cells(const std::string& pattern, size_t columns, const char* blank, const char* full,
                  const char* half) {
  if (pattern.size() != columns) throw std::logic_error("pattern of " + pattern + " is not " + std::to_string(columns));
  std::string s;
  for (char c : pattern) s += c == '#' ? full : c == 'h' ? half : blank;
  return s;
}

std::vector<std::string> hourly_rows(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  // The blank at the end is the one draw_rows writes to finish its row.
  for (const auto& [label, p] : rows) out.push_back(label + cells(p, 24, "   ", " \xDB ", " \xDC ") + " ");
  return out;
}

std::vector<std::string> weekday_rows(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& [label, p] : rows) {
    out.push_back(label + cells(p, 7, "          ", "   \xDB\xDB\xDB    ", "   \xDC\xDC\xDC    ") + " ");
  }
  return out;
}

// The six drawn columns: bulletins, messages, downloads, uploads, programs, calls.
std::vector<std::string> functions_rows(const std::vector<Row>& rows) {
  // The labels in these tables are six characters wide, one more than in the other charts, because
  // of wide_labels.
  std::vector<std::string> out;
  for (const auto& [label, p] : rows) {
    out.push_back(label +
                  cells(p, 6, "           ", "  \xDB\xDB\xDB\xDB\xDB\xDB   ", "  \xDC\xDC\xDC\xDC\xDC\xDC   ") +
                  " ");
  }
  return out;
}

// Fourteen letters: upload and download of each protocol pair.
std::vector<std::string> transfer_rows(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& [label, p] : rows) {
    // Checked here because this helper does not go through cells, which makes the same check for
    // the other charts.
    if (p.size() != 14) throw std::logic_error("transfer pattern " + p);
    std::string s = label;
    for (size_t i = 0; i < p.size(); ++i) {
      // Letter i stands for transfer_counts entry i + 1, so even positions are uploads, four
      // characters wide, and odd ones downloads, six wide.
      if (i % 2 == 0) {
        s += p[i] == '#' ? " \xDB\xDB " : p[i] == 'h' ? " \xDC\xDC " : "    ";
      } else {
        // An 'h' here comes out blank as well, since download columns have no small cell.
        s += p[i] == '#' ? "\xB1\xB1    " : "      ";
      }
    }
    out.push_back(s + " ");
  }
  return out;
}

// Keeps the order of the parts, so a call reads like the chart from top to bottom.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Starts with the arrays the charts read, indexed from 1, and leaves the counts to the cases. A
// case sets just the entries it is about and relies on the others being 0. The lines and the label
// flag add up over several charts drawn with one ChartRun.
struct ChartRun : TestBulletin {
  ChartRun() {
    StatsStore& st = parts.store;
    st.hour_labels.create(24);
    // Slot 1 is hour "00" and slot 24 is "23"; two digits are needed for the label row to line up.
    for (int h = 1; h <= 24; ++h) st.hour_labels[h] = std::string(1, char('0' + (h - 1) / 10)) + char('0' + (h - 1) % 10);
    st.calls_by_hour.create(24);
    st.calls_by_weekday.create(7);
    st.function_counts.create(fn::count);
    st.transfer_counts.create(14);
    // The 31 that the expected titles contain.
    st.day_count = 31;
  }
  // The total is given apart from the slots and need not be their sum, which lets a case ask for a
  // base of 0 or a share far above 100.
  void hours(int calls, const std::map<int, int>& by_slot) {
    parts.store.function_counts[fn::calls] = static_cast<Count>(calls);
    for (const auto& [slot, n] : by_slot) parts.store.calls_by_hour[slot] = static_cast<Count>(n);
  }
  void days(int total, const std::map<int, int>& by_day) {
    parts.store.total_calls = static_cast<Count>(total);
    for (const auto& [day, n] : by_day) parts.store.calls_by_weekday[day] = static_cast<Count>(n);
  }
  // Each chart drawn from the bars its figure step works out of the store.
  void hourly() { draw_hourly_chart(ctx, hourly_bars(parts.store)); }
  void weekday() {
    // work_out runs here, before anything is drawn, and a failure in it is kept in the result
    // until the chart asks for the bars.
    draw_weekday_chart(ctx, parts.store.day_count,
                       work_out<std::vector<ChartBar>>([&](auto& bars) { bars = weekday_bars(parts.store); }));
  }
  void transfer() {
    const auto& fc = parts.store.function_counts;
    // The blank flags come from the direction totals, not from the protocol counts, so a case can
    // have counts in a direction whose total is 0.
    draw_transfer_chart(ctx, transfer_bars(parts.store), fc[fn::uploads] == 0, fc[fn::downloads] == 0);
  }
  // Needs seven values, in counter order with carrier drops second. It also overwrites the calls
  // counter that hours() sets.
  void functions(const std::vector<int>& first_seven) {
    for (int i = fn::bulletins_read; i <= fn::calls; ++i) {
      parts.store.function_counts[i] = static_cast<Count>(first_seven[i - 1]);
    }
  }
};

const std::string hour_label_row =
    "Hr:  00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23  ";

// The pairs 12 and 13, and 37 and 38, lie on both sides of a change of step. 62 gives 2.48 and so
// still step 3, and 100 gives step 5. Between them the bottom row comes out as 1, 2 and 3.
TEST(Charts, RowValues) {
  struct Case {
    int m;
    std::vector<int> rows;
  } cases[] = {
      {0, {1}},
      {1, {2, 1}},
      {12, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},  // 0.48: step 1
      {13, {14, 12, 10, 8, 6, 4, 2}},                     // 0.52: step 2
      {37, {38, 36, 34, 32, 30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2}},
      {38, {39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 3}},  // 1.52: step 3
      {62, {63, 60, 57, 54, 51, 48, 45, 42, 39, 36, 33, 30, 27, 24, 21, 18, 15, 12, 9, 6, 3}},
      {100, {101, 96, 91, 86, 81, 76, 71, 66, 61, 56, 51, 46, 41, 36, 31, 26, 21, 16, 11, 6, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(chart_row_values(c.m), c.rows) << c.m;
}

TEST(Charts, HourlyRowsAndCells) {
  // The third letter is slot 3, the hour labelled 02.
  const std::string p3 = "..#.....................";
  const std::string b24 = "........................";
  // With step 1 a share of 1 is a full cell in row 1, as slot 4 shows with 2 calls of 200. With
  // step 3 the second small-value rule applies: 1 call of 150 is 0.67, rounds to 1 and gets a half
  // block in row 2.
  struct Case {
    const char* what;
    int calls;
    std::map<int, int> slots;
    std::vector<Row> rows;
  } cases[] = {
      {"all calls in one hour: M 100, step 5, label 01 on top, no small cells",
       150,
       {{3, 150}},
       {{"01% :", b24}, {"    :", p3}, {"91% :", p3}, {"    :", p3}, {"81% :", p3}, {"    :", p3},
        {"71% :", p3}, {"    :", p3}, {"61% :", p3}, {"    :", p3}, {"51% :", p3}, {"    :", p3},
        {"41% :", p3}, {"    :", p3}, {"31% :", p3}, {"    :", p3}, {"21% :", p3}, {"    :", p3},
        {"11% :", p3}, {"    :", p3}, {" 1% :", p3}}},
      {"M 40, step 3, bottom row 2: 1 call of 150 is a half block there, a share of 2 is full",
       150,
       {{1, 60}, {2, 1}, {3, 3}, {10, 45}, {20, 41}},
       {{"41% :", b24},
        {"    :", "#......................."},
        {"35% :", "#......................."},
        {"    :", "#......................."},
        {"29% :", "#........#.............."},
        {"    :", "#........#.........#...."},
        {"23% :", "#........#.........#...."},
        {"    :", "#........#.........#...."},
        {"17% :", "#........#.........#...."},
        {"    :", "#........#.........#...."},
        {"11% :", "#........#.........#...."},
        {"    :", "#........#.........#...."},
        {" 5% :", "#........#.........#...."},
        {"    :", "#h#......#.........#...."}}},
      {"M 12, step 1: 12.5 rounds to 12, 0.5 to 0 (a half block in row 1), 1.5 to 2",
       200,
       {{1, 25}, {2, 1}, {3, 3}, {4, 2}, {6, 24}, {7, 24}, {8, 24}, {9, 24}, {10, 24}, {11, 24}, {13, 25}},
       {{"13% :", b24},
        {"    :", "#....######.#..........."},
        {"11% :", "#....######.#..........."},
        {"    :", "#....######.#..........."},
        {" 9% :", "#....######.#..........."},
        {"    :", "#....######.#..........."},
        {" 7% :", "#....######.#..........."},
        {"    :", "#....######.#..........."},
        {" 5% :", "#....######.#..........."},
        {"    :", "#....######.#..........."},
        {" 3% :", "#....######.#..........."},
        {"    :", "#.#..######.#..........."},
        {" 1% :", "#h##.######.#..........."}}},
  };
  for (const auto& c : cases) {
    ChartRun t;
    t.hours(c.calls, c.slots);
    t.hourly();
    // The rows are followed by a rule, the hour labels and another rule; this chart writes no
    // title of its own.
    auto expected = joined({hourly_rows(c.rows), {test_rule, hour_label_row, test_rule}});
    EXPECT_EQ(t.lines(), expected) << c.what;
    // 5 for the label, 24 cells of 3 and the closing blank make 78.
    EXPECT_EQ(t.lines()[0].size(), 78u) << c.what;
    // The flag starts at 0 and flips once a row, so it ends as the row count modulo 2: 21 rows
    // leave 1, 14 leave 0 and 13 leave 1.
    EXPECT_EQ(t.ctx.output.chart_label_flag, static_cast<int>(c.rows.size() % 2)) << c.what;
  }
}

// Five lines come before the first row: two blank lines, a rule, the centred title and a rule. The
// tests below count on that number when they pick a row by index.
std::vector<std::string> weekday_frame(const std::vector<Row>& rows) {
  return joined({{" ", " ", test_rule, std::string(10, ' ') + "Daily call percentages over the 31 day reporting period.",
                  test_rule},
                 weekday_rows(rows),
                 {test_rule, "        Sun       Mon       Tue       Wed       Thu       Fri       Sat", test_rule}});
}

TEST(Charts, WeekdayRowsAndCells) {
  // In the first case 1 of 8 is 12.5 and rounds to 12, so Monday begins in row 12. In the second,
  // Wednesday's 1 of 1000 has share 0 and the rows end at 2; the hourly chart would show a half
  // block there, but the week-day chart does not use that rule.
  struct Case {
    const char* what;
    int total;
    std::map<int, int> days;
    std::vector<Row> rows;
  } cases[] = {
      {"37.5 rounds to 38: M 38, step 3",
       8,
       {{1, 3}, {2, 1}, {3, 2}, {4, 2}},
       {{"39% :", "......."}, {"    :", "#......"}, {"33% :", "#......"}, {"    :", "#......"},
        {"27% :", "#......"}, {"    :", "#.##..."}, {"21% :", "#.##..."}, {"    :", "#.##..."},
        {"15% :", "#.##..."}, {"    :", "####..."}, {" 9% :", "####..."}, {"    :", "####..."},
        {" 3% :", "####..."}}},
      {"M 37, step 2, bottom row 2: a count with share 0 shows nothing",
       1000,
       {{1, 370}, {2, 370}, {3, 259}, {4, 1}},
       {{"38% :", "......."}, {"    :", "##....."}, {"34% :", "##....."}, {"    :", "##....."},
        {"30% :", "##....."}, {"    :", "##....."}, {"26% :", "###...."}, {"    :", "###...."},
        {"22% :", "###...."}, {"    :", "###...."}, {"18% :", "###...."}, {"    :", "###...."},
        {"14% :", "###...."}, {"    :", "###...."}, {"10% :", "###...."}, {"    :", "###...."},
        {" 6% :", "###...."}, {"    :", "###...."}, {" 2% :", "###...."}}},
      {"M 12: the top row has no full cell, a share of 0 gets the half block in row 1",
       1000,
       {{1, 120}, {2, 3}},
       {{"13% :", "......."}, {"    :", "#......"}, {"11% :", "#......"}, {"    :", "#......"},
        {" 9% :", "#......"}, {"    :", "#......"}, {" 7% :", "#......"}, {"    :", "#......"},
        {" 5% :", "#......"}, {"    :", "#......"}, {" 3% :", "#......"}, {"    :", "#......"},
        {" 1% :", "#h....."}}},
  };
  for (const auto& c : cases) {
    ChartRun t;
    t.days(c.total, c.days);
    t.weekday();
    EXPECT_EQ(t.lines(), weekday_frame(c.rows)) << c.what;
    EXPECT_EQ(t.lines()[5].size(), 76u) << c.what;
  }
}

// Has five lines before the rows, like the week-day frame, but ends with two label lines and
// another pair of blank lines.
std::vector<std::string> functions_frame(const std::vector<Row>& rows) {
  return joined({{" ", " ", test_rule,
                  std::string(8, ' ') + "System functions compared over the 31 day reporting period.", test_rule},
                 functions_rows(rows),
                 {test_rule, "      Bulletins   Messages   Downloads   Uploads    Online     Total",
                  std::string(8, ' ') + "Read      Written" + std::string(28, ' ') + "Prgs      Calls", test_rule,
                  " ", " ", test_rule}});
}

TEST(Charts, FunctionsRowsAndCells) {
  // The counts of the first case add up to 100 and those of the other two to 1000, so the shares
  // can be read off them. Carrier drops are the second count and have no letter in the patterns.
  // In the second case 145 gives 14.5, which rounds to 14 for the scale, while 14.55 rounds to 15
  // for the cell and reaches row 15.
  struct Case {
    const char* what;
    std::vector<int> counts;  // function counters 1 to 7
    std::vector<Row> rows;
  } cases[] = {
      {"M 62, step 3: no row of value 1 or 2, carrier drops not drawn",
       {10, 5, 20, 0, 1, 2, 62},
       {{"63% : ", "......"}, {"    : ", ".....#"}, {"57% : ", ".....#"}, {"    : ", ".....#"},
        {"51% : ", ".....#"}, {"    : ", ".....#"}, {"45% : ", ".....#"}, {"    : ", ".....#"},
        {"39% : ", ".....#"}, {"    : ", ".....#"}, {"33% : ", ".....#"}, {"    : ", ".....#"},
        {"27% : ", ".....#"}, {"    : ", ".....#"}, {"21% : ", ".....#"}, {"    : ", ".#...#"},
        {"15% : ", ".#...#"}, {"    : ", ".#...#"}, {" 9% : ", "##...#"}, {"    : ", "##...#"},
        {" 3% : ", "##...#"}}},
      {"14.5 sets the scale at 14 but the cell at 15: the top row is reached",
       {145, 145, 130, 145, 145, 145, 145},
       {{"15% : ", "#.####"}, {"    : ", "######"}, {"11% : ", "######"}, {"    : ", "######"},
        {" 7% : ", "######"}, {"    : ", "######"}, {" 3% : ", "######"}, {"    : ", "######"}}},
      {"a few downloads under 0.5%: the half block in row 1",
       {170, 160, 160, 4, 160, 166, 180},
       {{"19% : ", "......"}, {"    : ", "#...##"}, {"15% : ", "##.###"}, {"    : ", "##.###"},
        {"11% : ", "##.###"}, {"    : ", "##.###"}, {" 7% : ", "##.###"}, {"    : ", "##.###"},
        {" 3% : ", "##.###"}, {"    : ", "##h###"}}},
  };
  for (const auto& c : cases) {
    ChartRun t;
    t.functions(c.counts);
    draw_functions_chart(t.ctx);
    EXPECT_EQ(t.lines(), functions_frame(c.rows)) << c.what;
    // 6 for the wider label, 6 cells of 11 and the closing blank; the carrier drops column adds
    // nothing.
    EXPECT_EQ(t.lines()[5].size(), 73u) << c.what;
  }
}

TEST(Charts, TransferRowsAndCells) {
  // In the last case entry 1 holds 5 uploads while the upload total is 0. Without the blank flag
  // its share of 0 would put a half block in row 1, which the chart does have. In the first case
  // entry 4 has a count and share 0 as well, but a download shows nothing for it.
  struct Case {
    const char* what;
    int uploads, downloads;
    std::map<int, int> counts;  // transfer_counts entries
    std::vector<Row> rows;
  } cases[] = {
      {"M 0: one row, half blocks for uploads only",
       1000,
       1000,
       {{1, 1}, {7, 4}, {4, 3}},
       {{" 1% :", "h.....h......."}}},
      {"12.46 plus 0.05 rounds to 13, the scale, in steps of 2; no downloads: download cells stay blank",
       5000,
       0,
       {{1, 623}, {3, 600}, {2, 5}},
       {{"14% :", ".............."}, {"    :", "#.#..........."}, {"10% :", "#.#..........."},
        {"    :", "#.#..........."}, {" 6% :", "#.#..........."}, {"    :", "#.#..........."},
        {" 2% :", "#.#..........."}}},
      {"no uploads: upload cells stay blank, downloads shaded",
       0,
       10,
       {{1, 5}, {2, 1}, {4, 1}},
       {{"11% :", ".............."}, {"    :", ".#.#.........."}, {" 9% :", ".#.#.........."},
        {"    :", ".#.#.........."}, {" 7% :", ".#.#.........."}, {"    :", ".#.#.........."},
        {" 5% :", ".#.#.........."}, {"    :", ".#.#.........."}, {" 3% :", ".#.#.........."},
        {"    :", ".#.#.........."}, {" 1% :", ".#.#.........."}}},
  };
  for (const auto& c : cases) {
    ChartRun t;
    t.parts.store.function_counts[fn::uploads] = static_cast<Count>(c.uploads);
    t.parts.store.function_counts[fn::downloads] = static_cast<Count>(c.downloads);
    for (const auto& [k, n] : c.counts) t.parts.store.transfer_counts[k] = static_cast<Count>(n);
    t.transfer();
    EXPECT_EQ(t.lines(), transfer_rows(c.rows)) << c.what;
    // 5 for the label, 7 pairs of 4 and 6 characters and the closing blank.
    EXPECT_EQ(t.lines()[0].size(), 76u) << c.what;
  }
}

// An hourly chart of 13 rows leaves the label flag set: the next chart starts unlabelled.
TEST(Charts, LabelFlagCarriesOverFromChartToChart) {
  const std::map<int, int> thirteen_rows = {{1, 25}, {2, 1}, {3, 3}, {4, 2}, {6, 24}, {7, 24},
                                            {8, 24}, {9, 24}, {10, 24}, {11, 24}, {13, 25}};
  {
    ChartRun t;
    t.hours(200, thirteen_rows);
    t.hourly();
    // The index at which the next chart's first line will stand; five lines further on is its
    // first row.
    const size_t before = t.lines().size();
    t.days(8, {{1, 3}, {2, 1}, {3, 2}, {4, 2}});  // 13 rows again
    t.weekday();
    auto lines = t.lines();
    EXPECT_EQ(lines[before + 5].substr(0, 5), "    :");
    // Row 36 is the second row of a chart that begins at 39, so the numbers fall on the rows that
    // go without one when the flag starts at 0.
    EXPECT_EQ(lines[before + 6].substr(0, 5), "36% :");
    EXPECT_EQ(t.ctx.output.chart_label_flag, 0);
    const size_t before_functions = lines.size();
    t.functions({145, 145, 130, 145, 145, 145, 145});
    draw_functions_chart(t.ctx);
    // The week-day chart's 13 rows have turned the flag back to 0, so this chart numbers its first
    // row.
    EXPECT_EQ(t.lines()[before_functions + 5].substr(0, 6), "15% : ");
  }
  {
    // Without the week-day chart in between, the functions chart meets the flag at 1 and numbers
    // row 13 instead of row 15.
    ChartRun t;
    t.hours(200, thirteen_rows);
    t.hourly();
    const size_t before = t.lines().size();
    t.functions({145, 145, 130, 145, 145, 145, 145});
    draw_functions_chart(t.ctx);
    auto lines = t.lines();
    EXPECT_EQ(lines[before + 5].substr(0, 6), "    : ");
    EXPECT_EQ(lines[before + 6].substr(0, 6), "13% : ");
  }
}

TEST(Charts, ZeroBaseAndOversizedShareEndTheRun) {
  // Hourly and transfer bars are worked out as arguments of the draw call, so their failure comes
  // before any line. The other two charts hold the failure back until their five title lines are
  // written.
  struct Case {
    const char* what;
    void (*draw)(ChartRun&);
    int code;
    size_t lines_written;  // a chart's title is written before its shares are worked out
  } cases[] = {
      {"hourly chart without counted calls",
       [](ChartRun& t) {
         // The division fails at the first hour already, although that hour has no calls: a base
         // of 0 is refused for a count of 0 too.
         t.hours(0, {{1, 3}});
         t.hourly();
       },
       code::division_by_zero, 0},
      {"week-day chart without total calls",
       [](ChartRun& t) {
         t.days(0, {{1, 3}});
         t.weekday();
       },
       code::division_by_zero, 5},
      {"functions chart without any function counted", [](ChartRun& t) { draw_functions_chart(t.ctx); },
       code::division_by_zero, 5},
      {"an hour with more than 327 times the calls",
       [](ChartRun& t) {
         // 400 calls on a base of 1 make a share of 40000, above the 32767 a share can hold; 327
         // would still fit with 32700.
         t.hours(1, {{1, 400}});
         t.hourly();
       },
       code::overflow, 0},
      {"transfer share above 32767",
       [](ChartRun& t) {
         t.parts.store.function_counts[fn::uploads] = 1;
         t.parts.store.transfer_counts[1] = 400;
         t.transfer();
       },
       code::overflow, 0},
  };
  for (const auto& c : cases) {
    ChartRun t;
    try {
      c.draw(t);
      // Reached when the chart ends normally. It records the miss and lets the loop go on to the
      // next case.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.what;
    }
    // Checked after the catch, so it also covers what was written before the failure.
    EXPECT_EQ(t.lines().size(), c.lines_written) << c.what;
  }
}

}  // namespace
}  // namespace vortalux
