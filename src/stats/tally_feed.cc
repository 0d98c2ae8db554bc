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
  queue_.stop();
  if (thread_.joinable()) thread_.join();
}

void TallyFeed::take(std::string_view bytes) {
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

void TallyFeed::work() {
  try {
    Input input(*this);
    TextReader reader(input);
    std::string_view line;
    while (reader.next_line(line)) tally_.line(line);
  } catch (...) {
    failure_ = std::current_exception();
  }
  queue_.stop();
}

EventTally TallyFeed::finish() {
  queue_.close();
  if (thread_.joinable()) thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  return std::move(tally_);
}

}  // namespace vortalux
