/*
 * Runs write_header_section on a small made-up board and compares the bulletin line by line.
 * HeaderRun fills the store from a list of users; each test then switches on the settings it needs
 * before the call, because the figures are worked out during it. The expected text is built from
 * opening, the lines that start every header, extended with plus. Some tests also look at the kept
 * figures, the raw bytes, the printed copy or the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report.h"
#include "report/test_bulletin.h"

namespace vortalux {
namespace {

// Plain ints, so that cases are easy to write; HeaderRun narrows them to the store's Count.
struct User {
  std::string name;
  int calls, messages, uploads, downloads, drops;
};

// Sets the period and the users but no show flag, so a test gets performers or droppers only by
// asking for them.
struct HeaderRun : TestBulletin {
  explicit HeaderRun(const std::vector<User>& users) {
    Settings& s = parts.settings;
    s.period_start = "10/01/87";
    s.period_end = "10/31/87";
    StatsStore& st = parts.store;
    st.user_count = static_cast<long long>(users.size());
    for (auto* t : {&st.user_calls, &st.user_messages, &st.user_uploads, &st.user_downloads, &st.user_drops}) {
      // The tables need their size before the loop below assigns to them.
      t->create(st.user_count);
    }
    st.user_names.create(st.user_count);
    for (long long i = 1; i <= st.user_count; ++i) {
      // The store counts users from 1 and the vector from 0.
      const User& u = users[static_cast<size_t>(i - 1)];
      st.user_names[i] = u.name;
      st.user_calls[i] = static_cast<Count>(u.calls);
      st.user_messages[i] = static_cast<Count>(u.messages);
      st.user_uploads[i] = static_cast<Count>(u.uploads);
      st.user_downloads[i] = static_cast<Count>(u.downloads);
      st.user_drops[i] = static_cast<Count>(u.drops);
      st.drop_total = static_cast<Count>(st.drop_total + u.drops);
    }
  }
  // Covers the five performer settings; the dropper list and the quotations are switched on
  // separately.
  void all_high(int16_t on) {
    Settings& s = parts.settings;
    s.show_high_caller = s.show_high_writer = s.show_high_uploader = s.show_high_downloader =
        s.show_high_dropper = on;
  }
};

// Chosen for its ties: BOB and CAROL both have 7 calls, which tests who is named High Caller, and
// ALICE and CAROL both have 2 drops, which tests the order of the dropper list.
const std::vector<User> board = {
    {"ALICE SMITH", 5, 2, 1, 3, 2},
    {"BOB JONES", 7, 0, 0, 4, 5},
    {"CAROL KING", 7, 3, 2, 1, 2},
    {"DAVE", 1, 0, 0, 0, 3},
};

const std::string period_line = std::string(16, ' ') + "[ Reporting period:  10/01/87 -- 10/31/87 ]";
const std::string ten(10, ' ');

// The form feed stands as a line of its own because write_title follows it with a line end.
std::vector<std::string> opening(const TestBulletin&) { return {"\f", start_texts::title_line(), test_rule, " "}; }

// Takes the first list by value, so calls can be nested without changing the lists passed in.
std::vector<std::string> plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HeaderSection, EverythingShown) {
  HeaderRun t(board);
  Settings& s = t.parts.settings;
  t.all_high(1);
  s.show_quotes = 1;
  s.show_dropper_list = 1;
  // Equal to the drops of ALICE and CAROL, so the case also shows that reaching the threshold is
  // enough; all four users are listed.
  s.dropper_threshold = 2;
  s.header_line_count = 2;
  s.header_line_1 = "WELCOME TO THE BOARD";
  s.header_line_2 = "Second header";
  write_header_section(t.ctx);
  const std::vector<std::string> expected = plus(
      opening(t),
      {
          "WELCOME TO THE BOARD",
          "Second header",
          " ",
          period_line,
          " ",
          test_rule,
          "     \"Each and every User has their own contribution to make to a BBS,",
          "      which is subject to their outlook on life...\"",
          std::string(39, ' ') + "(SysOp's Lament, book 2, pg. 227)",
          test_rule,
          "      The following Users have been singled out for their outstanding",
          std::string(13, ' ') + "performances... (depending on your point of view)",
          test_rule,
          // BOB JONES called first among the two with 7 calls.
          ten + "High Caller ....... " + "BOB JONES .........." + " " + "  7",
          ten + "High Writer ....... " + "CAROL KING ........." + " " + "  3",
          ten + "High Uploader ..... " + "CAROL KING ........." + " " + "  2" + "  (vs." + "  1" + " D/L's)",
          ten + "High Downloader ... " + "BOB JONES .........." + " " + "  4" + "  (vs." + "  0" + " U/L's)",
          ten + "High CXR Dropper .. " + "BOB JONES .........." + " " + "  5",
          test_rule,
          " ",
          test_rule,
          "    \"Dropping carrier (CXR) is like walking out of a good friend's house",
          "     without saying goodbye...\" (SysOp's Lament, book 3, pg. 119)",
          test_rule,
          ten + "The following Users have dropped CXR more than the norm.",
          std::string(26, ' ') + "* PLEASE USE CAUTION! *",
          test_rule,
          // Highest count first, equal counts in roster order.
          std::string(11, ' ') + "BOB JONES .........." + " you have DROPPED CXR" + "  5" + " times.",
          std::string(11, ' ') + "DAVE ..............." + " you have DROPPED CXR" + "  3" + " times.",
          std::string(11, ' ') + "ALICE SMITH ........" + " you have DROPPED CXR" + "  2" + " times.",
          std::string(11, ' ') + "CAROL KING ........." + " you have DROPPED CXR" + "  2" + " times.",
          test_rule,
          " ",
      });
  EXPECT_EQ(t.lines(), expected);
  // Checked on the raw bytes as well, to pin down the exact line end after the form feed.
  EXPECT_EQ(t.bytes().substr(0, 3), "\x0c\r\n");
  // The High Uploader line: 10 blanks, 20 for the label, 20 for the name, a blank, 3 for the
  // count, and 16 for the downloads it is set against.
  EXPECT_EQ(t.lines()[19].size(), 70u);
  // BOB's dropper line: 11 blanks, 20 for the name, 21 for the text, 3 for the count and 7 for the
  // ending.
  EXPECT_EQ(t.lines()[31].size(), 62u);
  EXPECT_TRUE(t.parts.output.figures.droppers_shown);
  EXPECT_EQ(t.parts.output.figures.droppers.size(), 4u);
}

// A count of 3 checks that anything above 2 still gives two lines. The blank line after the header
// lines appears only when there are some.
TEST(HeaderSection, HeaderLineCounts) {
  struct Case {
    int16_t count;
    std::vector<std::string> middle;
  } cases[] = {
      {0, {}},
      {1, {"Line one", " "}},
      {2, {"Line one", "Line two", " "}},
      {3, {"Line one", "Line two", " "}},
  };
  for (const auto& c : cases) {
    HeaderRun t(board);
    t.parts.settings.header_line_count = c.count;
    t.parts.settings.header_line_1 = "Line one";
    t.parts.settings.header_line_2 = "Line two";
    write_header_section(t.ctx);
    // No high setting: no performers and no droppers, only the line " ".
    EXPECT_EQ(t.lines(), plus(plus(opening(t), c.middle), {period_line, " "})) << c.count;
  }
}

TEST(HeaderSection, DropperListNeedsAHighSetting) {
  HeaderRun t(board);
  t.parts.settings.show_dropper_list = 1;
  // Would admit every user of the board, so the empty list below comes from the missing high
  // setting and not from the threshold.
  t.parts.settings.dropper_threshold = 1;
  t.parts.settings.show_quotes = 1;
  write_header_section(t.ctx);
  // The quotations are on as well, yet neither appears: each belongs to a part that is not
  // written.
  EXPECT_EQ(t.lines(), plus(opening(t), {period_line, " "}));
  EXPECT_FALSE(t.parts.output.figures.droppers_shown);
  EXPECT_TRUE(t.parts.output.figures.droppers.empty());
}

// With nobody dropping carrier the performer's line goes, but the rules around its place stay.
TEST(HeaderSection, OnlyTheHighDropper) {
  struct Case {
    const char* what;
    std::vector<User> users;
    int16_t quotes;
    std::vector<std::string> performers;
  } cases[] = {
      {"someone dropped carrier", board, 0, {ten + "High CXR Dropper .. " + "BOB JONES .........." + " " + "  5"}},
      {"nobody dropped carrier", {{"ALICE SMITH", 5, 2, 1, 3, 0}}, 0, {}},
      {"with the quotation",
       {{"ALICE SMITH", 5, 2, 1, 3, 1}},
       1,
       {"     \"Each and every User has their own contribution to make to a BBS,",
        "      which is subject to their outlook on life...\"",
        std::string(39, ' ') + "(SysOp's Lament, book 2, pg. 227)", test_rule,
        "      The following Users have been singled out for their outstanding",
        std::string(13, ' ') + "performances... (depending on your point of view)", test_rule,
        ten + "High CXR Dropper .. " + "ALICE SMITH ........" + " " + "  1"}},
  };
  for (const auto& c : cases) {
    HeaderRun t(c.users);
    t.parts.settings.show_high_dropper = 1;
    t.parts.settings.show_quotes = c.quotes;
    write_header_section(t.ctx);
    // Of the two blank lines at the end, the first closes the performers and the second stands for
    // the dropper list that is not shown.
    auto expected = plus(plus(plus(opening(t), {period_line, " ", test_rule}), c.performers), {test_rule, " ", " "});
    EXPECT_EQ(t.lines(), expected) << c.what;
  }
}

TEST(HeaderSection, PerformerLinesLeftOutOrKept) {
  // Nobody called at a counted speed, wrote, uploaded or downloaded: only the High Caller
  // line stays, with an empty name.
  HeaderRun t({{"ALICE SMITH", 0, 0, 0, 0, 0}, {"BOB JONES", 0, 0, 0, 0, 0}});
  t.all_high(1);
  write_header_section(t.ctx);
  // The empty name still fills its field: one blank and 19 dots make the 20 characters.
  auto expected = plus(opening(t), {period_line, " ", test_rule,
                                    ten + "High Caller ....... " + " ..................." + " " + "  0",
                                    test_rule, " ", " "});
  EXPECT_EQ(t.lines(), expected);
}

// The name has 23 characters and is cut to 20. Counts keep their last three digits, so 1234 shows
// as 234 and 1001 as 001, with its zeros.
TEST(HeaderSection, WideNamesAndCountsAreCut) {
  HeaderRun t({{"A VERY LONG NAME INDEED", 1234, 0, 0, 0, 1001}});
  t.parts.settings.show_high_caller = 1;
  t.parts.settings.show_dropper_list = 1;
  t.parts.settings.dropper_threshold = 1;
  write_header_section(t.ctx);
  auto lines = t.lines();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[7], ten + "High Caller ....... " + "A VERY LONG NAME IND" + " " + "234");
  EXPECT_EQ(lines[14], std::string(11, ' ') + "A VERY LONG NAME IND" + " you have DROPPED CXR" + "001" + " times.");
}

// A threshold below 1 admits users without drops, more of them than the period's drops.
TEST(HeaderSection, ThresholdBelowOneListsEveryone) {
  HeaderRun t({{"U1", 1, 0, 0, 0, 0}, {"U2", 1, 0, 0, 0, 2}, {"U3", 1, 0, 0, 0, 0}, {"U4", 1, 0, 0, 0, 0}});
  t.parts.settings.show_high_dropper = 1;
  t.parts.settings.show_dropper_list = 1;
  t.parts.settings.dropper_threshold = 0;
  write_header_section(t.ctx);
  auto lines = t.lines();
  ASSERT_EQ(lines.size(), 20u);
  const std::string lead(11, ' ');
  EXPECT_EQ(lines[14], lead + "U2 ................." + " you have DROPPED CXR" + "  2" + " times.");
  // U1, U3 and U4 are tied at 0 and keep their roster order behind U2.
  EXPECT_EQ(lines[15], lead + "U1 ................." + " you have DROPPED CXR" + "  0" + " times.");
  EXPECT_EQ(lines[16], lead + "U3 ................." + " you have DROPPED CXR" + "  0" + " times.");
  EXPECT_EQ(lines[17], lead + "U4 ................." + " you have DROPPED CXR" + "  0" + " times.");
  EXPECT_EQ(t.parts.output.figures.droppers.size(), 4u);
}

TEST(HeaderSection, FormFeedOnlyInTheFileAndTheScreenCleared) {
  HeaderRun t(board);
  t.parts.output.printing = true;
  // Text that would still hold the first row if the section did not clear the screen before the
  // title.
  t.fake.screen.write("left over from the collation");
  write_header_section(t.ctx);
  // The title is 76 characters, so 78 bytes take in its line end; a form feed in the printed copy
  // would shift the text and fail the comparison.
  EXPECT_EQ(t.printed().substr(0, 78), start_texts::title_line() + "\r\n");
  // Screen rows are 80 characters wide, so the 76 of the title and of the rule are followed by
  // four blanks.
  EXPECT_EQ(t.fake.screen.row_text(1), start_texts::title_line() + "    ");
  EXPECT_EQ(t.fake.screen.row_text(2), std::string(76, '\xC4') + "    ");
}

}  // namespace
}  // namespace vortalux
