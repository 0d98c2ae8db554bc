// The collation's counts of the event list as the run keeps them from the scan to the
// collation: gathered on a thread of their own from the bytes as the scan writes them,
// or, when nothing was gathered or the list changed since, read from the list itself.
#pragma once

#include <memory>

#include "platform/file_system.h"
#include "stats/event_tally.h"
#include "stats/tally_feed.h"

namespace vortalux {

class GatheredTally {
 public:
  // A feed for the bytes of a list about to be written; any earlier feed is dropped.
  TallyFeed& start_feed(size_t block_bytes = TallyFeed::default_block_bytes);
  // Takes the tally of `list`, as it is now: the feed's when it took exactly the list's
  // bytes, otherwise read from the list here. The feed is finished or dropped either way.
  void take(InputFile& list);
  // The tally taken last.
  const EventTally& tally() const { return tally_; }

 private:
  std::unique_ptr<TallyFeed> feed_;
  EventTally tally_;
};

}  // namespace vortalux
