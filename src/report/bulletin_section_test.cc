/*
 * Runs write_bulletin_section on small invented lists of reads and compares the whole bulletin
 * text, and in some tests the screen, with lines built by hand. Each test fills a fixture with
 * reads and a group count, changes settings if it needs to, calls the section once and then looks
 * at the result. Settings must therefore be changed between building the fixture and that call.
 * The expected text is put together from a shared opening, the rows of the case and a shared
 * ending, so a change to the section's frame shows up in nearly every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_test_fixture.h"

namespace vortalux {
namespace {

using namespace testing_support;

// A report fixture with the section switched on and its reads given in the order they happened.
// That order matters, because entries of equal number are listed by first read.
struct Readership : ReportFixture {
  explicit Readership(const std::vector<std::string>& reads, int groups = 0) {
    parts.settings.show_bulletin_stats = 1;
    parts.settings.bulletin_group_count = static_cast<int16_t>(groups);
    StatsStore& st = parts.store;
    long long n = static_cast<long long>(reads.size());
    st.bulletin_reads.create(n);
    // The store counts reads from 1 and the vector from 0, hence the shift by one.
    for (long long i = 1; i <= n; ++i) st.bulletin_reads[i] = reads[static_cast<size_t>(i - 1)];
    st.bulletin_read_count = n;
    // This count, not bulletin_read_count, sets the row limit of a list: the count itself below
    // 10, otherwise 10. Four reads thus allow four rows; left at 0 it would leave the lists
    // without rows.
    st.function_counts[fn::bulletins_read] = static_cast<Count>(n);
    st.max_function_count = static_cast<Count>(n);
  }
};

const std::vector<std::string> opening = {" ", " ", file_rule};
const std::vector<std::string> closing_tail = {file_rule, " ", " ", file_rule};

// The left side is taken by value, so a chain of additions grows a copy and the shared constants
// stay unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BulletinReadership, SingleListWithoutGroups) {
  Readership t({"3 ", "12", "3 ", "25"});
  write_bulletin_section(t.ctx);
  // 12 and 25 are counted but stand in no list; the list's rule and the closing rule follow.
  std::vector<std::string> lines = opening + std::vector<std::string>{
                                                 blanks(22) + "Bulletin #3  read   2 times.",
                                                 file_rule,
                                                 file_rule,
                                                 blanks(10) + "=> Bulletin read most was 3, for a total of 2 times. <=",
                                             } +
                                   closing_tail;
  EXPECT_EQ(t.bulletin(), file_lines(lines));

  std::vector<std::string> screen;
  // The screen gets the same lines with its own rule and without trailing blanks, so a line of one
  // blank is expected as an empty one.
  for (const auto& l : lines) screen.push_back(l == file_rule ? screen_rule : rtrim(l));
  // The progress lines go to the screen alone, straight after the three opening lines. Four reads
  // of three distinct bulletins give three dots.
  screen.insert(screen.begin() + 3, {"Plumo lookin' for liver,", "...", screen_rule});
  EXPECT_EQ(t.screen_lines(), screen);
}

// Group 1 sets 10 to 19 on the left beside 20 to 29 on the right. Only the left text ends with a
// full stop.
TEST(BulletinReadership, PairedListAndQuotation) {
  Readership t({"3 ", "12", "3 ", "25"}, 1);
  t.parts.settings.show_quotes = 1;
  write_bulletin_section(t.ctx);
  EXPECT_EQ(t.bulletin(),
            file_lines(opening +
                       std::vector<std::string>{
                           blanks(6) + "\"When Users take time to read the Bulletins, which the SysOp has",
                           "       invested much labour in creating for their benefit, operating a",
                           "       Bulletin Board takes on a whole new meaning...\"",
                           blanks(39) + "(SysOp's Lament, book 1, pg. 83)",
                           file_rule,
                           blanks(22) + "Bulletin #3  read   2 times.",
                           file_rule,
                           "    Bulletin #12 read   1 times." + blanks(8) + "Bulletin #25 read   1 times",
                           file_rule,
                           blanks(10) + "=> Bulletin read most was 3, for a total of 2 times. <=",
                       } +
                       closing_tail));
}

// A row without a left entry is indented by 40 blanks, which is the 32 characters of a left entry
// plus the gap of 8, so the right column stays aligned.
TEST(BulletinReadership, RightColumnLongerThanLeft) {
  // "1a" reads as 1: in the list of bulletins 1 to 9, and out of the range 10 to 19.
  Readership t({"12", "21", "22", "1a", "23", "22"}, 1);
  write_bulletin_section(t.ctx);
  EXPECT_EQ(t.bulletin(),
            file_lines(opening +
                       std::vector<std::string>{
                           blanks(22) + "Bulletin #1a read   1 times.",
                           file_rule,
                           "    Bulletin #12 read   1 times." + blanks(8) + "Bulletin #21 read   1 times",
                           blanks(40) + "Bulletin #22 read   2 times",
                           blanks(40) + "Bulletin #23 read   1 times",
                           file_rule,
                           blanks(10) + "=> Bulletin read most was 22, for a total of 2 times. <=",
                       } +
                       closing_tail));
}

// Bulletin 7 is read first, but the list runs in rising number order, so 2 is written first. Its 4
// reads are then not exceeded by the 4 of bulletin 7.
TEST(BulletinReadership, TiesGoToTheFirstWritten) {
  Readership t({"7 ", "2 ", "7 ", "2 ", "7 ", "2 ", "7 ", "2 "});
  write_bulletin_section(t.ctx);
  EXPECT_EQ(t.bulletin(), file_lines(opening +
                                     std::vector<std::string>{
                                         blanks(22) + "Bulletin #2  read   4 times.",
                                         blanks(22) + "Bulletin #7  read   4 times.",
                                         file_rule,
                                         file_rule,
                                         blanks(10) + "=> Bulletin read most was 2, for a total of 4 times. <=",
                                     } +
                                     closing_tail));
}

TEST(BulletinReadership, EqualNumbersAndTheTenRowLimit) {
  // 5 and 05 are both bulletin 5, in the order of their first read; bulletin 0 is in no
  // list; eleven entries fill the column and the tenth row is the last.
  Readership t({"1 ", "2 ", "3 ", "05", "4 ", "5 ", "6 ", "7 ", "8 ", "9 ", "0 ", "01", "5 ", "5 "});
  write_bulletin_section(t.ctx);
  std::vector<std::string> rows;
  // Reads are counted by exact text, so "1 " and "01" keep separate rows although both have the
  // value 1. "9 " would be the eleventh row and is dropped.
  for (const char* b : {"1 ", "01", "2 ", "3 ", "4 ", "05"}) rows.push_back(blanks(22) + "Bulletin #" + b + " read   1 times.");
  rows.push_back(blanks(22) + "Bulletin #5  read   3 times.");
  for (const char* b : {"6 ", "7 ", "8 "}) rows.push_back(blanks(22) + "Bulletin #" + b + " read   1 times.");
  EXPECT_EQ(t.bulletin(),
            file_lines(opening + rows +
                       std::vector<std::string>{
                           file_rule,
                           file_rule,
                           blanks(10) + "=> Bulletin read most was 5, for a total of 3 times. <=",
                       } +
                       closing_tail));
}

TEST(BulletinReadership, ProgressDots) {
  auto distinct = [](int n) {
    std::vector<std::string> reads;
    // Starting at 10 gives a different two-digit text for each number up to the 80 needed here.
    for (int i = 0; i < n; ++i) reads.push_back(std::to_string(10 + i));
    return reads;
  };
  struct Case {
    int distinct;
    std::vector<std::string> dot_lines;
  } cases[] = {
      {3, {"..."}},
      {76, {std::string(76, '.'), ""}},  // the line end after the 76th dot, then the one after the last
      {80, {std::string(76, '.'), "...."}},
  };
  for (const auto& c : cases) {
    auto reads = distinct(c.distinct);
    reads.push_back("10");  // a second read adds no dot
    Readership t(reads);
    write_bulletin_section(t.ctx);
    auto screen = t.screen_lines();
    // Stops the test before the lines below index past the end: three opening lines, the heading,
    // the dot lines and one rule must exist.
    ASSERT_GT(screen.size(), 4 + c.dot_lines.size());
    EXPECT_EQ(screen[3], "Plumo lookin' for liver,");
    EXPECT_EQ(std::vector<std::string>(screen.begin() + 4, screen.begin() + 4 + c.dot_lines.size()), c.dot_lines)
        << c.distinct;
    EXPECT_EQ(screen[4 + c.dot_lines.size()], screen_rule) << c.distinct;
  }
}

// With no groups, 12 and 25 fall outside 1 to 9, so the list is empty and adds no rule of its own.
// The one rule before the closing line is the one written when there are no decades.
TEST(BulletinReadership, NoBulletinInAnyList) {
  Readership t({"12", "25", "12"});
  write_bulletin_section(t.ctx);
  EXPECT_EQ(t.bulletin(), file_lines(opening +
                                     std::vector<std::string>{
                                         file_rule,
                                         blanks(17) + "=> No bulletin in these lists was read. <=",
                                     } +
                                     closing_tail));
}

TEST(BulletinReadership, GroupCountOutsideItsRange) {
  // Below 0 reads as 0, above 5 as 5.
  const std::vector<std::string> reads = {"3 ", "12", "95", "25", "95"};
  struct Case {
    int given, same_as;
  } cases[] = {{-1, 0}, {-32768, 0}, {6, 5}, {32767, 5}};
  for (const auto& c : cases) {
    Readership given(reads, c.given), same(reads, c.same_as);
    write_bulletin_section(given.ctx);
    write_bulletin_section(same.ctx);
    EXPECT_EQ(given.bulletin(), same.bulletin()) << c.given;
  }
  Readership five(reads, 5);
  write_bulletin_section(five.ctx);
  // Group 5 has no right column, so the row for 95 must end right after its left entry and be
  // followed by the rule.
  EXPECT_NE(five.bulletin().find("\r\n    Bulletin #95 read   2 times.\r\n" + file_rule + "\r\n"), std::string::npos);
}

TEST(BulletinReadership, NothingWithoutTheSettingOrWithoutReads) {
  {
    Readership t({"3 "});
    t.parts.settings.show_bulletin_stats = 0;
    write_bulletin_section(t.ctx);
    EXPECT_EQ(t.bulletin(), "");
    EXPECT_TRUE(t.screen_lines().empty());
  }
  {
    // The fixture leaves the section switched on, so here the empty list of reads alone keeps it
    // from being written.
    Readership t({});
    write_bulletin_section(t.ctx);
    EXPECT_EQ(t.bulletin(), "");
    EXPECT_TRUE(t.screen_lines().empty());
  }
}

}  // namespace
}  // namespace vortalux
