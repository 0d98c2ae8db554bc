/*
 * Runs byte strings through CumulativeFile and checks the records that come back and the code that
 * ends the reading. read_all puts a string into a file held in memory, reads it to its end or to a
 * failure, and returns both results in an Outcome. Each test is a table of such strings: ItemRules
 * holds data that must read to the end, BadDataFails data that must stop with a given code after a
 * given number of records.
 */
#include "report/cumulative_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board_files.h"
#include "platform/failure.h"
#include "testing/memory_file_system.h"

namespace vortalux {
namespace {

struct Outcome {
  std::vector<CumulativeRecord> records;
  // A failure does not clear records: what was read before it stays, which is what BadDataFails
  // counts.
  int failure = 0;  // the code that ended the reading, 0 when it reached the end
};

Outcome read_all(const std::string& data) {
  MemoryFileSystem fs;
  fs.add_file("\\PLUMO\\ZAVIVO.DAT", data);
  // The data is added under the path spelled out but opened through the board_files constant, so
  // the two have to name the same file.
  auto in = fs.open_read(board_files::cumulative_totals);
  // The reader holds a reference to *in, so in is declared first and outlives it.
  CumulativeFile file(*in);
  Outcome out;
  // One record serves the whole loop and is copied at each push, so next_record has to replace the
  // name and all five counts, or values of one record would show up in the next.
  CumulativeRecord r;
  try {
    while (file.next_record(r)) out.records.push_back(r);
  } catch (const Failure& f) {
    // Any other kind of exception leaves read_all and fails the test.
    out.failure = f.code;
  }
  return out;
}

using Counts = std::array<Count, 5>;

// Rounding comes before the range check: -32768.4 becomes -32768 and is accepted, while -32769 in
// BadDataFails is refused.
TEST(CumulativeFile, ItemRules) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<std::pair<std::string, Counts>> records;
  } cases[] = {
      {"one record per line", "BOB,1,2,3,4,5\r\nEVE,6,7,8,9,10\r\n",
       {{"BOB", {1, 2, 3, 4, 5}}, {"EVE", {6, 7, 8, 9, 10}}}},
      {"last line without its end", "BOB,1,2,3,4,5", {{"BOB", {1, 2, 3, 4, 5}}}},
      {"nothing at all", "", {}},
      {"Ctrl-Z first", "\x1a" "BOB,1,2,3,4,5\r\n", {}},
      {"Ctrl-Z after the last line end", "BOB,1,2,3,4,5\r\n\x1a\r\n", {{"BOB", {1, 2, 3, 4, 5}}}},
      {"leading blanks of a name skipped, trailing ones kept", "  BOB  ,1,2,3,4,5\r\n",
       {{"BOB  ", {1, 2, 3, 4, 5}}}},
      {"quoted name with a comma", "\"SMITH, J\",1,2,3,4,5\r\n", {{"SMITH, J", {1, 2, 3, 4, 5}}}},
      // An unquoted name runs to the comma; after a quote or a number they are skipped.
      {"blanks and tabs before a separator", "BOB \t,1 \t, 2,3   ,4,5 \r\n", {{"BOB \t", {1, 2, 3, 4, 5}}}},
      {"blanks after a closing quote", "\"BOB\" \t ,1,2,3,4,5\r\n", {{"BOB", {1, 2, 3, 4, 5}}}},
      {"several lines per record", "BOB\r\n1\r\n2\r\n3\r\n4\r\n5\r\n", {{"BOB", {1, 2, 3, 4, 5}}}},
      {"LF line ends", "BOB,1,2,3,4,5\nEVE,1,1,1,1,1\n", {{"BOB", {1, 2, 3, 4, 5}}, {"EVE", {1, 1, 1, 1, 1}}}},
      {"LF then CR, LFs after a CR", "BOB,1,2,3,4,5\n\rEVE,1,1,1,1,1\r\n\n\n",
       {{"BOB", {1, 2, 3, 4, 5}}, {"EVE", {1, 1, 1, 1, 1}}}},
      {"two records on one line", "BOB,1,2,3,4,5,EVE,1,1,1,1,1\r\n",
       {{"BOB", {1, 2, 3, 4, 5}}, {"EVE", {1, 1, 1, 1, 1}}}},
      {"a blank ends a number", "BOB,1 2,3,4,5\r\n", {{"BOB", {1, 2, 3, 4, 5}}}},
      {"numbers read as far as they go", "BOB,x,,7abc,1E2,-0\r\n", {{"BOB", {0, 0, 7, 100, 0}}}},
      {"rounded to even", "BOB,2.5,3.5,-2.5,0.4,-32768.4\r\n", {{"BOB", {2, 4, -2, 0, -32768}}}},
      {"the 16-bit range", "BOB,-32768,32767,0,0,0\r\n", {{"BOB", {-32768, 32767, 0, 0, 0}}}},
      {"a name of 255 characters", std::string(255, 'N') + ",1,2,3,4,5\r\n",
       {{std::string(255, 'N'), {1, 2, 3, 4, 5}}}},
  };
  for (const auto& c : cases) {
    Outcome o = read_all(c.data);
    EXPECT_EQ(o.failure, 0) << c.what;
    // The loop below indexes o.records by the expected size, so a wrong count must leave the test
    // here.
    ASSERT_EQ(o.records.size(), c.records.size()) << c.what;
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(o.records[i].name, c.records[i].first) << c.what;
      EXPECT_EQ(o.records[i].counts, c.records[i].second) << c.what;
    }
  }
}

// Once the first record is complete, even a bare line end or two blanks begin another one, so such
// data fails with one record already read.
TEST(CumulativeFile, BadDataFails) {
  struct Case {
    const char* what;
    std::string data;
    int code;
    size_t records_before;
  } cases[] = {
      {"record cut short", "BOB,1,2\r\n", code::read_past_end, 0},
      {"cut short after a separator", "BOB,1,2,3,4,", code::read_past_end, 0},
      {"empty line after the last record", "BOB,1,2,3,4,5\r\n\r\n", code::read_past_end, 1},
      {"blanks after the last record", "BOB,1,2,3,4,5\r\n  ", code::read_past_end, 1},
      {"Ctrl-Z inside a record", "BOB,1,2\x1a,3,4,5\r\n", code::read_past_end, 0},
      {"quote never closed", "\"BOB,1,2,3,4,5\r\n", code::read_past_end, 0},
      {"number above the range", "BOB,32768,0,0,0,0\r\n", code::overflow, 0},
      {"number below the range", "BOB,0,0,0,0,-32769\r\n", code::overflow, 0},
      {"number out of any range", "BOB,0,1E999,0,0,0\r\n", code::overflow, 0},
  };
  for (const auto& c : cases) {
    Outcome o = read_all(c.data);
    EXPECT_EQ(o.failure, c.code) << c.what;
    EXPECT_EQ(o.records.size(), c.records_before) << c.what;
  }
}

}  // namespace
}  // namespace vortalux
