/*
 * Tallies a list on a second thread while its bytes are still being written. take queues chunks,
 * and the thread's TextReader pulls them through Input and next_bytes, one line at a time into
 * tally_. finish marks the end, joins the thread and hands over the tally, so take must not follow
 * it. The queue and the flags are shared under mutex_, with changed_ waking both sides.
 */
#include "stats/tally_feed.h"

#include <cstring>

#include "platform/text_reader.h"

namespace vortalux {

class TallyFeed::Input : public InputFile {
 public:
  explicit Input(TallyFeed& feed) : feed_(feed) {}
  size_t read(char* buf, size_t n) override { return feed_.next_bytes(buf, n); }
  void seek(uint64_t) override {}
  uint64_t size() override { return 0; }

 private:
  TallyFeed& feed_;
};

TallyFeed::TallyFeed() : thread_([this] { work(); }) {}

TallyFeed::~TallyFeed() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TallyFeed::take(std::string_view bytes) {
  if (bytes.empty()) return;
  bytes_taken_ += bytes.size();
  std::unique_lock<std::mutex> lock(mutex_);
  // Holds the writer back while max_queued chunks wait; done_ keeps it from waiting on a thread
  // that has ended.
  changed_.wait(lock, [&] { return queue_.size() < max_queued || done_; });
  // A thread that has stopped reads nothing more: its failure is reported by finish.
  if (done_) return;
  std::string chunk;
  if (!spare_.empty()) {
    chunk = std::move(spare_.front());
    spare_.pop_front();
  }
  chunk.assign(bytes);
  queue_.push_back(std::move(chunk));
  lock.unlock();
  changed_.notify_all();
}

size_t TallyFeed::next_bytes(char* buf, size_t n) {
  if (current_pos_ == current_.size()) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The used chunk goes back so that take can reuse its storage.
    if (!current_.empty()) spare_.push_back(std::move(current_));
    current_.clear();
    current_pos_ = 0;
    changed_.wait(lock, [&] { return !queue_.empty() || complete_ || stop_; });
    // After complete_ the queued chunks are still read out before 0 ends the input; stop_ abandons
    // them.
    if (stop_ || queue_.empty()) return 0;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    changed_.notify_all();
  }
  size_t k = std::min(n, current_.size() - current_pos_);
  std::memcpy(buf, current_.data() + current_pos_, k);
  current_pos_ += k;
  return k;
}

void TallyFeed::work() {
  try {
    Input input(*this);
    TextReader reader(input);
    std::string_view line;
    while (reader.next_line(line)) tally_.line(line);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

EventTally TallyFeed::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    complete_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The join has ended the thread, so failure_ and tally_ are read without the lock.
  if (failure_) std::rethrow_exception(failure_);
  return std::move(tally_);
}

}  // namespace vortalux
