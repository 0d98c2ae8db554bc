/*
 * Compares the averages section, as written to a test bulletin, with lines built by hand.
 * set_up_period fills the store with one small period, and the expected table, events and chart
 * follow from its numbers; the tests then change a few values and look at one line, the tail or
 * the failure. Line indexes count from the title at 0: a rule at 1, the 18 table lines at 2 to 19,
 * a rule at 20, the events from 21 and, for the unchanged events, the chart from 25.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"
#include "report/bulletin_file.h"
#include "report/report.h"
#include "report/test_bulletin.h"
#include "testing/test_support.h"

namespace vortalux {
namespace {

using Lines = std::vector<std::string>;

// The first list is taken by value, so the caller's copy stays as it was and calls can be nested.
Lines plus(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string dots(size_t n) { return std::string(n, '.'); }
using test_support::blanks;

void set_up_period(StatsStore& st) {
  // Both tables are created before anything is stored in them; the assignments below rely on it.
  st.function_counts.create(fn::count);
  st.transfer_counts.create(14);
  // Two days, ten calls of 95 minutes in all.
  st.day_count = 2;
  st.total_calls = 10;
  st.total_minutes = 95;
  auto& fc = st.function_counts;
  // Odd counts over two days land on ties, which go to the even neighbour: 3 / 2 shows as 2, 5 / 2
  // also as 2, and 1 / 2 as 0.
  fc[fn::bulletins_read] = 3;
  fc[fn::messages] = 4;
  fc[fn::downloads] = 5;
  fc[fn::uploads] = 2;
  fc[fn::online_programs] = 1;
  // The protocol counts add up to the totals above, 1 + 1 uploads and 2 + 3 downloads, which gives
  // shares of 50 and 50, and of 40 and 60.
  fc[fn::xmodem_up] = 1;
  fc[fn::external_up] = 1;
  fc[fn::xmodem_down] = 2;
  fc[fn::ymodem_down] = 3;  // 1K-Xmodem
  st.message_length_total = 30;
  st.message_length_count = 4;
  // Day and night add up to the 95 minutes in all, and so do weekdays and weekend. The weekend has
  // neither minutes nor days, which shows as "(N/A)" and is no failure.
  st.daytime_minutes = 60;
  st.nighttime_minutes = 35;
  st.weekday_minutes = 95;
  st.weekday_day_count = 2;
  st.weekend_minutes = 0;
  st.weekend_day_count = 0;
  // Eight characters, the length that keeps the peak line's colon in its column.
  st.peak_day = "10/02/87";
  st.peak_day_minutes = 70;
  st.illegal_logon_count = 2;
  st.forced_off_count = 1;
  // The same counts by protocol, as the collation pairs them for the chart: Xmodem at
  // entries 3 and 4, 1K-Xmodem at 7 and 8, external at 13 and 14.
  st.transfer_counts[3] = 1;
  st.transfer_counts[13] = 1;
  st.transfer_counts[4] = 2;
  st.transfer_counts[8] = 3;
}

// The period is in place once the run is built; a test may still change parts.store before it
// writes the section.
struct AveragesRun : TestBulletin {
  AveragesRun() { set_up_period(parts.store); }
};

// Six characters, like the other shares. It stands both for a count of 0 and for any count
// measured against a total of 0.
const std::string zero = "    0%";

Lines table_lines() {
  return {
      "  <*> AVERAGES PER DAY (FUNCTIONS) <*>  : FILE TRANSFER TOTALS       PERCENT",
      "Calls " + dots(29) + "   5" + " : -----------------------    -------",
      " (min. per call) " + dots(18) + "  10" + " : All UPloads ......." + "   2" + "      .....",  // 9.5 to 10
      "Messages written " + dots(18) + "   2" + " :   Imodem .........." + "   0" + blanks(5) + zero,
      " (message length) " + dots(17) + "   8" + " " + ":   Xmodem .........." + "   1" + blanks(5) + " 50.0%",  // 7.5 to 8
      "UPloads " + dots(27) + "   1" + " :   Xmodem/CRC ......" + "   0" + blanks(5) + zero,
      "DOWNloads " + dots(25) + "   2" + " :   1K-Xmodem ......." + "   0" + blanks(5) + zero,   // 2.5 to 2
      "Bulletins read " + dots(20) + "   2" + " :   Ymodem-G ........" + "   0" + blanks(5) + zero,  // 1.5 to 2
      "Online programs run " + dots(15) + "   0" + " :   Ascii ..........." + "   0" + blanks(5) + zero,  // 0.5 to 0
      std::string(40, '-') + ":   External ........" + "   1" + blanks(5) + " 50.0%",
      std::string("   <*> AVERAGE SYSTEM EFFICIENCY <*>    : All DOWNloads .....") + "   5" + "      .....",
      "Overall " + dots(25) + "  3.2%" + " :   Imodem .........." + "   0" + blanks(5) + zero,
      "Daytime " + dots(25) + "    2%" + " :   Xmodem .........." + "   2" + blanks(5) + " 40.0%",
      "Nighttime " + dots(23) + "  1.2%" + " :   Xmodem/CRC ......" + "   0" + blanks(5) + zero,
      "Weekday " + dots(25) + "  3.2%" + " :   1K-Xmodem ......." + "   3" + blanks(5) + " 60.0%",
      "Weekend " + dots(25) + " (N/A)" + " :   Ymodem-G ........" + "   0" + blanks(5) + zero,
      "PEAK efficiency:  10/02/87 ......" + std::string("  4.8%") + " :   Ascii ..........." + "   0" + blanks(5) + zero,
      blanks(40) + ":   External ........" + "   0" + blanks(5) + zero,
      test_rule,
  };
}

// Each line is 59 characters before its count, so the dots are what the 11 blanks and the label
// leave: 59 - 11 - 23 = 25 for the first.
const Lines events = {
    blanks(11) + "ILLEGAL logon attempts " + dots(25) + "   2",  // no sysop line, so no "Other "
    blanks(11) + "Users FORCED off by SysOp " + dots(22) + "   1",
    test_rule,
    " ",
};

// Builds one chart row from a pattern of 14 marks, two for each protocol in table order: even
// positions are uploads, odd ones downloads, and '#' is a bar. An upload takes four characters and
// a download six, so a protocol fills ten, and a five-character label brings the row to 5 + 70 + 1
// = 76.
std::string transfer_row(const std::string& label, const std::string& pattern) {
  std::string s = label;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i % 2 == 0) {
      s += pattern[i] == '#' ? " \xDB\xDB " : "    ";
    } else {
      s += pattern[i] == '#' ? "\xB1\xB1    " : "      ";
    }
  }
  return s + " ";
}

// Puts the fixed lines around the bar rows. The title has 60 characters, and 8 blanks centre it in
// a width of 76.
Lines chart(const Lines& rows) {
  return plus(plus({" ", test_rule, blanks(8) + "Transfer functions compared over the 2 day reporting period.", test_rule},
                   rows),
              {test_rule, "      UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN     UP/DN",
               "      Imodem    Xmodem    Xmod/CRC  1K-Xmod   Ymod-G    Ascii     External", test_rule, " ", " ",
               test_rule});
}

// 58 characters, centred in 76 by 9 blanks.
const std::string section_title = blanks(9) + "All system areas reviewed over the 2 day reporting period.";

TEST(AveragesSection, WholeSection) {
  AveragesRun t;
  // The rows stand for 61, 58, 55 and so on down to 1, with a label on every other one, and a bar
  // shows where its share reaches the row. The 60 starts at 58, the two 50s at 49 and the 40 at
  // 40, which is why the pattern changes from none to one, three and four bars.
  write_averages_section(t.ctx);
  // Shares: Xmodem and external up 50, Xmodem down 40, 1K-Xmodem down 60: M 60, step 3.
  const std::string xk = ".......#......", three = "..#....#....#.", four = "..##...#....#.";
  const Lines rows = {
      transfer_row("61% :", ".............."), transfer_row("    :", xk),    transfer_row("55% :", xk),
      transfer_row("    :", xk),             transfer_row("49% :", three), transfer_row("    :", three),
      transfer_row("43% :", three),          transfer_row("    :", four),  transfer_row("37% :", four),
      transfer_row("    :", four),           transfer_row("31% :", four),  transfer_row("    :", four),
      transfer_row("25% :", four),           transfer_row("    :", four),  transfer_row("19% :", four),
      transfer_row("    :", four),           transfer_row("13% :", four),  transfer_row("    :", four),
      transfer_row(" 7% :", four),           transfer_row("    :", four),  transfer_row(" 1% :", four),
  };
  const Lines expected = plus(plus(plus({section_title, test_rule}, table_lines()), events), chart(rows));
  EXPECT_EQ(t.lines(), expected);
  const Lines lines = t.lines();
  // Checks the layout apart from the texts: 18 lines of equal width with the colon between the two
  // halves at index 40.
  for (size_t i = 2; i < 20; ++i) {
    EXPECT_EQ(lines[i].size(), 76u) << "table line " << i - 1;
    EXPECT_EQ(lines[i][40], ':') << "table line " << i - 1;
  }
}

TEST(AveragesSection, TableVariants) {
  struct Case {
    const char* what;
    void (*set_up)(StatsStore&);
    // Counts table lines from 1; the title and its rule come before them, so line n is at index n
    // + 1.
    int line;  // 1 to 18
    std::string text;
  } cases[] = {
      {"no message lengths: 40 blanks, one piece",
       [](StatsStore& st) { st.message_length_total = st.message_length_count = 0; }, 5,
       blanks(40) + ":   Xmodem .........." + "   1" + blanks(5) + " 50.0%"},
      {"no uploads: zero shares", [](StatsStore& st) { st.function_counts[fn::uploads] = 0; }, 5,
       " (message length) " + dots(17) + "   8" + " " + ":   Xmodem .........." + "   1" + blanks(5) + zero},
      {"no downloads: zero shares", [](StatsStore& st) { st.function_counts[fn::downloads] = 0; }, 15,
       "Weekday " + dots(25) + "  3.2%" + " :   1K-Xmodem ......." + "   3" + blanks(5) + zero},
      {"no week-day minutes", [](StatsStore& st) { st.weekday_minutes = 0; }, 15,
       "Weekday " + dots(25) + " (N/A)" + " :   1K-Xmodem ......." + "   3" + blanks(5) + " 60.0%"},
      {"weekend minutes over one weekend day",
       [](StatsStore& st) {
         // 720 minutes are half of one day's 1440, hence 50%. The day count must be set as well,
         // or the share would fail.
         st.weekend_minutes = 720;
         st.weekend_day_count = 1;
       },
       16, "Weekend " + dots(25) + "   50%" + " :   Ymodem-G ........" + "   0" + blanks(5) + zero},
      {"a count of five digits shows its last four",
       [](StatsStore& st) {
         // The count loses its first digit on the page, but the share is worked out from the full
         // value: 12345 of 20000 is 61.7%.
         st.function_counts[fn::uploads] = 20000;
         st.function_counts[fn::xmodem_up] = 12345;
       },
       5, " (message length) " + dots(17) + "   8" + " " + ":   Xmodem .........." + "2345" + blanks(5) + " 61.7%"},
      {"a short peak day moves the rest left", [](StatsStore& st) { st.peak_day = "1/2/87"; }, 17,
       "PEAK efficiency:  1/2/87 ......" + std::string("  4.8%") + " :   Ascii ..........." + "   0" + blanks(5) + zero},
  };
  for (const auto& c : cases) {
    // A fresh run for each case keeps one case's changes out of the next.
    AveragesRun t;
    c.set_up(t.parts.store);
    write_averages_section(t.ctx);
    EXPECT_EQ(t.lines()[static_cast<size_t>(c.line) + 1], c.text) << c.what;
  }
}

TEST(AveragesSection, SystemEvents) {
  struct Case {
    const char* what;
    // In the order in which the lines are printed; the initializers below depend on it.
    Count sysop, illegal, forced, time_limit, inactivity, new_users;
    Lines lines;
  } cases[] = {
      {"none: no lines and no rule", 0, 0, 0, 0, 0, 0, {" "}},
      {"all six, illegal logons after the sysop line as Other",
       1,
       2,
       3,
       4,
       5,
       6,
       {blanks(11) + "Users ATTEMPTING to logon as SysOp " + dots(13) + "   1",
        blanks(11) + "Other ILLEGAL logon attempts " + dots(19) + "   2",
        blanks(11) + "Users FORCED off by SysOp " + dots(22) + "   3",
        blanks(11) + "Users EXCEEDING their time limit " + dots(15) + "   4",
        blanks(11) + "Users logged off after 5 min. for NO ACTIVITY " + dots(2) + "   5",
        blanks(11) + "New users logging on " + dots(27) + "   6", test_rule, " "}},
      {"only new users, a count of five digits",
       0,
       0,
       0,
       0,
       0,
       12345,
       {blanks(11) + "New users logging on " + dots(27) + "2345", test_rule, " "}},
  };
  for (const auto& c : cases) {
    AveragesRun t;
    StatsStore& st = t.parts.store;
    st.function_counts[fn::downloads] = st.function_counts[fn::uploads] = 0;  // no chart after the events
    st.sysop_attempt_count = c.sysop;
    st.illegal_logon_count = c.illegal;
    st.forced_off_count = c.forced;
    st.time_limit_count = c.time_limit;
    st.inactivity_count = c.inactivity;
    st.new_user_count = c.new_users;
    write_averages_section(t.ctx);
    const Lines lines = t.lines();
    // The title, the rule, the 18 table lines and the table's rule take indexes 0 to 20, and
    // without a chart the events are the rest.
    EXPECT_EQ(Lines(lines.begin() + 21, lines.end()), c.lines) << c.what;
    // Leaves out the last two lines, the rule and the blank one. An event line is 59 characters
    // and a count of 4. With no events there are 22 lines and the loop does not run.
    for (size_t i = 21; i + 2 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 63u) << c.what;
  }
}

TEST(AveragesSection, NoTransfersNoChart) {
  AveragesRun t;
  // Just the totals are cleared. The protocol counters keep their values, so this also shows that
  // the totals alone decide whether there is a chart.
  t.parts.store.function_counts[fn::downloads] = 0;
  t.parts.store.function_counts[fn::uploads] = 0;
  write_averages_section(t.ctx);
  const Lines lines = t.lines();
  // Title and rule, 18 table lines and a rule, two events with their rule, and the blank line: 2 +
  // 19 + 3 + 1.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines.back(), " ");
}

TEST(AveragesSection, UploadsOnly) {
  AveragesRun t;
  StatsStore& st = t.parts.store;
  st.function_counts[fn::downloads] = 0;
  // The chart's own download counts in transfer_counts are left as they were, yet no download bar
  // is expected once the total is 0.
  st.function_counts[fn::xmodem_down] = st.function_counts[fn::ymodem_down] = 0;
  write_averages_section(t.ctx);
  // Xmodem and external up 50 each: M 50, step 3.
  const std::string up = "..#.........#.";
  const Lines rows = {
      transfer_row("51% :", ".............."), transfer_row("    :", up), transfer_row("45% :", up),
      transfer_row("    :", up), transfer_row("39% :", up), transfer_row("    :", up),
      transfer_row("33% :", up), transfer_row("    :", up), transfer_row("27% :", up),
      transfer_row("    :", up), transfer_row("21% :", up), transfer_row("    :", up),
      transfer_row("15% :", up), transfer_row("    :", up), transfer_row(" 9% :", up),
      transfer_row("    :", up), transfer_row(" 3% :", up),
  };
  const Lines lines = t.lines();
  ASSERT_GT(lines.size(), 25u);
  EXPECT_EQ(Lines(lines.begin() + 25, lines.end()), chart(rows));
  // These are the seven download rows of the table; the share is the last six of their 76
  // characters.
  for (int line : {12, 13, 14, 15, 16, 17, 18}) {
    EXPECT_EQ(lines[static_cast<size_t>(line) + 1].substr(70), zero) << line;
  }
}

// A value that cannot be worked out ends the section at its line: the figure step keeps
// the values before it, and the bulletin and the printed copy hold the lines before it.
TEST(AveragesSection, FailuresEndTheRunAtTheirLine) {
  struct Case {
    const char* what;
    void (*set_up)(StatsStore&);
    int code;
    size_t values_found;  // averages and efficiency shares worked out
    size_t lines_written;
  } cases[] = {
      {"no days", [](StatsStore& st) { st.day_count = 0; }, code::division_by_zero, 0, 3},
      {"no counted calls for the minutes per call", [](StatsStore& st) { st.total_calls = 0; },
       code::division_by_zero, 1, 4},
      {"week-day minutes without week-days", [](StatsStore& st) { st.weekday_day_count = 0; },
       code::division_by_zero, 11, 16},
      {"weekend minutes without weekend days", [](StatsStore& st) { st.weekend_minutes = 10; },
       code::division_by_zero, 12, 17},
      {"a protocol share above 32767 for the chart",
       [](StatsStore& st) {
         // 400 uploads against a total of 1 make 40000 percent, too much for the chart's bars. The
         // table itself is finished, with all 14 values. The 27 lines are the 25 up to the chart
         // plus its opening blank line and rule.
         st.function_counts[fn::uploads] = 1;
         st.function_counts[fn::xmodem_up] = 400;
         st.transfer_counts[3] = 400;
       },
       code::overflow, 14, 27},
  };
  for (const auto& c : cases) {
    AveragesRun t;
    // Switched on so that the printed copy can be compared with the bulletin at the end.
    t.parts.output.printing = true;
    c.set_up(t.parts.store);
    // The figure step by itself does not throw: it returns the values found so far along with the
    // failure.
    const Worked<AveragesFigures> worked = averages_figures(t.parts.store);
    ASSERT_TRUE(worked.failure) << c.what;
    try {
      // Asking for a value that is not there raises the kept failure, which is how its code can be
      // read here.
      worked.need(false);
      ADD_FAILURE() << c.what << ": the figure step kept no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.what;
    }
    EXPECT_EQ(worked.figures.averages.size() + worked.figures.efficiency.size(), c.values_found) << c.what;
    try {
      // The whole section must now fail with the same code, this time after writing the lines that
      // come first.
      write_averages_section(t.ctx);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.what;
    }
    EXPECT_EQ(t.lines().size(), c.lines_written) << c.what;
    // The bulletin ends with a complete line, so no part of the failed one got out.
    EXPECT_EQ(t.bytes().substr(t.bytes().size() - 2), "\r\n") << c.what;
    EXPECT_EQ(t.printed(), t.bytes()) << c.what;
  }
}

// A failure in the report leaves the bulletin being written to the run's error exit,
// which throws it away: the old one stays as it was.
TEST(AveragesSection, FailureKeepsTheOldBulletin) {
  FakePlatform fake;
  // The bulletin already in place, under the name that the path and number below lead to.
  fake.fs.add_file("\\BBS\\BULLET1.BBS", "OLD BULLETIN\r\n");
  ReportParts parts;
  ReportContext ctx = parts.context(fake);
  parts.settings.bbs_path = "\\BBS";
  parts.settings.bulletin_number = "1";
  set_up_period(parts.store);
  // Makes the very first average fail, when the title and the table's heading have already gone to
  // the new bulletin.
  parts.store.day_count = 0;
  open_bulletin(ctx);
  int failure = 0;
  try {
    write_averages_section(ctx);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    failure = f.code;
    // Closing after a failure, without any step that would put the new bulletin in place of the
    // old one.
    close_report_output(parts.output, fake.printer);
  }
  EXPECT_EQ(failure, code::division_by_zero);
  EXPECT_EQ(fake.fs.contents("\\BBS\\BULLET1.BBS"), "OLD BULLETIN\r\n");
  // The full list of files shows that nothing of the unfinished bulletin stays behind under
  // another name.
  EXPECT_EQ(fake.fs.files(), std::vector<std::string>{"BBS\\BULLET1.BBS"});
}

}  // namespace
}  // namespace vortalux
