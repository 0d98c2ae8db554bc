#include "stats/tally_feed.h"

#include <gtest/gtest.h>

#include <string>

namespace vortalux {
namespace {

TEST(TallyFeed, ReadsTheBytesAsTheFileReaderWould) {
  // A line end split between two chunks, LFs after a line end passed over, and a Ctrl-Z
  // that ends the list: what follows it is taken but never read. Blocks of a line each,
  // tallied apart, give what one block of the whole list gives.
  for (size_t block_bytes : {TallyFeed::default_block_bytes, size_t{1}}) {
    SCOPED_TRACE(block_bytes);
    TallyFeed feed(block_bytes);
    for (const char* bytes : {"ANN 2\r", "\n\n\nANN ^\r\n", "BOB", " 4\r\n\x1A", "EVE 6\r\n"}) feed.take(bytes);
    for (int k = 0; k < 100; ++k) feed.take("LATE 3\r\n");  // more chunks than are queued
    EventTally tally = feed.finish();
    EXPECT_EQ(tally.roster(), (std::vector<std::string>{"ANN", "BOB"}));
    EXPECT_EQ(tally.list_length(), 5 + 5 + 5);
  }
}

TEST(TallyFeed, StopsWhenDroppedUnfinished) {
  // A scan that fails leaves the feed without its end: dropping it must not wait for one.
  for (size_t block_bytes : {TallyFeed::default_block_bytes, size_t{1}}) {
    for (int chunks : {0, 1, 50}) {
      TallyFeed feed(block_bytes);
      for (int k = 0; k < chunks; ++k) feed.take("ANN 2\r\nANN ^\r\n");
    }
  }
}

}  // namespace
}  // namespace vortalux
