#include <signal.h>

#include "platform/stop.h"

namespace vortalux {

namespace {

extern "C" void on_stop_signal(int signal) { record_stop(signal); }

// SIGPIPE's handling when the program started, for the program handed over to.
struct sigaction pipe_signal_at_start {};

}  // namespace

void restore_signals_for_handoff() { sigaction(SIGPIPE, &pipe_signal_at_start, nullptr); }

void install_stop_handlers() {
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  // System calls go on after the handler (reads and writes retry on EINTR anyway): the run
  // notices the signal at its next platform call, not in the middle of one.
  sa.sa_flags = SA_RESTART;
  // A write to a pipe whose reader has gone (standard error into a closed pipe, a print
  // client that went away) fails with EPIPE instead of ending the program: its status,
  // its clean-up and its hand-off stay as the run decides them.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &pipe_signal_at_start);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program (nohup, a shell's background job)
    // stays ignored.
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
}

}  // namespace vortalux
