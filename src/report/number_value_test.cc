/*
 * Checks how number_value reads a number from the start of a text, including texts that hold none.
 */
#include "report/number_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vortalux {
namespace {

// An exponent without digits is dropped, so "1E" gives 1; "0x1F" stops at the x and gives 0, and a
// tab is not skipped as a blank is.
TEST(NumberValue, ReadsTheNumberAtTheStart) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"12", 12},       {"  7", 7},       {"5 ", 5},         {"05", 5},        {"-3", -3},
      {"+4", 4},        {".5", 0.5},      {"1.5E2", 150},    {"2D1", 20},      {"-2.5e-1", -0.25},
      {"1E", 1},        {"7abc", 7},      {"3-4", 3},        {"1 2", 1},       {"1.2.3", 1.2},
      {"", 0},          {"x", 0},         {"-", 0},          {".", 0},         {"\t5", 0},
      {"0x1F", 0},      {"inf", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(number_value(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberValue, HugeExponentIsInfinite) {
  EXPECT_TRUE(std::isinf(number_value("1E999")));
}

}  // namespace
}  // namespace vortalux
