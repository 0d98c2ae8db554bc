// Stopping a run on Windows. The C runtime turns Ctrl+C into SIGINT and Ctrl+Break into
// SIGBREAK (recorded as SIGINT); raise() and SIGTERM work as on POSIX hosts. Closing the
// console window, logging off and shutting down come as console events, recorded as
// SIGTERM (Windows has no SIGHUP). The run then leaves through its failure path.
#include <csignal>

#include "platform/host_win32.h"
#include "platform/stop.h"

namespace vortalux {

namespace {

extern "C" void on_stop_signal(int signal) {
  // The C runtime puts the default handling back before it calls a handler.
  std::signal(signal, on_stop_signal);
  record_stop(signal == SIGBREAK ? SIGINT : signal);
}

BOOL WINAPI on_console_end(DWORD event) {
  switch (event) {
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      record_stop(SIGTERM);
      // Windows ends the process when this returns: the run gets a few seconds to unwind
      // (its temporary files deleted, the console restored) and ends itself meanwhile.
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;  // Ctrl+C and Ctrl+Break: the C runtime's handler raises the signal
  }
}

}  // namespace

// Windows has no SIGPIPE: a write to a closed pipe fails with an error.
void restore_signals_for_handoff() {}

void install_stop_handlers() {
  for (int s : {SIGINT, SIGTERM, SIGBREAK}) {
    // A signal ignored by whoever started the program stays ignored.
    if (std::signal(s, on_stop_signal) == SIG_IGN) std::signal(s, SIG_IGN);
  }
  SetConsoleCtrlHandler(on_console_end, TRUE);
}

}  // namespace vortalux
