/*
 * Checks the period choice and the date test against fixed dates, with today passed in so that no
 * result depends on the clock. Accepted texts must give exact bounds and no error; refused ones
 * must give an error that quotes the faulty part and leave both dates empty. period_problem is
 * also called directly, for bounds that choose_period would turn away by their length.
 */
#include "run/period.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vortalux {
namespace {

TEST(ChoosePeriod, FromTodaysDate) {
  struct Case {
    CalendarDate today;
    std::string when, start, end;
  };
  // The cases sit where day counting could slip: month ends, leap days, New Year, and the first
  // day of a month or week.
  const std::vector<Case> cases = {
      {{2026, 12, 5}, "last-month", "11/01/26", "11/30/26"},
      {{2027, 1, 10}, "last-month", "12/01/26", "12/31/26"},  // across New Year
      {{2028, 3, 31}, "last-month", "02/01/28", "02/29/28"},  // a leap year's February
      {{2027, 3, 1}, "last-month", "02/01/27", "02/28/27"},
      {{1999, 1, 2}, "last-month", "12/01/98", "12/31/98"},
      {{2026, 12, 5}, "this-month", "12/01/26", "12/05/26"},
      {{2026, 12, 1}, "this-month", "12/01/26", "12/01/26"},
      {{2026, 12, 5}, "yesterday", "12/04/26", "12/04/26"},
      {{2027, 1, 1}, "yesterday", "12/31/26", "12/31/26"},
      {{2024, 3, 1}, "yesterday", "02/29/24", "02/29/24"},
      // 12/05/26 is a Saturday: its week began on Sunday 11/29/26.
      {{2026, 12, 5}, "last-week", "11/22/26", "11/28/26"},
      {{2026, 11, 29}, "last-week", "11/22/26", "11/28/26"},  // a Sunday
      {{2027, 1, 5}, "last-week", "12/27/26", "01/02/27"},    // across New Year
      {{2026, 12, 5}, "11/01/26-11/30/26", "11/01/26", "11/30/26"},
      {{2026, 12, 5}, "12/15/26-01/15/27", "12/15/26", "01/15/27"},
      {{2026, 12, 5}, "02/29/24-02/29/24", "02/29/24", "02/29/24"},
  };
  for (const Case& c : cases) {
    PeriodChoice p = choose_period(c.when, c.today);
    EXPECT_EQ(p.error, "") << c.when;
    // Both bounds are joined into one string, so a failure shows the whole period beside the day
    // it was counted from.
    EXPECT_EQ(p.start + "-" + p.end, c.start + "-" + c.end) << c.when << " on " << c.today.year << "-"
                                                            << c.today.month << "-" << c.today.day;
  }
}

TEST(ChoosePeriod, BadTextsNameThemselves) {
  struct Case {
    std::string when, names;
  };
  // Texts without the 8-dash-8 shape are quoted whole: 1/1/26-12/05/26 has its dash at index 6.
  // Those with it get as far as the date test, which quotes the bad bound alone. In the last case
  // 00 is 2000 and 99 is 1999, so the end comes first.
  for (const Case& c : std::vector<Case>{{"lastmonth", "'lastmonth'"},
                                         {"", "''"},
                                         {"2026-11-01", "'2026-11-01'"},
                                         {"11/01/26", "'11/01/26'"},
                                         {"11/31/26-12/05/26", "'11/31/26' is not a date"},
                                         {"02/29/27-03/01/27", "'02/29/27' is not a date"},
                                         {"13/01/26-13/02/26", "'13/01/26'"},
                                         {"1/1/26-12/05/26", "'1/1/26-12/05/26'"},
                                         {"11/30/26-11/01/26", "ends (11/01/26) before it starts (11/30/26)"},
                                         {"01/01/00-12/31/99", "before it starts"}}) {
    PeriodChoice p = choose_period(c.when, {2026, 12, 5});
    EXPECT_NE(p.error.find(c.names), std::string::npos) << c.when << ": " << p.error;
    // Joining the two dates checks in one step that neither was left behind.
    EXPECT_EQ(p.start + p.end, "") << c.when;
  }
}

TEST(PeriodProblem, RealDatesInOrder) {
  EXPECT_EQ(period_problem("11/01/26", "11/30/26"), "");
  EXPECT_EQ(period_problem("12/31/99", "01/01/00"), "");  // 1999 to 2000
  EXPECT_EQ(period_problem("11/01/26", "11/01/26"), "");
  EXPECT_NE(period_problem("", "11/30/26"), "");
  EXPECT_NE(period_problem("11/01/26", "11/00/26"), "");
  // The trailing space alone makes the bound no date, so texts must match exactly and are not
  // trimmed.
  EXPECT_NE(period_problem("11/01/26 ", "11/30/26"), "");
}

}  // namespace
}  // namespace vortalux
