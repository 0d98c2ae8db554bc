#include "core/item_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace vortalux {
namespace {

std::vector<std::string> texts(const std::string& data, ItemReader::Rules rules = {}) {
  ItemReader r(data, rules);
  std::vector<std::string> out;
  while (!r.at_end()) out.push_back(r.read_text());
  return out;
}

std::vector<int> numbers(const std::string& data) {
  ItemReader r(data);
  std::vector<int> out;
  while (!r.at_end()) out.push_back(r.read_number());
  return out;
}

int failure_code(const std::function<void()>& f) {
  try {
    f();
  } catch (const Failure& e) {
    return e.code;
  }
  return 0;
}

TEST(DecimalValue, ReadsTheLeadingNumber) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"2.5", 2.5},        {"-0.4", -0.4},     {"+7", 7},           {"  42", 42},
      {"12abc", 12},       {"abc", 0},         {"", 0},             {"-", 0},
      {".", 0},            {".5", 0.5},        {"5.", 5},           {"-.25", -0.25},
      {"00012", 12},       {"1e2", 100},       {"1E+2", 100},       {"2.5e-1", 0.25},
      {"1e", 1},           {"1e+", 1},         {"3ex", 3},          {"--5", 0},
      {"+-5", 0},          {"1.2.3", 1.2},     {"1 2", 1},          {"1,5", 1},
      {"\t5", 0},          {"1d2", 1},         {"0e999999999", 0},  {"1e-400", 0},
      {"-0.000", 0},       {"123456789012", 123456789012.0},
      {"05", 5},           {"+4", 4},          {"2D1", 2},          {"1E", 1},
      {"3-4", 3},          {"1 2", 1},         {"1.2.3", 1.2},      {"-", 0},
      {".", 0},            {"0x1F", 0},        {"inf", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(decimal_value(c.text), c.value) << c.text;
}

TEST(DecimalValue, HugeValuesAreInfinite) {
  for (std::string t : {std::string("1e400"), std::string("1e99999999999"),
                        std::string("1") + std::string(400, '0')}) {
    EXPECT_EQ(decimal_value(t), HUGE_VAL) << t;
    EXPECT_EQ(decimal_value("-" + t), -HUGE_VAL) << t;
  }
}

