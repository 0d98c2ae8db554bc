#include "platform/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include "platform/stop.h"

namespace vortalux {

ReadAhead::ReadAhead(int fd, ReadFunction read, size_t buffer_size, size_t buffers)
    : fd_(fd),
      read_(std::move(read)),
      buffer_size_(std::max<size_t>(buffer_size, 1)),
      ring_(std::max<size_t>(buffers, 1)),
      free_(ring_.size()),
      filled_(ring_.size()) {
  for (size_t k = 0; k < ring_.size(); ++k) {
    ring_[k].data.reset(new char[buffer_size_]);
    free_.push(k);
  }
  thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
  free_.stop();
  filled_.stop();
  thread_.join();
}

void ReadAhead::run() {
  // The buffers come back in the order they were filled, so they are filled in ring order.
  while (std::optional<size_t> fill = free_.pop()) {
    Buffer& b = ring_[*fill];
    ssize_t r;
    do {
      r = read_(fd_, b.data.get(), buffer_size_);
    } while (r < 0 && errno == EINTR);
    int err = r < 0 ? errno : 0;
    b.len = r > 0 ? static_cast<size_t>(r) : 0;
    b.last = r <= 0;
    // A failure without an errno still has to count as one.
    b.error = r < 0 ? (err != 0 ? err : EIO) : 0;
    filled_.push(*fill);
    if (r <= 0) return;
  }
}

ReadAhead::Taken ReadAhead::take(char* out, size_t n) {
  Taken t;
  while (t.bytes < n) {
    if (!front_ready_) {
      // A signal cannot wake the wait, so it looks for one now and then: a stop asked for
      // while the thread is slow to fill a buffer is taken up within a few milliseconds.
      std::optional<size_t> next;
      while (!(next = filled_.try_pop())) {
        if (!filled_.wait_for(std::chrono::milliseconds(10))) check_stop();
      }
      front_ = *next;
      front_ready_ = true;
    }
    const Buffer& b = ring_[front_];
    if (b.last) {
      t.finished = true;
      t.error = b.error;
      return t;
    }
    size_t k = std::min(n - t.bytes, b.len - front_pos_);
    std::memcpy(out + t.bytes, b.data.get() + front_pos_, k);
    front_pos_ += k;
    t.bytes += k;
    if (front_pos_ == b.len) {
      free_.push(front_);
      front_pos_ = 0;
      front_ready_ = false;
    }
  }
  return t;
}

}  // namespace vortalux
