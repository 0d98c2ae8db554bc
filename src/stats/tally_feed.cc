/*
 * Turns chunks pushed by take into one tally. The thread running work pulls them back out through
 * Input and a TextReader, packs the lines into numbered blocks, and passes these to threads
 * running tally_blocks; done merges the parts by number under merge_mutex_. Failures are stored on
 * the way and rethrown by finish, which joins the thread before it touches the result.
 */
#include "stats/tally_feed.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/cpus.h"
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

namespace {

// Tallying threads beside the one that splits the lines: enough to keep up with the scan
// on a machine with the processors for it, one where there are few.
unsigned tallying_threads() {
  unsigned cpus = usable_cpu_count();
  return cpus >= 8 ? 3 : cpus >= 4 ? 2 : 1;
}

}  // namespace

// thread_ is declared last, so the queues and other members that work uses exist before it starts.
TallyFeed::TallyFeed(size_t block_bytes)
    : block_bytes_(block_bytes == 0 ? 1 : block_bytes), blocks_(tallying_threads() + 1), thread_([this] { work(); }) {}

TallyFeed::~TallyFeed() {
  queue_.stop();
  blocks_.stop();
  if (thread_.joinable()) thread_.join();
}

void TallyFeed::take(std::string_view bytes) {
  // An empty chunk would make next_bytes return 0, which the reader takes for the end of the list.
  if (bytes.empty()) return;
  bytes_taken_ += bytes.size();
  std::string chunk = spare_.try_pop().value_or(std::string());
  chunk.assign(bytes);
  // A thread that has stopped reads nothing more (the queue refuses the chunk): its
  // failure is reported by finish.
  queue_.push(std::move(chunk));
}

size_t TallyFeed::next_bytes(char* buf, size_t n) {
  if (current_pos_ == current_.size()) {
    if (!current_.empty()) spare_.try_push(std::move(current_));
    // A moved-from string has no certain content, so it is emptied explicitly.
    current_.clear();
    current_pos_ = 0;
    std::optional<std::string> next = queue_.pop();
    if (!next) return 0;
    current_ = std::move(*next);
  }
  size_t k = std::min(n, current_.size() - current_pos_);
  std::memcpy(buf, current_.data() + current_pos_, k);
  current_pos_ += k;
  return k;
}

void TallyFeed::tally_blocks() {
  while (std::optional<Block> block = blocks_.pop()) {
    try {
      EventTally part;
      uint32_t begin = 0;
      // Lines are stored without separators: "ANN 2" and "ANN ^" make ten bytes with ends 5 and
      // 10.
      for (uint32_t end : block->ends) {
        part.line(std::string_view(block->bytes).substr(begin, end - begin));
        begin = end;
      }
      done(block->number, std::move(part));
    } catch (...) {
      std::lock_guard<std::mutex> lock(merge_mutex_);
      if (!tally_failure_) tally_failure_ = std::current_exception();
      // Keeps the splitting thread from waiting for room that no tallying thread would make.
      blocks_.stop();
    }
  }
}

void TallyFeed::done(size_t number, EventTally&& part) {
  std::lock_guard<std::mutex> lock(merge_mutex_);
  waiting_.emplace(number, std::move(part));
  // If blocks 1 and 2 finish first they wait here; block 0 then merges all three in turn.
  for (auto next = waiting_.find(next_merge_); next != waiting_.end(); next = waiting_.find(next_merge_)) {
    tally_.merge(std::move(next->second));
    waiting_.erase(next);
    ++next_merge_;
  }
}

void TallyFeed::work() {
  const unsigned threads = tallying_threads();
  for (unsigned t = 0; t < threads; ++t) tallying_.emplace_back([this] { tally_blocks(); });
  try {
    Input input(*this);
    TextReader reader(input);
    std::string_view line;
    Block block;
    size_t blocks = 0;
    auto hand_on = [&] {
      block.number = blocks++;
      blocks_.push(std::move(block));
      block = Block();
      block.bytes.reserve(std::min<size_t>(block_bytes_, default_block_bytes) + 256);
    };
    block.bytes.reserve(std::min<size_t>(block_bytes_, default_block_bytes) + 256);
    while (reader.next_line(line)) {
      block.bytes.append(line);
      block.ends.push_back(static_cast<uint32_t>(block.bytes.size()));
      if (block.bytes.size() >= block_bytes_) hand_on();
    }
    // Tests ends, not bytes, since a block of nothing but empty lines has no bytes but still
    // counts.
    if (!block.ends.empty()) hand_on();
  } catch (...) {
    failure_ = std::current_exception();
  }
  // Closing lets the queued blocks be tallied before the threads end; once they are joined,
  // tally_failure_ can be read without the lock.
  blocks_.close();
  for (std::thread& t : tallying_) t.join();
  if (!failure_) failure_ = tally_failure_;
  // The reader may end before the chunks do, at a Ctrl-Z; this releases a take waiting for room.
  queue_.stop();
}

EventTally TallyFeed::finish() {
  queue_.close();
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  // Moves the tally out, so finish is good for one call.
  return std::move(tally_);
}

}  // namespace vortalux
