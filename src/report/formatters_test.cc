/*
 * Checks the formatters through one common function type, so that a table row can name any of
 * them. Fixture supplies the store and narrows the table's int values to Count. The tests go from
 * computed values in each form, through the fixed texts for zero cases, to the values just past
 * those cases and the failure on a zero base. The last one checks that results do not build up
 * between calls.
 */
#include "report/formatters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "core/store.h"

namespace vortalux {
namespace {

// Every formatter in one form: the store is read by the week-day and weekend shares only.
using Formatter = std::string (*)(const StatsStore&, Count, Count, int);

// The formatter is a template argument, so each instance is an ordinary function that converts to
// the Formatter pointer. The store is accepted and ignored.
template <std::string (*F)(Count, Count, int)>
std::string plain(const StatsStore&, Count value, Count base, int mode) {
  return F(value, base, mode);
}

const Formatter format_average_ = plain<format_average>;
const Formatter format_percent_ = plain<format_percent>;
const Formatter format_percent_baud_ = plain<format_percent_baud>;
const Formatter format_percent_or_zero_ = plain<format_percent_or_zero>;
const Formatter format_day_share_ = plain<format_day_share>;
// These two already take the store first and need no adapter.
const Formatter format_weekday_share_ = format_weekday_share;
const Formatter format_weekend_share_ = format_weekend_share;

struct Fixture {
  // Each Fixture has its own store, so minutes set for one case cannot reach another.
  StatsStore store;

