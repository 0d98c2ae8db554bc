#include "core/line_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/failure.h"
#include "core/int16.h"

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

// Fields of digits and blanks take the integer path, the rest the general one; both give
// the rounded number, ties to even.
TEST(LineText, RoundedNumber) {
  struct Case {
    std::string_view text;
    int value;
  } cases[] = {
      {" 18", 18}, {"  3", 3},   {"120", 120}, {"7 w", 7},   {"   ", 0},  {"", 0},
      {"x12", 0},  {"1 2", 1},   {"0", 0},     {"9999", 9999},
      {"2.5", 2},  {"3.5", 4},   {"1.5", 2},   {".5", 0},    {"-.5", 0}, {"0.6", 1},
      {"-12", -12}, {"+7", 7},   {" -9", -9},  {"- 5", 0},   {"12.", 12}, {"9.9", 10},
      {"32767", 32767}, {"-32768", -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(rounded_number(c.text), c.value) << '"' << c.text << '"';

  // Every field of up to three characters of these bytes gives what the general reading
  // gives.
  const std::string_view bytes = " 05.-+a9";
  std::string field;
  for (size_t len = 0; len <= 3; ++len) {
    size_t total = 1;
    for (size_t k = 0; k < len; ++k) total *= bytes.size();
    for (size_t n = 0; n < total; ++n) {
      field.clear();
      for (size_t k = 0, m = n; k < len; ++k, m /= bytes.size()) field += bytes[m % bytes.size()];
      EXPECT_EQ(rounded_number(field), store16(leading_number(field))) << '"' << field << '"';
    }
  }
}

TEST(LineText, RoundedNumberOutOfRangeFails) {
  for (std::string_view text : {"32768", "-32769", "99999"}) {
    try {
      rounded_number(text);
      ADD_FAILURE() << text;
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, code::overflow) << text;
    }
  }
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

// Every start within texts around the 16-byte groups, the byte at every place or absent:
// the first one from the start on, never one before it.
TEST(LineText, FindByteFromEveryStart) {
  for (size_t len = 0; len <= 40; ++len) {
    for (size_t at = 0; at <= len; ++at) {  // at == len: no such byte
      std::string text(len, 'a');
      if (at < len) text[at] = 'x';
      if (at >= 2) text[at - 2] = 'x';  // one before, which starts after it must skip
      const char* b = text.data();
      for (size_t from = 0; from <= len; ++from) {
        size_t want = text.find('x', from);
        if (want == std::string::npos) want = len;
        EXPECT_EQ(find_byte(b, b + from, b + len, 'x') - b, static_cast<ptrdiff_t>(want))
            << len << " " << at << " " << from;
      }
    }
  }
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

// The forms for texts written out in the code give what the general ones give: the texts
// the scan searches for, at the start and the end, twice, cut short, and absent.
template <size_t N>
void expect_same_search(const char (&t)[N], std::string_view line) {
  const std::string_view tv(t, N - 1);
  if constexpr (N > 1) {
    EXPECT_EQ(find_text(line, t), line.find(tv)) << line << " / " << tv;
  }
  EXPECT_EQ(ends_with_text(line, t), line.ends_with(tv)) << line << " / " << tv;
  for (size_t pos = 0; pos <= line.size() + 2; ++pos) {
    EXPECT_EQ(text_at(line, pos, t), text_at(line, pos, tv))
        << line << " / " << tv << " at " << pos;
  }
}

TEST(LineText, WrittenOutTextsMatchTheGeneralForms) {
  const std::string_view lines[] = {
      "",
      "baud",
      "bau",
      "at 2400 baud on 10/06/87",
      "baubaud baud",
      "14:40 Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.",
      "Time Logged:Time Logged:",
      "Time Logged",
      "ime Logged: Time Logged:",
      "      * File [A.ZIP] downloaded from area [A] using Xmodem",
      "usin using",
      "      * File [A.ZIP] UPLOADED Ymodem in 42 seconds",
      "UPLOADE UPLOADED",
      "      *  3 line message left for Sysop",
      "lin line",
      " in",
  };
  for (std::string_view line : lines) {
    expect_same_search("baud", line);
    expect_same_search("Time Logged:", line);
    expect_same_search("using", line);
    expect_same_search("UPLOADED", line);
    expect_same_search("line", line);
    expect_same_search(" in", line);
    expect_same_search("ysop", line);
    expect_same_search("Sysop pag", line);
    expect_same_search("New user a", line);
    expect_same_search("", line);
  }
}

}  // namespace
}  // namespace vortalux
