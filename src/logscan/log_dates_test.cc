#include "logscan/log_dates.h"

#include <gtest/gtest.h>

namespace vortalux {
namespace {

TEST(LogDates, DateLines) {
  struct Case {
    std::string_view line;
    bool date_line;
  } cases[] = {
      {"14:22  JOHN SMITH at 2400 baud on Tue, 10/06/87", true},
      {"14:22  JOHN SMITH at 2400 baud on Tue, 12/22/26", true},
      {"14:22  JOHN SMITH at 2400 baud on Tue, 01/02/00", true},
      {"-- This callers log was created on 10/01/87", true},
      {"/5", true},                   // shorter than three: the whole line
      {"/", false},
      {"/x7", false},
      {"10/06/87 ", false},           // a trailing blank
      {"10/06/8", false},             // "6/8": the "/" must be third from the end
      {"      * Bulletin #5 read.", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_date_line(c.line), c.date_line) << c.line;
}

TEST(LogDates, CalendarKeys) {
  EXPECT_EQ(calendar_key("10/06/87"), 19871006);
  EXPECT_EQ(calendar_key("12/31/99"), 19991231);
  EXPECT_EQ(calendar_key("01/01/00"), 20000101);
  EXPECT_EQ(calendar_key("12/22/26"), 20261222);
  EXPECT_EQ(calendar_key("06/30/79"), 20790630);
  EXPECT_EQ(calendar_key("01/01/80"), 19800101);
  for (std::string_view bad : {"", "10/06/8", "10/06/870", "10-06-87", "1O/06/87", " 0/06/87"}) {
    EXPECT_EQ(calendar_key(bad), -1) << bad;
  }
}

// The start test: a date earlier than period_start is passed over.
TEST(LogDates, StartTest) {
  struct Case {
    std::string_view date, start;
    bool before;
  } cases[] = {
      {"09/30/87", "10/01/87", true},
      {"10/01/87", "10/01/87", false},
      {"10/02/87", "10/01/87", false},
      // A long log reaching back a year: "11/02/87" is greater by text than "10/01/88".
      {"11/02/87", "10/01/88", true},
      {"12/31/99", "01/01/00", true},
      {"01/01/00", "12/31/99", false},
      {"12/31/25", "01/01/26", true},
      {"01/02/26", "12/15/25", false},
      // Text rules when either side is no MM/DD/YY date.
      {"", "10/01/87", true},   // no log-on line read yet
      {"10/01/87", "", false},  // an empty period_start starts at once
      {"", "", false},
      {"baud/5", "10/01/87", false},  // "b" sorts after "1"
      {"10/01/87", "10/1/87", true},  // "0" sorts before "1"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(date_before(c.date, c.start), c.before) << c.date << " vs " << c.start;
  }
}

TEST(LogDates, EndTest) {
  struct Case {
    std::string_view date, end;
    bool past;
  } cases[] = {
      // Within one year of the 1980s: the same as the text rules.
      {"10/31/87", "10/31/87", false},
      {"11/01/87", "10/31/87", true},
      {"10/30/87", "10/31/87", false},
      {"12/30/87", "01/15/88", false},  // earlier year, greater text
      // Across New Year in calendar order: a later year ends the period even when
      // it is smaller by text.
      {"01/05/88", "12/31/87", true},
      {"01/01/00", "12/31/99", true},
      {"12/31/99", "01/15/00", false},
      {"01/01/26", "12/31/25", true},
      {"12/31/25", "12/31/25", false},
      // Text rules: nothing is past an end before any log-on line, and every date is
      // past an empty period_end.
      {"", "10/31/87", false},
      {"10/01/87", "", true},
      {"11/01/8x", "10/31/87", true},   // greater, and "8x" not less than "87"
      {"11/01/8x", "10/31/8z", false},  // "8x" is less than "8z"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(past_period_end(c.date, c.end), c.past) << c.date << " vs " << c.end;
  }
}

// The bounds worked out once give the answers of the tests made from the texts.
TEST(LogDates, PeriodBoundsAgreeWithTheDateTests) {
  const std::string_view dates[] = {"", "09/30/87", "10/01/87", "10/31/87", "11/01/87",
                                    "01/05/88", "12/31/99", "01/01/00", "11/01/8x", "baud/5"};
  const std::string_view bounds[] = {"", "10/01/87", "10/31/87", "12/31/87", "01/15/88",
                                     "01/01/00", "10/31/8z"};
  for (std::string_view start : bounds) {
    for (std::string_view end : bounds) {
      PeriodBounds period(start, end);
      for (std::string_view d : dates) {
        EXPECT_EQ(period.before_start(d, calendar_key(d)), date_before(d, start))
            << d << " start " << start;
        EXPECT_EQ(period.past_end(d, calendar_key(d)), past_period_end(d, end))
            << d << " end " << end;
      }
    }
  }
}

TEST(LogDates, PeriodEndMovedBack) {
  struct Case {
    std::string_view last, end;
    bool moves;
  } cases[] = {
      {"10/20/87", "10/31/87", true},
      {"10/31/87", "10/31/87", false},
      // An earlier month with a later day of the month: moved back all the same.
      {"09/20/87", "10/15/87", true},
      {"12/28/99", "01/15/00", true},
      {"12/28/25", "01/15/26", true},
      // Text rules compare the days of the month (characters 4 and 5) alone.
      {"", "10/31/87", true},
      {"10/2x/87", "10/15/87", false},
      {"10/0x/87", "10/15/87", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(log_ended_before(c.last, c.end), c.moves) << c.last << " vs " << c.end;
  }
}

}  // namespace
}  // namespace vortalux
