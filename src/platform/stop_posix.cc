#include <signal.h>

#include "platform/stop.h"

namespace vortalux {

namespace {

extern "C" void on_stop_signal(int signal) { record_stop(signal); }

}  // namespace

void install_stop_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  // System calls go on after the handler (reads and writes retry on EINTR anyway): the run
  // notices the signal at its next platform call, not in the middle of one.
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program (nohup, a shell's background job)
    // stays ignored.
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
}

}  // namespace vortalux