  std::string format(Formatter f, int value, int base, int mode) {
    return f(store, static_cast<Count>(value), static_cast<Count>(base), mode);
  }
};

// The value text table: each value in its three forms (mode positive, 0 and -1).
TEST(Formatters, ValueTextInEachMode) {
  // For 1000 of 1 the value 1000.05 has its point in the fifth place and stays whole in the bare
  // form. The six-character form keeps its last five characters, "00.05", and the nine-character
  // form its first five, "1000.". For 1 of 3000, .0333 + .05 is about .0833, which is written with
  // an exponent and so shows as 0.
  struct Case {
    const char* what;
    Formatter f;
    int value, base;
    std::string bare, six, nine;
  } cases[] = {
      {"1 of 3, percent: 33.3833", format_percent_, 1, 3, "33.3", " 33.3%", " 33.3%   "},
      {"3 of 3, percent: 100.05", format_percent_, 3, 3, "100", "  100%", " 100%    "},
      {"1 of 4, percent: 25.05 keeps .0 after two digits", format_percent_, 1, 4, "25.0", " 25.0%", " 25.0%   "},
      {"1 of 20, percent: 5.05 drops .0 after one digit", format_percent_, 1, 20, "5", "    5%", " 5%      "},
      {"10 of 4, average: 2.55", format_average_, 10, 4, "2.5", "  2.5%", " 2.5%    "},
      {"1 of 1000, percent: .15", format_percent_, 1, 1000, ".1", "   .1%", " .1%     "},
      {"1 of 3000, percent: exponent form", format_percent_, 1, 3000, "0", "    0%", " 0%      "},
      {"0 of 5, average: .05 is exponent form", format_average_, 0, 5, "0", "    0%", " 0%      "},
      {"100 minutes in one day", format_day_share_, 100, 1, "6.9", "  6.9%", " 6.9%    "},
      {"10 minutes in one day", format_day_share_, 10, 1, ".6", "   .6%", " .6%     "},
      {"720 minutes in one day", format_day_share_, 720, 1, "50", "   50%", " 50%     "},
      {"30 minutes in one day: 2.08, .0 dropped", format_day_share_, 30, 1, "2", "    2%", " 2%      "},
      {"24 of 2, average: 12.05", format_average_, 24, 2, "12.0", " 12.0%", " 12.0%   "},
      {"4 of 2, average: 2.05", format_average_, 4, 2, "2", "    2%", " 2%      "},
      {"2 of 3, percent: 66.7166", format_percent_, 2, 3, "66.7", " 66.7%", " 66.7%   "},
      {"1000 of 1, average: point in the fifth place is not cut", format_average_, 1000, 1, "1000.05",
       "00.05%", " 1000.   "},
      {"1440 minutes over 2 days: whole, no point", format_day_share_, 1440, 2, "50", "   50%", " 50%     "},
  };
  for (const auto& c : cases) {
    Fixture fx;
    EXPECT_EQ(fx.format(c.f, c.value, c.base, 1), c.bare) << c.what;
    // Any positive mode must give the bare form, not 1 alone; likewise -2 must fall in with 0
    // below.
    EXPECT_EQ(fx.format(c.f, c.value, c.base, 7), c.bare) << c.what;
    EXPECT_EQ(fx.format(c.f, c.value, c.base, 0), c.six) << c.what;
    EXPECT_EQ(fx.format(c.f, c.value, c.base, -2), c.six) << c.what;
    EXPECT_EQ(fx.format(c.f, c.value, c.base, -1), c.nine) << c.what;
  }
}

TEST(Formatters, ZeroCasesAppendFixedTextsWithoutDividing) {
  struct Case {
    const char* what;
    Formatter f;
    int value, base;
    // One of the two is 0 in the (N/A) rows and the other 1, so a share that looked at the wrong
    // minutes would divide by the base of 0 and fail.
    int weekday_minutes, weekend_minutes;
    std::string text;
  } cases[] = {
      {"baud share of no calls", format_percent_baud_, 0, 0, 1, 1, " 0%      "},
      {"baud share of no calls, any base", format_percent_baud_, 0, 5, 1, 1, " 0%      "},
      {"share of a zero total", format_percent_or_zero_, 3, 0, 1, 1, "    0%"},
      {"share of a zero count", format_percent_or_zero_, 0, 5, 1, 1, "    0%"},
      {"week-day share without week-day minutes", format_weekday_share_, 0, 0, 0, 1, " (N/A)"},
      {"the test is on the minutes, not on the value", format_weekday_share_, 30, 0, 0, 1, " (N/A)"},
      {"weekend share without weekend minutes", format_weekend_share_, 0, 0, 1, 0, " (N/A)"},
  };
  for (const auto& c : cases) {
    // The fixed texts must come out the same in every form, even where their width does not match
    // the mode.
    for (int mode : {1, 0, -1}) {
      Fixture fx;
      fx.store.weekday_minutes = static_cast<Count>(c.weekday_minutes);
      fx.store.weekend_minutes = static_cast<Count>(c.weekend_minutes);
      EXPECT_EQ(fx.format(c.f, c.value, c.base, mode), c.text) << c.what << ", mode " << mode;
    }
  }
}

TEST(Formatters, PastTheZeroCaseTheyCompute) {
  Fixture fx;
  // Nonzero minutes take both shares past their (N/A) case to the division.
  fx.store.weekday_minutes = 100;
  fx.store.weekend_minutes = 100;
  EXPECT_EQ(fx.format(format_percent_baud_, 1, 3, -1), " 33.3%   ");
  EXPECT_EQ(fx.format(format_percent_or_zero_, 1, 4, 0), " 25.0%");
  EXPECT_EQ(fx.format(format_weekday_share_, 100, 1, 0), "  6.9%");
  EXPECT_EQ(fx.format(format_weekend_share_, 720, 1, 0), "   50%");
}

// format_percent_or_zero is left out because it answers a base of 0 with its fixed text. The baud
// share is given a value of 1, since 0 would return before the division.
TEST(Formatters, ZeroBaseIsADivisionFailure) {
  struct Case {
    const char* what;
    Formatter f;
    int value;
  } cases[] = {
      {"average", format_average_, 5},
      {"average of nothing", format_average_, 0},
      {"percent", format_percent_, 1},
      {"baud share past its zero case", format_percent_baud_, 1},
      {"day share", format_day_share_, 60},
      {"week-day minutes without week-days", format_weekday_share_, 30},
      {"weekend minutes without weekend days", format_weekend_share_, 30},
  };
  for (const auto& c : cases) {
    Fixture fx;
    // With 0 minutes the two shares would return (N/A) and never reach the zero base.
    fx.store.weekday_minutes = 30;
    fx.store.weekend_minutes = 30;
    try {
      fx.format(c.f, c.value, 0, 0);
      // Reached only when the formatter returned a text; the expected failure jumps over it to the
      // handler, which checks its code.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, code::division_by_zero) << c.what;
    }
  }
}

// Each call gives its own text; nothing is carried from one call to the next.
TEST(Formatters, EachCallGivesItsOwnText) {
  // The expected text is two adjacent literals that the language joins: 2.5 for the average, then
  // 250 for 10 of 4 in percent, cut from 250.05.
  EXPECT_EQ("Averaging " + format_average(10, 4, 1) + format_percent_or_zero(10, 4, 1), "Averaging 2.5" "250");
  EXPECT_EQ(format_average(10, 4, 1), "2.5");
}

}  // namespace
}  // namespace vortalux
