// Reading a file ahead of its reader: a thread of its own reads the descriptor into a ring
// of large buffers while the reader takes bytes already read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/work_queue.h"

namespace vortalux {

// Reads like ::read (-1 with errno on failure). The real one unless a test puts in its own.
using ReadFunction = std::function<ssize_t(int fd, char* to, size_t n)>;

struct ReadAheadSizes {
  // A file is read ahead once its reader has read this many bytes in a row from it.
  size_t start_after = 1 << 20;
  size_t buffer_size = 1 << 19;
  size_t buffers = 4;
};

class ReadAhead {
 public:
  // Starts reading fd from its current position, one read per buffer. The thread stops at
  // the first read that gives nothing or fails, so the descriptor is then left just after
  // the last byte read; it also stops when the object is destroyed.
  ReadAhead(int fd, ReadFunction read, size_t buffer_size, size_t buffers);
  // Stops the thread and waits for it. Only regular files are read ahead, so a read the
  // thread is in always returns, and it is the last.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  struct Taken {
    size_t bytes = 0;
    // The thread has ended and every byte it read has been taken; error is the errno of
    // the read that ended it, 0 at the end of the file.
    bool finished = false;
    int error = 0;
  };
  // Copies n bytes to out, waiting for the thread where it has not read them yet; fewer
  // only when it has finished. Taking again after that gives the same finish.
  Taken take(char* out, size_t n);

 private:
  struct Buffer {
    std::unique_ptr<char[]> data;
    size_t len = 0;
    bool last = false;  // the read into it gave nothing or failed
    int error = 0;
  };

  void run();

  int fd_;
  ReadFunction read_;
  size_t buffer_size_;
  std::vector<Buffer> ring_;

  // The ring's buffers by their index: a buffer belongs to the thread while it is free
  // and to the reader once it is filled, until the reader gives it back.
  WorkQueue<size_t> free_;
  WorkQueue<size_t> filled_;

  // The reader's side only.
  size_t front_ = 0;      // the buffer being taken from
  size_t front_pos_ = 0;  // how much of it was taken
  bool front_ready_ = false;

  std::thread thread_;  // last, so that everything it uses exists before it starts
};

}  // namespace vortalux
