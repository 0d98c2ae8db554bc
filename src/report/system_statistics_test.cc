/*
 * Checks the system statistics section by comparing the lines it leaves in an in-memory bulletin
 * with expected text. StatsRun fills a store with ten calls whose shares are easy to work out by
 * hand, and a test changes the few values it is about before calling write_system_statistics. The
 * expected section is put together from parts (title, core, totals, baud shares, week-days) in the
 * order of writing, so a case states which parts its settings let through. Further tests look at
 * single lines with awkward numbers and at sections that break off with a Failure.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "report/report.h"
#include "report/test_bulletin.h"

namespace vortalux {
namespace {

// Store and settings for one run. Slots count from 1, so the hour "08" is slot 9 and Friday, with
// Sunday first, is week-day 6. The hours, the week-days and the speed classes each add up to the
// same ten calls; a test that changes one of them must keep an eye on the totals the shares divide
// by.
struct StatsRun : TestBulletin {
  StatsRun() {
    StatsStore& st = parts.store;
    st.hour_labels.create(24);
    // Builds "00" to "23" from the slot number less one: slot 15 gives 14, that is "1" and "4".
    for (int h = 1; h <= 24; ++h) st.hour_labels[h] = std::string(1, char('0' + (h - 1) / 10)) + char('0' + (h - 1) % 10);
    st.calls_by_hour.create(24);
    st.calls_by_weekday.create(7);
    st.function_counts.create(fn::count);
    // Ten calls on two days: four at 08, three at 09, two at 14, one at 20; six on the
    // Friday, four on the Saturday.
    st.day_count = 2;
    st.busiest_day = "10/02/87";
    st.busiest_day_calls = 6;
    st.calls_300 = 1;
    st.calls_1200 = 2;
    st.calls_2400 = 7;
    st.calls_9600 = 0;
    // This total is the base of the baud shares, while the hourly chart divides by the calls entry
    // of function_counts. Tests set the two apart to make one or the other fail.
    st.total_calls = 10;
    st.function_counts[fn::calls] = 10;
    st.calls_by_hour[9] = 4;
    st.calls_by_hour[10] = 3;
    st.calls_by_hour[15] = 2;
    st.calls_by_hour[21] = 1;
    st.calls_by_weekday[6] = 6;
    st.calls_by_weekday[7] = 4;
    st.weekday_seen = 1;
  }
  // Gives every slot the value others, then overwrites the slots named in the map, whose keys are
  // slot numbers and not hours: {5, 16} puts 16 calls at "04".
  void hours(const std::map<int, int>& slots, int others = 0) {
    for (int h = 1; h <= 24; ++h) parts.store.calls_by_hour[h] = static_cast<Count>(others);
    for (const auto& [h, n] : slots) parts.store.calls_by_hour[h] = static_cast<Count>(n);
  }
  // The three lines of the block after its heading.
  std::vector<std::string> block() const {
    auto l = lines();
    // The bound i + 3 keeps the three lines after the heading inside the vector. If the heading is
    // not found, the empty result makes the comparison fail instead of reading past the end.
    for (size_t i = 0; i + 3 < l.size(); ++i) {
      if (l[i].rfind(":  Time frame", 0) == 0) return {l[i + 1], l[i + 2], l[i + 3]};
    }
    return {};
  }
};

using Lines = std::vector<std::string>;

// The first list is taken by value, so the shared constants such as title_part stay unchanged when
// a case appends to them.
Lines plus(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One pattern character stands for one slot, '#' for a filled bar cell three columns wide. With
// the five-character label and the last blank, 24 slots make a row of 78 characters.
std::string hourly_row(const std::string& label, const std::string& pattern) {
  std::string s = label;
  for (char c : pattern) s += c == '#' ? " \xDB " : "   ";
  return s + " ";
}

// Same scheme with ten columns a day, so seven days, the label and the last blank make 76
// characters.
std::string weekday_row(const std::string& label, const std::string& pattern) {
  std::string s = label;
  for (char c : pattern) s += c == '#' ? "   \xDB\xDB\xDB    " : "          ";
  return s + " ";
}

const Lines title_part = {std::string(27, ' ') + "[ System  Statistics ]", " "};

// The lines written whatever the settings are. Chart rows step down by 3 from 41, and a bar fills
// the rows not above its share: the 30 of slot 10 first shows at 29, the 20 of slot 15 at the
// unlabelled row for 20, and the 10 of slot 21 at the one for 8.
Lines core_part() {
  const std::string p9 = "........#...............";
  const std::string p9_10 = "........##..............";
  const std::string p9_10_15 = "........##....#.........";
  const std::string p_all = "........##....#.....#...";
  return {
      test_rule,
      std::string(8, ' ') + "=> Most active day was 10/02/87, with a total of 6 calls. <=",
      test_rule,
      std::string(16, ' ') + "Total calls received during reporting period",
      std::string(16, ' ') + "was 10 with an hourly break-down as follows:",
      test_rule,
      // Shares 40, 30, 20 and 10: M 40, step 3.
      hourly_row("41% :", "........................"),
      hourly_row("    :", p9),
      hourly_row("35% :", p9),
      hourly_row("    :", p9),
      hourly_row("29% :", p9_10),
      hourly_row("    :", p9_10),
      hourly_row("23% :", p9_10),
      hourly_row("    :", p9_10_15),
      hourly_row("17% :", p9_10_15),
      hourly_row("    :", p9_10_15),
      hourly_row("11% :", p9_10_15),
      hourly_row("    :", p_all),
      hourly_row(" 5% :", p_all),
      hourly_row("    :", p_all),
      test_rule,
      "Hr:  00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23  ",
      test_rule,
      " ",
      " ",
      " ",
      test_rule,
      ":  Time frame with MOST traffic was  :  Time frame with LEAST traffic was  :",
      ":         [ 08:00 to 09:00 ]         :         [ 00:00 to 01:00 ]          :",
      ":" + std::string(6, ' ') + "Averaging 2 calls per day" + std::string(5, ' ') + ":" + std::string(6, ' ') +
          "Averaging 0 calls per day" + std::string(6, ' ') + ":",
      ":" + std::string(7, ' ') + "for a total of 4 calls." + std::string(6, ' ') + ":" + std::string(6, ' ') +
          "for a total of 0 calls. " + std::string(7, ' ') + ":",
      test_rule,
  };
}

// The fields before the last are five characters wide, leading blank included; the 9600 count has
// no filling after it.
const Lines totals_part = {
    "Total calls:" + std::string(" 10  ") + "    300:" + " 1   " + "    1200:" + " 2   " + "    2400:" + " 7   " +
        "    9600:" + " 0",
    test_rule};

// Each share is nine characters wide, filled with blanks on the right: 1, 2, 7 and 0 of ten calls.
const Lines baud_part = {
    std::string(21, ' ') + "300:" + " 10.0%   " + "1200:" + " 20.0%   " + "2400:" + " 70.0%   " + "9600:" + " 0%      ",
    test_rule};

// Friday's 60 first shows in the row for 58 and Saturday's 40 in the row for 40, counting down by
// 3 from 61. The five lines before the rows are also used alone, for a chart that fails after its
// title.
Lines weekday_part() {
  const std::string fri = ".....#.", both = ".....##";
  return {
      " ",
      " ",
      test_rule,
      std::string(10, ' ') + "Daily call percentages over the 2 day reporting period.",
      test_rule,
      // Shares 60 and 40: M 60, step 3; the hourly chart had an even number of rows.
      weekday_row("61% :", "......."),
      weekday_row("    :", fri),
      weekday_row("55% :", fri),
      weekday_row("    :", fri),
      weekday_row("49% :", fri),
      weekday_row("    :", fri),
      weekday_row("43% :", fri),
      weekday_row("    :", both),
      weekday_row("37% :", both),
      weekday_row("    :", both),
      weekday_row("31% :", both),
      weekday_row("    :", both),
      weekday_row("25% :", both),
      weekday_row("    :", both),
      weekday_row("19% :", both),
      weekday_row("    :", both),
      weekday_row("13% :", both),
      weekday_row("    :", both),
      weekday_row(" 7% :", both),
      weekday_row("    :", both),
      weekday_row(" 1% :", both),
      test_rule,
      "        Sun       Mon       Tue       Wed       Thu       Fri       Sat",
      test_rule,
  };
}

TEST(SystemStatistics, WholeSection) {
  StatsRun t;
  t.parts.settings.show_system_stats = 1;
  t.parts.settings.show_call_breakdown = 1;
  write_system_statistics(t.ctx);
  EXPECT_EQ(t.lines(), plus(plus(plus(plus(title_part, core_part()), totals_part), baud_part), weekday_part()));
}

// The title needs either setting, the totals line needs the first and the baud shares the second.
// The week-day chart needs the second setting and a seen week-day, which is why the first two
// cases have weekday_seen set and still expect no chart.
TEST(SystemStatistics, SettingsLeaveLinesOut) {
  struct Case {
    int16_t system_stats, call_breakdown, weekday_seen;
    Lines expected;
  } cases[] = {
      {0, 0, 1, core_part()},
      {1, 0, 1, plus(plus(title_part, core_part()), totals_part)},
      {0, 1, 1, plus(plus(plus(title_part, core_part()), baud_part), weekday_part())},
      {1, 1, 0, plus(plus(plus(title_part, core_part()), totals_part), baud_part)},
      {0, 1, 0, plus(plus(title_part, core_part()), baud_part)},
  };
  for (const auto& c : cases) {
    // A new run for each case, because the bulletin in memory would otherwise still hold the lines
    // of the case before.
    StatsRun t;
    t.parts.settings.show_system_stats = c.system_stats;
    t.parts.settings.show_call_breakdown = c.call_breakdown;
    t.parts.store.weekday_seen = c.weekday_seen;
    write_system_statistics(t.ctx);
    const std::string what = "stats " + std::to_string(c.system_stats) + " breakdown " +
                             std::to_string(c.call_breakdown) + " seen " + std::to_string(c.weekday_seen);
    EXPECT_EQ(t.lines(), c.expected) << what;
  }
}

TEST(SystemStatistics, BusiestAndQuietestSlots) {
  const std::string b(1, ' ');
  auto blanks = [](size_t n) { return std::string(n, ' '); };
  // A case gives the days to divide by, the slots with a count of their own and the count of the
  // others. In the first, 16 and 11 calls over 5 days give 3.2 and 2.2. In the tie case slots 3
  // and 8 both hold 9 and slot 3 wins; slot 2 is the first with 0, so the quietest frame starts at
  // "01".
  struct Case {
    const char* what;
    int days;
    std::map<int, int> slots;
    int others;
    Lines block;
  } cases[] = {
      {"three-character averages on both sides; a two-digit quietest total widens the last line",
       5,
       {{5, 16}},
       11,
       {":         [ 04:00 to 05:00 ]         :         [ 00:00 to 01:00 ]          :",
        ":" + blanks(5) + "Averaging 3.2 calls per day" + blanks(4) + ":" + blanks(4) + "Averaging 2.2 calls per day" +
            blanks(6) + ":",
        ":" + blanks(6) + "for a total of 16 calls." + blanks(6) + ":" + blanks(6) + "for a total of 11 calls. " +
            blanks(7) + ":"}},
      {"the last slot is the busiest: its frame ends at 24",
       1,
       {{24, 12}, {7, 3}},
       5,
       {":         [ 23:00 to 24:00 ]         :         [ 06:00 to 07:00 ]          :",
        ":" + blanks(4) + "Averaging 12.0 calls per day" + blanks(4) + ":" + blanks(6) + "Averaging 3 calls per day" +
            blanks(6) + ":",
        ":" + blanks(6) + "for a total of 12 calls." + blanks(6) + ":" + blanks(6) + "for a total of 3 calls. " +
            blanks(7) + ":"}},
      {"ties: the earlier slot wins on both sides",
       3,
       {{3, 9}, {8, 9}, {2, 0}, {20, 0}},
       1,
       {":         [ 02:00 to 03:00 ]         :         [ 01:00 to 02:00 ]          :",
        ":" + blanks(6) + "Averaging 3 calls per day" + blanks(5) + ":" + blanks(6) + "Averaging 0 calls per day" +
            blanks(6) + ":",
        ":" + blanks(7) + "for a total of 9 calls." + blanks(6) + ":" + blanks(6) + "for a total of 0 calls. " +
            blanks(7) + ":"}},
      {"all slots 0: neither is found, both sides show the first slot",
       1,
       {},
       0,
       {":         [ 00:00 to 01:00 ]         :         [ 00:00 to 01:00 ]          :",
        ":" + blanks(6) + "Averaging 0 calls per day" + blanks(5) + ":" + blanks(6) + "Averaging 0 calls per day" +
            blanks(6) + ":",
        ":" + blanks(7) + "for a total of 0 calls." + blanks(6) + ":" + blanks(6) + "for a total of 0 calls. " +
            blanks(7) + ":"}},
      {"all slots equal: no quietest is found, it shows the first slot",
       1,
       {},
       2,
       {":         [ 00:00 to 01:00 ]         :         [ 00:00 to 01:00 ]          :",
        ":" + blanks(6) + "Averaging 2 calls per day" + blanks(5) + ":" + blanks(6) + "Averaging 2 calls per day" +
            blanks(6) + ":",
        ":" + blanks(7) + "for a total of 2 calls." + blanks(6) + ":" + blanks(6) + "for a total of 2 calls. " +
            blanks(7) + ":"}},
  };
  for (const auto& c : cases) {
    StatsRun t;
    t.parts.store.day_count = static_cast<Count>(c.days);
    // The slot counts no longer add up to ten. A base of 1000 keeps the hourly shares small, 16
    // calls being 1.6 per cent, so the chart is drawn and the block after it is reached.
    t.parts.store.function_counts[fn::calls] = 1000;
    t.hours(c.slots, c.others);
    write_system_statistics(t.ctx);
    EXPECT_EQ(t.block(), c.block) << c.what;
  }
}

// The total is the sum of the four classes, cut to five characters in the totals line but shown in
// full in the sentence above the chart. 12345 + 20000 gives " 32345", cut to " 3234"; 20000 +
// 20000 is 40000, which wraps to 40000 - 65536 = -25536 and is cut to "-2553".
TEST(SystemStatistics, TotalCallsLine) {
  struct Case {
    int c300, c1200, c2400, c9600;
    std::string totals, was;
  } cases[] = {
      {0, 0, 12345, 20000,
       "Total calls: 3234    300: 0       1200: 0       2400: 1234    9600: 20000",  // five-character fields cut
       "was 32345 with"},
      {20000, 0, 0, 20000,  // the sum wraps around
       "Total calls:-2553    300: 2000    1200: 0       2400: 0       9600: 20000", "was-25536 with"},
  };
  for (const auto& c : cases) {
    StatsRun t;
    t.parts.settings.show_system_stats = 1;
    t.parts.store.calls_300 = static_cast<Count>(c.c300);
    t.parts.store.calls_1200 = static_cast<Count>(c.c1200);
    t.parts.store.calls_2400 = static_cast<Count>(c.c2400);
    t.parts.store.calls_9600 = static_cast<Count>(c.c9600);
    write_system_statistics(t.ctx);
    auto lines = t.lines();
    // With the breakdown off, the totals line is followed by its rule alone, so it is the last
    // line but one.
    EXPECT_EQ(lines[lines.size() - 2], c.totals);
    // Two title lines and four lines of the core come first, which puts the sentence at index 6;
    // its text starts after 16 blanks.
    EXPECT_EQ(lines[6].substr(16, c.was.size()), c.was);
  }
}

// The classes are 0 but total_calls is still 10, so the division works and gives 0%. A total_calls
// of 0 is the failing case, tested further down.
TEST(SystemStatistics, NoCountedCallsGiveZeroBaudShares) {
  StatsRun t;
  t.parts.settings.show_call_breakdown = 1;
  t.parts.store.weekday_seen = 0;
  t.parts.store.calls_300 = t.parts.store.calls_1200 = t.parts.store.calls_2400 = t.parts.store.calls_9600 = 0;
  write_system_statistics(t.ctx);
  auto lines = t.lines();
  EXPECT_EQ(lines[lines.size() - 2], std::string(21, ' ') + "300:" + " 0%      " + "1200:" + " 0%      " + "2400:" +
                                         " 0%      " + "9600:" + " 0%      ");
}

// n must not exceed the size of l, or the end iterator would lie past the list.
Lines first(const Lines& l, size_t n) { return Lines(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(n)); }

// A figure that cannot be worked out ends the section where its lines would begin: the
// bulletin and the printed copy hold exactly the lines before it.
TEST(SystemStatistics, AFailingFigureEndsTheSectionBeforeItsLines) {
  const size_t frame_block = 5;  // the time frames' four lines and their rule
  // set_up is a plain function pointer, so the lambdas capture nothing and change the run they are
  // given. The expected lines stop where the missing figure is first needed; the third case
  // expects the whole core, since the shares come after it.
  struct Case {
    const char* what;
    void (*set_up)(StatsRun&);
    int code;
    Lines written;
  } cases[] = {
      {"no calls for the hourly chart", [](StatsRun& t) { t.parts.store.function_counts[fn::calls] = 0; },
       code::division_by_zero, first(core_part(), 6)},
      {"no days: the time frames' averages divide by zero", [](StatsRun& t) { t.parts.store.day_count = 0; },
       code::division_by_zero, first(core_part(), core_part().size() - frame_block)},
      {"baud shares without counted calls",
       [](StatsRun& t) {
         t.parts.settings.show_call_breakdown = 1;
         t.parts.store.total_calls = 0;
       },
       code::division_by_zero, plus(title_part, core_part())},
      {"a week-day share too large for a count, after the chart's title",
       [](StatsRun& t) {
         // Against a total of 1 the classes 1, 2 and 7 show as 100, 200 and 700 per cent, which
         // still fit. Friday's 400 calls would be 40000 per cent, more than the 32767 a 16-bit
         // count holds.
         t.parts.settings.show_call_breakdown = 1;
         t.parts.store.total_calls = 1;
         t.parts.store.calls_by_weekday[6] = 400;
       },
       code::overflow,
       plus(plus(plus(title_part, core_part()),
                 {std::string(21, ' ') + "300:" + " 100%    " + "1200:" + " 200%    " + "2400:" + " 700%    " +
                      "9600:" + " 0%      ",
                  test_rule}),
            first(weekday_part(), 5))},
  };
  for (const auto& c : cases) {
    StatsRun t;
    // Needed for the comparison with the printed copy below; it must be on before the section is
    // written.
    t.parts.output.printing = true;
    c.set_up(t);
    try {
      write_system_statistics(t.ctx);
      // Records the error and goes on, so the text checks below and the remaining cases still run.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.what;
    }
    EXPECT_EQ(t.lines(), c.written) << c.what;
    // Compares whole contents and not split lines, so line ends and a half-written last line count
    // too.
    EXPECT_EQ(t.printed(), t.bytes()) << c.what;
  }
}

}  // namespace
}  // namespace vortalux