TEST(ItemReader, TextItems) {
  struct Case {
    std::string data;
    std::vector<std::string> items;
  } cases[] = {
      {"abc\r\ndef\r\n", {"abc", "def"}},
      {"abc\ndef\n", {"abc", "def"}},
      {"abc\rdef\r", {"abc", "def"}},
      {"abc\n\rdef\n\r", {"abc", "def"}},
      {"abc\r\n\n\ndef", {"abc", "def"}},        // further LFs belong to the line end
      {"abc\n\r\n\ndef", {"abc", "def"}},
      {"abc\r\rdef", {"abc", "", "def"}},        // an empty line is an empty text
      {"abc\r\n\r\ndef", {"abc", "", "def"}},
      {"abc\n\n\rdef", {"abc", "", "def"}},      // LF, further LF, then CR ends an empty line
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {"a, b", {"a", "b"}},                      // blanks before an item are skipped
      {"a ,b  \r\n", {"a ", "b  "}},             // blanks at its end are kept
      {"\tx,\t y", {"\tx", "\t y"}},             // tabs are not skipped
      {"\"a, b \" \t\r\nc", {"a, b ", "c"}},     // quotes keep commas and blanks
      {"\"a\",b", {"a", "b"}},
      {"\"a\" ,b", {"a", "b"}},
      {"\"a\"b\r\n", {"a", "b"}},                // any other character begins the next item
      {"\"a\"\r\n\r\nb", {"a", "", "b"}},        // one line end is taken, not two
      {"\"\"\r\nb", {"", "b"}},
      {"  \"q\"", {"q"}},
      {"a\"b\"\r\n", {"a\"b\""}},                // a quote inside an item is a character
      {"\"open\r\nline", {"open\r\nline"}},      // an open quote runs to the end
      {"last", {"last"}},                        // no line end after the last item
      {"x\x1ay\r\n", {"x"}},                      // Ctrl-Z ends the data
      {"x\r\n\x1a", {"x"}},
      {"\"a\x1a\"b", {"a"}},
      {"\x8e\xe1\xc4 caf\x82\r\n", {"\x8e\xe1\xc4 caf\x82"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(c.data), c.items) << testing::PrintToString(c.data);
}

TEST(ItemReader, CtrlZCanBeAnOrdinaryByte) {
  ItemReader::Rules rules;
  rules.ctrl_z_ends = false;
  EXPECT_EQ(texts("x\x1ay\r\nz", rules), (std::vector<std::string>{"x\x1ay", "z"}));
}

TEST(ItemReader, ItemsAreCutAt255Characters) {
  const std::string x255(255, 'x');
  ItemReader::Rules after_blanks;
  after_blanks.skip_blanks_after_cut = true;
  struct Case {
    std::string data;
    std::vector<std::string> items;
    std::vector<std::string> items_skipping_blanks;  // with skip_blanks_after_cut
  } cases[] = {
      {std::string(300, 'x') + "\r\nnext", {x255, std::string(45, 'x'), "next"},
       {x255, std::string(45, 'x'), "next"}},
      // A terminator right after the 255th character still ends that item.
      {x255 + "\r\nnext", {x255, "next"}, {x255, "next"}},
      {x255 + ",next", {x255, "next"}, {x255, "next"}},
      {x255 + " \tyy\r\n", {x255, "\tyy"}, {x255, "yy"}},
      {x255 + "  \r\nnext", {x255, "", "next"}, {x255, "next"}},
      {x255 + "\t,next", {x255, "\t", "next"}, {x255, "next"}},
      // A quoted text keeps its first 255 characters and the items after it stay in step.
      {"\"" + std::string(300, 'q') + "\"\r\nnext", {std::string(255, 'q'), "next"},
       {std::string(255, 'q'), "next"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(c.data), c.items) << c.data.substr(250);
    EXPECT_EQ(texts(c.data, after_blanks), c.items_skipping_blanks) << c.data.substr(250);
  }
}

TEST(ItemReader, NumberItems) {
  struct Case {
    std::string data;
    std::vector<int> values;
  } cases[] = {
      {"1\r\n2\r\n", {1, 2}},
      {"1\n2\n", {1, 2}},
      {"1\r2", {1, 2}},
      {"1\n\r2", {1, 2}},
      {"1\r\n\n\n2", {1, 2}},
      {"1 2", {1, 2}},               // a blank ends a number item
      {"1 \t ,2", {1, 2}},           // after it blanks and tabs, then one comma
      {"1  \r\n2", {1, 2}},          // or one line end
      {"1 \r\n\r\n2", {1, 0, 2}},
      {"1 ,,2", {1, 0, 2}},
      {"1,,2", {1, 0, 2}},
      {"1, 2", {1, 2}},
      {"1 x", {1, 0}},               // anything else begins the next item
      {"1\t2\r\n3", {1, 3}},         // a tab does not end the item
      {"1\r\n\r\n2", {1, 0, 2}},     // an empty line reads as 0
      {"abc 7", {0, 7}},
      {"\"5\"", {0}},                // number items have no quotes
      {"   8", {8}},
      {"12abc,3", {12, 3}},
      {"2.5,3.5,-0.4,-2.5,0.5,1.5,0.51", {2, 4, 0, -2, 0, 2, 1}},  // ties to even
      {"1.5e1 2.5E0 -35e-1", {15, 2, -4}},
      {"32767,-32768,32767.4,-32768.5", {32767, -32768, 32767, -32768}},
      {"4\x1a" "5", {4}},
      {"5" + std::string(254, 'a') + "7\r\n", {5, 7}},  // cut at 255: the rest is the next item
  };
  for (const auto& c : cases) EXPECT_EQ(numbers(c.data), c.values) << testing::PrintToString(c.data);
}

TEST(ItemReader, Failures) {
  struct Case {
    std::string data;
    int items_before;  // items of the same kind that read without a failure first
    bool number;       // number items, else text items
    int code;
  } cases[] = {
      {"", 0, false, code::read_past_end},
      {"", 0, true, code::read_past_end},
      {"   ", 0, false, code::read_past_end},  // blanks alone are no item
      {"   ", 0, true, code::read_past_end},
      {"a\r\n", 1, false, code::read_past_end},
      {"1\r\n", 1, true, code::read_past_end},
      {"1\r\n\x1a" "2\r\n", 1, true, code::read_past_end},
      {"32768", 0, true, code::overflow},
      {"-32769", 0, true, code::overflow},
      {"32767.5", 0, true, code::overflow},  // rounds to even: 32768
      {"1e5", 0, true, code::overflow},
      {"1,1e400", 1, true, code::overflow},
      {"-1e400", 0, true, code::overflow},
  };
  for (const auto& c : cases) {
    ItemReader r(c.data);
    for (int i = 0; i < c.items_before; ++i) {
      if (c.number) {
        r.read_number();
      } else {
        r.read_text();
      }
    }
    int got = failure_code([&] {
      if (c.number) {
        r.read_number();
      } else {
        r.read_text();
      }
    });
    EXPECT_EQ(got, c.code) << testing::PrintToString(c.data);
  }
}

}  // namespace
}  // namespace vortalux
