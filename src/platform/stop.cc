#include "platform/stop.h"

#include <atomic>
#include <csignal>

namespace vortalux {

namespace {

// Lock-free atomics are the one kind of shared state a signal handler may write besides
// volatile sig_atomic_t, and unlike it they are also safe to read from other threads.
std::atomic<int> recorded_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

thread_local bool checks_here = false;

}  // namespace

void record_stop(int signal) {
  int none = 0;
  // The first signal is the one the run reports.
  recorded_signal.compare_exchange_strong(none, signal);
}

int stop_signal() { return recorded_signal.load(); }

void check_stop() {
  if (!checks_here) return;
  int s = recorded_signal.load(std::memory_order_relaxed);
  if (s != 0) throw Stopped(s);
}

std::string signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
      return "SIGHUP";
#endif
    default:
      return "signal " + std::to_string(signal);
  }
}

void reset_stop_for_tests() {
  recorded_signal.store(0);
}

StopChecks::StopChecks() : outer_(checks_here) { checks_here = true; }

StopChecks::~StopChecks() { end(); }

StopHold::StopHold() : outer_(checks_here) { checks_here = false; }

StopHold::~StopHold() { checks_here = outer_; }

void StopChecks::end() {
  if (ended_) return;
  ended_ = true;
  checks_here = outer_;
}

}  // namespace vortalux
