#include "platform/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>

#include "platform/stop.h"

namespace vortalux {

ReadAhead::ReadAhead(int fd, ReadFunction read, size_t buffer_size, size_t buffers)
    : fd_(fd), read_(std::move(read)), buffer_size_(std::max<size_t>(buffer_size, 1)) {
  ring_.resize(std::max<size_t>(buffers, 1));
  for (Buffer& b : ring_) b.data.reset(new char[buffer_size_]);
  thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  freed_.notify_all();
  thread_.join();
}

void ReadAhead::run() {
  for (size_t fill = 0;; fill = (fill + 1) % ring_.size()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      freed_.wait(lock, [&] { return stop_ || ready_ < ring_.size(); });
      if (stop_) return;
    }
    // The buffer at `fill` belongs to this thread until it is counted as ready.
    Buffer& b = ring_[fill];
    ssize_t r;
    do {
      r = read_(fd_, b.data.get(), buffer_size_);
    } while (r < 0 && errno == EINTR);
    int err = r < 0 ? errno : 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      b.len = r > 0 ? static_cast<size_t>(r) : 0;
      b.last = r <= 0;
      // A failure without an errno still has to count as one.
      b.error = r < 0 ? (err != 0 ? err : EIO) : 0;
      ++ready_;
    }
    filled_.notify_one();
    if (r <= 0) return;
  }
}

ReadAhead::Taken ReadAhead::take(char* out, size_t n) {
  Taken t;
  while (t.bytes < n) {
    if (!front_ready_) {
      std::unique_lock<std::mutex> lock(mutex_);
      // A signal cannot wake the wait, so it looks for one now and then: a stop asked for
      // while the thread is slow to fill a buffer is taken up within a few milliseconds.
      while (!filled_.wait_for(lock, std::chrono::milliseconds(10), [&] { return ready_ > 0; })) {
        lock.unlock();
        check_stop();
        lock.lock();
      }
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
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --ready_;
      }
      freed_.notify_one();
      front_ = (front_ + 1) % ring_.size();
      front_pos_ = 0;
      front_ready_ = false;
    }
  }
  return t;
}

}  // namespace vortalux
