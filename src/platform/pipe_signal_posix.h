// SIGPIPE held back on POSIX hosts while bytes go to a pipe whose reader may have gone
// (a print queue's client, a FIFO, standard output into a pipe), so that a reader that went
// away gives EPIPE instead of ending this program. Included by *_posix.cc files only.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <cerrno>

namespace vortalux {

// While it lives; a SIGPIPE raised meanwhile is taken off again.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_signal_);
    sigaddset(&pipe_signal_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal_, &old_mask_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() {
    if (!was_pending_) {
      struct timespec no_wait = {0, 0};
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        while (sigtimedwait(&pipe_signal_, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }

 private:
  sigset_t pipe_signal_, old_mask_;
  bool was_pending_;
};

}  // namespace vortalux
