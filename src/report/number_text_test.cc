#include "report/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vortalux {
namespace {

TEST(NumberText, Forms) {
  struct Case {
    double value;
    std::string text;
  } cases[] = {
      {0, " 0"},
      {42, " 42"},
      {-7, "-7"},
      {-3, "-3"},
      {1000000, " 1000000"},
      {-0.0, " 0"},
      {0.5, " .5"},  // no zero before the point
      {-0.25, "-.25"},
      {143.0 / 60, " 2.383333333333333"},  // 16 significant digits
      {12.55, " 12.55"},
      {0.1, " .1"},
      {2.0 / 3, " .6666666666666666"},
      {100.05, " 100.05"},                         // trailing zeros of the 16 digits removed
      {3 - 4.440892098500626e-16, " 3"},           // rounds to a whole number: the point goes too
      {0.05, " 5E-002"},                           // below 0.1: exponent form
      {1.0 / 12, " 8.333333333333333E-002"},
      {0.00001, " 1E-005"},
      {-0.002, "-2E-003"},
      {4503599627370496.0, " 4.503599627370496E+015"},  // 2 to the power 52
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_text(c.value), c.text) << c.value;
  }
}

TEST(NumberText, PlainTextDropsTheSignPosition) {
  EXPECT_EQ(plain_number_text(42), "42");
  EXPECT_EQ(plain_number_text(0), "0");
  EXPECT_EQ(plain_number_text(0.5), ".5");
  EXPECT_EQ(plain_number_text(-7), "7");
}

}  // namespace
}  // namespace vortalux
