#include "logscan/line_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vortalux {
namespace {

TEST(LineText, LeadingNumber) {
  struct Case {
    std::string_view text;
    double value;
  } cases[] = {
      {"18 ", 18},  {"  7", 7},    {" 12a", 12}, {"", 0},     {"abc", 0},  {"1 2", 1},
      {"2.5", 2.5}, {"-5 ", -5},   {"+3", 3},    {".5", 0.5}, {"- 5", 0},  {"0x1", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(leading_number(c.text), c.value) << c.text;
}

TEST(LineText, TestsBeyondTheEndFail) {
  std::string_view s = "abcdef";
  EXPECT_TRUE(text_at(s, 1, "abc"));
  EXPECT_TRUE(text_at(s, 4, "def"));
  EXPECT_FALSE(text_at(s, 4, "defg"));  // would reach past the end
  EXPECT_FALSE(text_at(s, 7, "g"));
  EXPECT_TRUE(text_at(s, 7, ""));
  EXPECT_FALSE(text_at(s, 8, ""));
  EXPECT_FALSE(text_at(s, 0, "a"));
  EXPECT_EQ(char_at(s, 6), 'f');
  EXPECT_EQ(char_at(s, 7), no_char);
  EXPECT_EQ(char_at(s, 0), no_char);
  EXPECT_EQ(char_at("\xff", 1), 0xff);  // bytes above 127 are not negative
  EXPECT_EQ(mid(s, 5, 3), "ef");
  EXPECT_EQ(mid(s, 7, 3), "");
  EXPECT_EQ(mid(s, 2), "bcdef");
  EXPECT_EQ(right(s, 2), "ef");
  EXPECT_EQ(right(s, 13), "abcdef");
}

// The first occurrence, as the library's search finds it: needles of every length from
// one byte up, at the very start and end of the text, overlapping partial matches.
TEST(LineText, FindTextFindsTheFirstOccurrence) {
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::string text, needle;
    for (size_t k = rng() % 40; k > 0; --k) text += "ab"[rng() % 2];
    for (size_t k = rng() % 12 + 1; k > 0; --k) needle += "ab"[rng() % 2];
    if (round % 3 == 0 && needle.size() <= text.size()) {
      text.replace(rng() % (text.size() - needle.size() + 1), needle.size(), needle);
    }
    EXPECT_EQ(find_text(text, needle), std::string_view(text).find(needle))
        << text << " / " << needle;
  }
  EXPECT_EQ(find_text("1200 baud on baud", "baud"), 5u);
  EXPECT_EQ(find_text("baud", "baud"), 0u);
  EXPECT_EQ(find_text("bau", "baud"), std::string_view::npos);
}

}  // namespace
}  // namespace vortalux
