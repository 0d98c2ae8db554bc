/*
 * Checks the user table that write_user_statistics puts into the bulletin, on the screen and on
 * the printer, and the cumulative table that may follow it. A test builds its own UserTable, which
 * loads five users ranked by calls, then changes settings or adds a cumulative file, runs the
 * writer and compares the result with lines assembled from row and the shared constants. Tests of
 * the printed copy call finish_printed_copy after the writer. The merge of the totals is also
 * tested alone, through period_user_totals and merge_cumulative_totals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "report/bulletin_file.h"
#include "report/cumulative_file.h"
#include "report/report.h"
#include "report/report_test_fixture.h"

namespace vortalux {
namespace {

using namespace testing_support;

// Doubles as a marker: listed_names and the row number test find a table by this exact line. It
// must stay above period_table, because constants of one file are initialised in order and that
// one copies this text.
const std::string heading = "  #   User                  Calls     Msgs     U/L     D/L     Drop CXR";
const std::string calls_title = blanks(20) + "[ Calls selected as high category ]";

// The table's columns: rank and name from column 1, then the five counts.
std::string row(const std::string& rank_and_name, const char* calls, const char* msgs, const char* ul,
                const char* dl, const char* drops) {
  // After a six-character rank such as "  1 - ", a name has columns 7 to 28, so 22 characters,
  // before the calls at column 29. Counts come in as finished text, so the caller spells out
  // dashes and cut-off digits.
  return place({{1, rank_and_name}, {29, calls}, {39, msgs}, {48, ul}, {56, dl}, {67, drops}});
}

struct UserTable : ReportFixture {
  UserTable() {
    // ALICE and CAROL tie at 5 calls, so roster order decides between them. EVE's U/L count of
    // 1000 is shown as "000" and her drops are negative. DAN has nothing but zeros, shown as 0 for
    // calls and as a dash elsewhere.
    set_users({
        {"ALICE SMITH", 5, 2, 0, 3, 0},
        {"BOB JONES", 9, 0, 1, 0, 1},
        {"CAROL WHITE", 5, 7, 0, 0, 0},
        {"DAN BROWN", 0, 0, 0, 0, 0},
        {"EVE BLACK", 2, 12, 1000, 0, -3},
    });
    parts.settings.high_category = 1;
    parts.settings.high_category_label = "Calls";
    // Category 1 ranks by calls, and 9 is the highest call count, held by BOB JONES. Nothing here
    // derives it from the users, so a test that loads other users sets its own.
    parts.store.category_maximum = 9;
  }

  std::string committed() const { return fp.fs.contents(final_bulletin).value_or("<no file>"); }

  // Switches the second table on and supplies its file together; a test of the missing file sets
  // the switch alone.
  void cumulative(const std::string& data) {
    parts.settings.show_cumulative_stats = 1;
    fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", data);
  }
};

// The period's own table for the users of UserTable, ranked by calls.
const std::vector<std::string> period_table = {
    calls_title,
    file_rule,
    heading,
    file_rule,
    row("  1 - BOB JONES", "  9", "  -", "  1", "  -", "  1"),
    row("  2 - ALICE SMITH", "  5", "  2", "  -", "  3", "  -"),
    row("  3 - CAROL WHITE", "  5", "  7", "  -", "  -", "  -"),
    row("  4 - EVE BLACK", "  2", " 12", "000", "  -", " -3"),
    row("  5 - DAN BROWN", "  0", "  -", "  -", "  -", "  -"),
};

// Takes its left side by value and returns the extended copy, so the shared constants stay
// unchanged. A braced list cannot be an operand, which is why callers spell out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<std::string> current_follows = {
    blanks(11) + "[ Current User Stats -- Cumulative User Stats Follow ]", " "};
const std::vector<std::string> cumulative_heading = {file_rule, " ", blanks(26) + "[ Cumulative User Stats ]",
                                                     file_rule};

// The names in the rows of every table of a bulletin, in order.
std::vector<std::string> listed_names(const std::string& bulletin) {
  std::vector<std::string> names;
  // A heading opens the rows of a table and the next rule closes them, so titles and notices
  // between two tables are not taken for names.
  bool in_rows = false;
  size_t at = 0;
  while (at < bulletin.size()) {
    size_t end = bulletin.find("\r\n", at);
    std::string line = bulletin.substr(at, end - at);
    at = end + 2;
    if (line == heading) {
      in_rows = true;
      // Without this skip the next pass would meet the rule and close the table before its first
      // row.
      at = bulletin.find("\r\n", at) + 2;  // the rule under the heading
    } else if (line == file_rule) {
      in_rows = false;
    } else if (in_rows) {
      // Drops the six-character rank and keeps the 22 name columns. A row broken over two lines
      // would count twice, so this suits only names of up to 22 characters.
      names.push_back(rtrim(line.substr(6, 22)));
    }
  }
  return names;
}

TEST(UserStatistics, TableWithoutLimitIsCommitted) {
  UserTable t;
  write_user_statistics(t.ctx);
  std::vector<std::string> expected = period_table + std::vector<std::string>{file_rule};
  EXPECT_EQ(t.committed(), file_lines(expected));
  EXPECT_FALSE(t.fp.fs.exists(ReportFixture::temp_bulletin));

  std::vector<std::string> screen;
  // The screen has its own rule and is read back without trailing blanks, so the file's lines are
  // converted before the comparison.
  for (const auto& l : expected) screen.push_back(l == file_rule ? screen_rule : rtrim(l));
  EXPECT_EQ(t.screen_lines(), screen);
}

TEST(UserStatistics, PrinterGetsTheSameRows) {
  UserTable t;
  t.parts.output.printing = true;
  write_user_statistics(t.ctx);
  finish_printed_copy(t.ctx);
  EXPECT_EQ(t.fp.printer.printed, t.committed());
}

TEST(UserStatistics, RankingAndRowLimit) {
  // Categories 1 to 5 follow the order of the counts in a user entry. Under category 5 BOB leads
  // with 1, the three zeros follow in roster order and EVE's -3 is left out. With limit 0 the
  // result hangs on user 1: under category 4 ALICE holds the top value 3 and all five are listed,
  // while under category 1 her 5 is below 9 and nobody is.
  struct Case {
    const char* what;
    int limit_on, limit, category, maximum;
    std::vector<std::string> names;
  } cases[] = {
      {"limit 3", 1, 3, 1, 9, {"BOB JONES", "ALICE SMITH", "CAROL WHITE"}},
      {"limit above the user count", 1, 10, 1, 9,
       {"BOB JONES", "ALICE SMITH", "CAROL WHITE", "EVE BLACK", "DAN BROWN"}},
      {"limit off", 0, 3, 1, 9, {"BOB JONES", "ALICE SMITH", "CAROL WHITE", "EVE BLACK", "DAN BROWN"}},
      {"limit 0, user 1 below the top key", 1, 0, 1, 9, {}},
      {"limit 0, user 1 holding the top key", 1, 0, 4, 3,
       {"ALICE SMITH", "BOB JONES", "CAROL WHITE", "DAN BROWN", "EVE BLACK"}},
      {"negative limit", 1, -2, 1, 9, {"BOB JONES", "ALICE SMITH", "CAROL WHITE", "EVE BLACK", "DAN BROWN"}},
      {"messages", 0, 0, 2, 12, {"EVE BLACK", "CAROL WHITE", "ALICE SMITH", "BOB JONES", "DAN BROWN"}},
      {"negative key left out", 0, 0, 5, 1, {"BOB JONES", "ALICE SMITH", "CAROL WHITE", "DAN BROWN"}},
      {"category 0: roster order", 0, 0, 0, 0,
       {"ALICE SMITH", "BOB JONES", "CAROL WHITE", "DAN BROWN", "EVE BLACK"}},
      {"category outside 0 to 5: roster order", 0, 0, 9, 0,
       {"ALICE SMITH", "BOB JONES", "CAROL WHITE", "DAN BROWN", "EVE BLACK"}},
      {"category below 0: roster order", 1, 2, -1, 0, {"ALICE SMITH", "BOB JONES"}},
      {"top key held by nobody", 1, 2, 1, 20, {"BOB JONES", "ALICE SMITH"}},
  };
  for (const auto& c : cases) {
    UserTable t;
    t.parts.settings.limit_user_list = static_cast<int16_t>(c.limit_on);
    t.parts.settings.user_list_limit = static_cast<int16_t>(c.limit);
    t.parts.settings.high_category = static_cast<int16_t>(c.category);
    t.parts.store.category_maximum = static_cast<Count>(c.maximum);
    write_user_statistics(t.ctx);
    EXPECT_EQ(listed_names(t.committed()), c.names) << c.what;
  }
}

TEST(UserStatistics, OpeningLines) {
  UserTable t;
  t.parts.settings.limit_user_list = 1;
  t.parts.settings.user_list_limit = 3;
  t.cumulative("");
  write_user_statistics(t.ctx);
  std::string b = t.committed();
  // Compares only what stands before the first table's title, so the order is fixed as well: the
  // limit notice comes before the announcement of the cumulative table.
  EXPECT_EQ(b.substr(0, b.find(calls_title)),
            file_lines(std::vector<std::string>{blanks(10) + "Your SysOp has elected to list ONLY the high 3 Users.", " "} +
                       current_follows));
}

TEST(UserStatistics, LongNamesBreakEachOutputOnItsOwn) {
  UserTable t;
  // The lengths sit on the edges: 22 fills the name columns, 23 reaches column 29 where the calls
  // begin, 75 is one more than the 74 columns left after the rank on an 80-column screen, and 150
  // and 160 exceed a whole screen row.
  std::string n22(22, 'V'), n23(23, 'W'), n75(75, 'X'), n150(150, 'Y'), n160(160, 'Z');
  t.set_users({{n22, 5, 0, 0, 0, 0}, {n23, 4, 0, 0, 0, 0}, {n75, 3, 0, 0, 0, 0}, {n150, 2, 0, 0, 0, 0},
               {n160, 1, 0, 0, 0, 0}});
  t.parts.store.category_maximum = 5;
  t.parts.output.printing = true;
  write_user_statistics(t.ctx);
  finish_printed_copy(t.ctx);

  // The counts on a line of their own after a break; the empty name keeps them in their usual
  // columns.
  auto fields = [](const char* calls) { return row("", calls, "  -", "  -", "  -", "  -"); };
  std::vector<std::string> file_rows = {
      row("  1 - " + n22, "  5", "  -", "  -", "  -", "  -"),  // ends in column 28: no break
      "  2 - " + n23, fields("  4"),
      "  3 - " + n75, fields("  3"),
      "  4 - " + n150, fields("  2"),
      "  5 - " + n160, fields("  1"),
  };
  std::string expected = file_lines(std::vector<std::string>{calls_title, file_rule, heading, file_rule} +
                                    file_rows + std::vector<std::string>{file_rule});
  EXPECT_EQ(t.committed(), expected);
  EXPECT_EQ(t.fp.printer.printed, expected);

  // The screen starts a text that does not fit on the next row and runs a longer one on
  // from row to row; the calls column is reached from where the cursor stands.
  std::vector<std::string> screen = t.screen_lines();
  // Drops the title, rule, heading and rule at the top and the closing rule at the end.
  std::vector<std::string> screen_rows(screen.begin() + 4, screen.end() - 1);
  // The 75 characters fit a row of their own and move there whole. The 150 do not, so they start
  // after the rank as 74 and then 76, which passes column 29 and sends the counts to another row.
  // Of the 160, 74 and 80 leave 6, so the counts share that last row.
  EXPECT_EQ(screen_rows, (std::vector<std::string>{
                             rtrim(file_rows[0]),
                             "  2 - " + n23,
                             rtrim(fields("  4")),
                             "  3 -",  // 75 characters do not fit after the rank
                             n75,
                             rtrim(fields("  3")),
                             "  4 - " + n150.substr(0, 74),
                             n150.substr(74),
                             rtrim(fields("  2")),
                             "  5 - " + n160.substr(0, 74),
                             n160.substr(74, 80),
                             rtrim(row(n160.substr(154), "  1", "  -", "  -", "  -", "  -")),
                         }));
}

TEST(UserStatistics, CumulativeTable) {
  UserTable t;
  t.cumulative(
      "BOB JONES,1,2,3,4,5\r\n"
      "NOBODY,100,0,0,0,0\r\n"
      "EVE BLACK,10,0,0,0,0\r\n"
      "EVE BLACK,5,1,0,0,0\r\n"
      "ALICE SMITH,-6,0,0,0,0\r\n");
  write_user_statistics(t.ctx);
  // EVE's two records add up to 2 + 10 + 5 = 17 calls and 12 + 1 = 13 messages, which puts her
  // above BOB with 9 + 1 = 10. ALICE falls to 5 - 6 = -1 and a negative key gets no row, so DAN
  // moves up to rank 4. NOBODY is not on the roster and does not appear.
  std::vector<std::string> cumulative_table = {
      calls_title,
      file_rule,
      heading,
      file_rule,
      row("  1 - EVE BLACK", " 17", " 13", "000", "  -", " -3"),
      row("  2 - BOB JONES", " 10", "  2", "  4", "  4", "  6"),
      row("  3 - CAROL WHITE", "  5", "  7", "  -", "  -", "  -"),
      row("  4 - DAN BROWN", "  0", "  -", "  -", "  -", "  -"),
  };
  EXPECT_EQ(t.committed(), file_lines(current_follows + period_table + cumulative_heading + cumulative_table +
                                      std::vector<std::string>{file_rule}));
  // The store counts users from 1, so index 5 is EVE, still at her own 2 calls.
  EXPECT_EQ(t.parts.store.user_calls[5], 2) << "the period's counts stay the period's";
  EXPECT_EQ(t.parts.settings.show_cumulative_stats, 1) << "the settings stay as read";
}

TEST(UserStatistics, CumulativeTableKeepsTheLimit) {
  UserTable t;
  t.parts.settings.limit_user_list = 1;
  t.parts.settings.user_list_limit = 3;
  // The 0 + 30 calls lift DAN from last to first in the second table. The limit cuts each table to
  // three rows on its own.
  t.cumulative("DAN BROWN,30,0,0,0,0\r\n");
  write_user_statistics(t.ctx);
  EXPECT_EQ(listed_names(t.committed()), (std::vector<std::string>{"BOB JONES", "ALICE SMITH", "CAROL WHITE",
                                                                   "DAN BROWN", "BOB JONES", "ALICE SMITH"}));
}

// An empty file repeats the table with unchanged totals, while an absent one gives no second table
// and no failure. The notice that cumulative stats follow is in the bulletin either way.
TEST(UserStatistics, EmptyOrMissingCumulativeFile) {
  {
    UserTable t;
    t.cumulative("");
    write_user_statistics(t.ctx);
    EXPECT_EQ(t.committed(), file_lines(current_follows + period_table + cumulative_heading + period_table +
                                        std::vector<std::string>{file_rule}));
  }
  {
    UserTable t;
    t.parts.settings.show_cumulative_stats = 1;
    write_user_statistics(t.ctx);
    EXPECT_EQ(t.committed(), file_lines(current_follows + period_table + std::vector<std::string>{file_rule}));
    EXPECT_EQ(t.parts.settings.show_cumulative_stats, 1) << "the settings stay as read";
  }
}

TEST(UserStatistics, BadCumulativeFileKeepsTheOldBulletin) {
  // The counts have a signed 16-bit range. 40000 fails as a number, even for a name off the
  // roster; 9 + 32759 = 32768 and -3 - 32766 = -32769 each miss the range by one as sums.
  struct Case {
    const char* what;
    std::string data;
    int code;
  } cases[] = {
      {"record cut short", "BOB JONES,1,2\r\n", code::read_past_end},
      {"empty line after the last record", "BOB JONES,1,2,3,4,5\r\n\r\n", code::read_past_end},
      {"number out of range", "NOBODY,40000,0,0,0,0\r\n", code::overflow},
      {"sum above the range", "BOB JONES,32759,0,0,0,0\r\n", code::overflow},  // 9 + 32759
      {"sum below the range", "EVE BLACK,0,0,0,0,-32766\r\n", code::overflow},  // -3 - 32766
  };
  for (const auto& c : cases) {
    UserTable t;
    t.fp.fs.add_file(ReportFixture::final_bulletin, "OLD");
    t.cumulative(c.data);
    try {
      write_user_statistics(t.ctx);
      // Unlike FAIL, this does not return from the test, so the check of the old bulletin and the
      // later cases still run.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.what;
    }
    EXPECT_EQ(t.committed(), "OLD") << c.what;
  }
}

TEST(UserStatistics, SumAtTheEdgeOfTheRangeIsFine) {
  UserTable t;
  // 9 + 32758 = 32767 and -3 - 32765 = -32768, the last values on either side that fit.
  t.cumulative("BOB JONES,32758,0,0,0,0\r\nEVE BLACK,0,0,0,0,-32765\r\n");
  t.parts.output.figures.keep_rows = true;
  write_user_statistics(t.ctx);
  // An ASSERT, because the next line dereferences the table and must not be reached without one.
  ASSERT_TRUE(t.parts.output.figures.cumulative);
  const auto& rows = t.parts.output.figures.cumulative->rows;
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].name, "BOB JONES");
  EXPECT_EQ(rows[0].calls.value, 32767);
  // Looked up by name, since the rows are ranked by calls and the lowest drops have no fixed
  // place.
  auto eve = std::find_if(rows.begin(), rows.end(), [](const UserRow& r) { return r.name == "EVE BLACK"; });
  ASSERT_NE(eve, rows.end());
  EXPECT_EQ(eve->drops.value, -32768);
}

// The merge gives the cumulative totals as a value: each record added to the first
// roster user of its name, the category maximum raised by the merged counts (never
// lowered), and the period's own totals left as they were.
TEST(UserStatistics, MergedTotals) {
  // The maximum starts at UserTable's 9 in each case, even when the category is drops, where 1 +
  // 40 = 41 raises it. With -20 BOB falls to -11 and the highest count left is 5, yet 9 stays.
  struct Case {
    const char* what;
    std::string data;
    int high_category;
    Count maximum;
    std::array<Count, 5> bob;  // BOB JONES's merged counts
  } cases[] = {
      {"an empty file changes nothing", "", 1, 9, {9, 0, 1, 0, 1}},
      {"a record raises its user's counts and the maximum", "BOB JONES,1,2,3,4,5\r\n", 1, 10, {10, 2, 4, 4, 6}},
      {"a name held twice adds both records", "BOB JONES,1,0,0,0,0\r\nBOB JONES,2,0,0,0,0\r\n", 1, 12,
       {12, 0, 1, 0, 1}},
      {"negative totals never lower the maximum", "BOB JONES,-20,0,0,0,0\r\n", 1, 9, {-11, 0, 1, 0, 1}},
      {"the maximum follows the high category", "BOB JONES,0,0,0,0,40\r\n", 5, 41, {9, 0, 1, 0, 41}},
      {"names not on the roster are passed over", "NOBODY,100,0,0,0,0\r\n", 1, 9, {9, 0, 1, 0, 1}},
  };
  for (const auto& c : cases) {
    UserTable t;
    t.parts.settings.high_category = c.high_category;
    const UserTotals period = period_user_totals(t.parts.store);
    MemoryFileSystem fs;
    fs.add_dir("\\PLUMO");
    fs.add_file("\\PLUMO\\ZAVIVO.DAT", c.data);
    auto in = fs.open_read("\\PLUMO\\ZAVIVO.DAT");
    CumulativeFile file(*in);
    const UserTotals merged = merge_cumulative_totals(period, t.parts.store.user_names, file, c.high_category);
    EXPECT_EQ(merged.category_maximum, c.maximum) << c.what;
    // These totals count users from 0, unlike the store's arrays, so index 1 is BOB JONES.
    EXPECT_EQ(merged.counts[1], c.bob) << c.what;
    EXPECT_EQ(period.counts[1], (std::array<Count, 5>{9, 0, 1, 0, 1})) << c.what;
    EXPECT_EQ(merged.counts[0], period.counts[0]) << c.what << ": ALICE SMITH has no record";
  }
}

TEST(UserStatistics, CumulativeFileThatCannotBeOpened) {
  UserTable t;
  t.cumulative("BOB JONES,1,2,3,4,5\r\n");
  // The file exists and only opening it fails, which must end in a failure, whereas an absent file
  // is tolerated. Returning 0 lets the other file operations through.
  t.fp.fs.fault = [](FsOp op, std::string_view path) {
    return op == FsOp::open_read && path == "\\PLUMO\\ZAVIVO.DAT" ? code::path_file_access_error : 0;
  };
  try {
    write_user_statistics(t.ctx);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, code::path_file_access_error);
  }
}

// The complete report's copy goes to the print queue after the bulletin is put in place.
// A queue that refuses it, even with the cumulative table in it, costs no bulletin: printing
// is switched off and the refusal is kept for standard error.
TEST(UserStatistics, APrintQueueThatRefusesTheCopy) {
  for (bool file_there : {false, true}) {
    SCOPED_TRACE(file_there ? "with the cumulative table" : "without a cumulative file");
    UserTable t;
    t.parts.output.printing = true;
    t.parts.settings.show_cumulative_stats = 1;
    t.fp.printer.queue = "PDF";
    t.fp.printer.refusal = "lp: Error - The printer or class does not exist.";
    if (file_there) t.cumulative("");
    write_user_statistics(t.ctx);
    finish_printed_copy(t.ctx);
    // One job with nothing printed shows that the queue was tried once and not again after the
    // refusal.
    EXPECT_EQ(t.fp.printer.jobs, 1);
    EXPECT_EQ(t.fp.printer.printed, "");
    EXPECT_FALSE(t.parts.output.printing);
    EXPECT_NE(t.committed().find(file_there ? "[ Cumulative User Stats ]" : "ALICE"), std::string::npos);
    EXPECT_FALSE(t.fp.fs.exists(ReportFixture::temp_bulletin));
    EXPECT_FALSE(t.ctx.output.print_job);
    EXPECT_EQ(t.ctx.output.printer_message,
              "vortalux: warning: print queue PDF refused the printed copy (lp: Error - The printer or class does not "
              "exist.); printing is off");
  }
}

TEST(UserStatistics, RowNumbersGoOnPast32767) {
  UserTable t;
  t.fp.screen.keep_scrolled = false;
  // With the same name and count for everyone, the ranking is one long tie. The 33000 entries
  // carry the row numbers beyond the signed 16-bit maximum.
  std::vector<UserCounts> users(33000, UserCounts{"U", 1, 0, 0, 0, 0});
  t.set_users(users);
  t.parts.store.category_maximum = 1;
  t.parts.settings.limit_user_list = 1;
  // A negative limit lists everybody although the limit is switched on.
  t.parts.settings.user_list_limit = -1;
  write_user_statistics(t.ctx);
  std::string b = t.committed();
  // For n = 1 two line ends are passed, those of the heading and its rule, which lands on the
  // first row. The rank keeps only its last three digits, so row 32769 starts with "769".
  auto row_line = [&](long long n) {
    size_t at = b.find(heading);
    for (long long k = 0; k < n + 1; ++k) at = b.find("\r\n", at) + 2;  // the heading's rule, then rows
    return b.substr(at, 6);
  };
  EXPECT_EQ(row_line(1), "  1 - ");
  EXPECT_EQ(row_line(1000), "000 - ");
  EXPECT_EQ(row_line(32767), "767 - ");
  EXPECT_EQ(row_line(32769), "769 - ");
  EXPECT_EQ(row_line(33000), "000 - ");
  EXPECT_EQ(listed_names(b).size(), 33000u);
}

}  // namespace
}  // namespace vortalux
