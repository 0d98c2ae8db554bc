// An EventTally gathered on a thread of its own from the bytes of the condensed event
// list as they are written, read line by line exactly as a reader of the file reads them,
// so that the collation need not read the list back.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "core/event_sink.h"
#include "platform/work_queue.h"
#include "stats/event_tally.h"

namespace vortalux {

class TallyFeed : public EventSink {
 public:
  TallyFeed();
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
