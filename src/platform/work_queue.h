// The one queue between the program's threads: items handed from producers to consumers
// in order, at most `capacity` of them waiting, so that a producer far ahead waits for
// its consumers rather than filling the memory.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace vortalux {

template <class T>
class WorkQueue {
 public:
  explicit WorkQueue(size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Waits while the queue is full. False, the item dropped, once the queue is stopped or
  // closed.
  bool push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [&] { return items_.size() < capacity_ || closed_ || stopped_; });
    if (closed_ || stopped_) return false;
    items_.push_back(std::move(item));
    lock.unlock();
    ready_.notify_one();
    return true;
  }

  // Queues the item if there is room, without waiting; false (the item dropped) when not.
  bool try_push(T item) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (items_.size() >= capacity_ || closed_ || stopped_) return false;
    items_.push_back(std::move(item));
    lock.unlock();
    ready_.notify_one();
    return true;
  }

  // Waits for the next item. Nothing once the queue is stopped, or closed and emptied.
  std::optional<T> pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !items_.empty() || closed_ || stopped_; });
    return take(lock);
  }

  // The next item if one is waiting, without waiting.
  std::optional<T> try_pop() {
    std::unique_lock<std::mutex> lock(mutex_);
    return take(lock);
  }

  // Waits up to `wait` for an item (or the end of the queue); false when the time ran out
  // first. A caller that must look for something else now and then waits in steps.
  template <class Rep, class Period>
  bool wait_for(std::chrono::duration<Rep, Period> wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return ready_.wait_for(lock, wait, [&] { return !items_.empty() || closed_ || stopped_; });
  }

  // No more items come: pop gives those still waiting, then nothing.
  void close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
  }

  // Every wait ends at once: push refuses, pop gives nothing, whatever is waiting.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>& lock) {
    if (stopped_ || items_.empty()) return std::nullopt;
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    lock.unlock();
    room_.notify_one();
    return item;
  }

  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable ready_;  // an item came, or the queue ended
  std::condition_variable room_;   // an item went, or the queue ended
  std::deque<T> items_;
  bool closed_ = false;
  bool stopped_ = false;
};

}  // namespace vortalux
