// An EventTally gathered beside the scan from the bytes of the condensed event list as they
// are written, read line by line exactly as a reader of the file reads them, so that the
// collation need not read the list back. One thread splits the bytes into lines and hands
// them on in blocks; a few threads tally the blocks, each on its own, and the tallies are
// merged in the blocks' order, which gives the tally of the whole list (EventTally::merge).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/event_sink.h"
#include "platform/work_queue.h"
#include "stats/event_tally.h"

namespace vortalux {

class TallyFeed : public EventSink {
 public:
  // block_bytes: the lines handed to a tallying thread at a time (tests make it small).
  explicit TallyFeed(size_t block_bytes = default_block_bytes);
  static constexpr size_t default_block_bytes = 1 << 16;
  // Stops the thread, whatever it was doing.
  ~TallyFeed();
  TallyFeed(const TallyFeed&) = delete;
  TallyFeed& operator=(const TallyFeed&) = delete;

  // The next bytes written to the list. Waits while the thread is far behind.
  void take(std::string_view bytes) override;
  // No more bytes: waits for the thread and hands over the tally. A failure of the
  // thread (out of memory) is thrown here.
  EventTally finish();
  uint64_t bytes_taken() const { return bytes_taken_; }

 private:
  class Input;
  void work();
  // Up to n bytes of the chunks taken; 0 when the list is complete (or the feed stops).
  size_t next_bytes(char* buf, size_t n);

  static constexpr size_t max_queued = 16;

  // Whole lines of the list, in order: their bytes and where each ends.
  struct Block {
    size_t number = 0;  // from 0, in the list's order
    std::string bytes;
    std::vector<uint32_t> ends;
  };
  const size_t block_bytes_;
  void tally_blocks();
  // Puts a block's tally in place and merges every one whose turn has come.
  void done(size_t number, EventTally&& part);

  // The blocks waiting for a tallying thread, and the tallies waiting for their turn.
  WorkQueue<Block> blocks_;
  std::mutex merge_mutex_;
  std::map<size_t, EventTally> waiting_;
  size_t next_merge_ = 0;
  std::exception_ptr tally_failure_;  // under merge_mutex_
  std::vector<std::thread> tallying_;

  // The chunks taken and not yet read. The thread stops the queue when it ends, so that
  // nothing waits for it any more.
  WorkQueue<std::string> queue_{max_queued};
  WorkQueue<std::string> spare_{max_queued + 1};  // emptied chunks, kept for reuse
  // Set by the thread before it ends; read once it has been joined.
  std::exception_ptr failure_;
  // The thread's own: the chunk it reads from.
  std::string current_;
  size_t current_pos_ = 0;

  uint64_t bytes_taken_ = 0;
  EventTally tally_;
  std::thread thread_;
};

}  // namespace vortalux
