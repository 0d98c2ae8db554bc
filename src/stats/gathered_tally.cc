/*
 * Keeps one tally, taken from the feed or by reading the list through.
 */
#include "stats/gathered_tally.h"

#include <string_view>

#include "platform/text_reader.h"

namespace vortalux {

TallyFeed& GatheredTally::start_feed(size_t block_bytes) {
  feed_.reset();
  feed_ = std::make_unique<TallyFeed>(block_bytes);
  return *feed_;
}

void GatheredTally::take(InputFile& list) {
  if (feed_ && list.size() == feed_->bytes_taken()) {
    tally_ = feed_->finish();
  } else {
    // Filled apart from tally_, so a read that throws leaves the last tally as it was.
    EventTally tally;
    TextReader reader(list);
    std::string_view line;
    while (reader.next_line(line)) tally.line(line);
    tally_ = std::move(tally);
  }
  feed_.reset();
}

}  // namespace vortalux
