// Stopping a run on Windows: Ctrl+C and Ctrl+Break are recorded as SIGINT, closing the
// console window, logging off and shutting down as SIGTERM (Windows has no SIGHUP). The
// run then leaves through its failure path as on POSIX hosts.
#include <csignal>

#include "platform/host_win32.h"
#include "platform/stop.h"

namespace vortalux {

namespace {

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      record_stop(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      record_stop(SIGTERM);
      // Windows ends the process when this returns: the run gets a few seconds to unwind
      // (its temporary files deleted, the console restored) and ends itself meanwhile.
      Sleep(4000);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void install_stop_handlers() {
  // A program started with Ctrl+C ignored (CREATE_NEW_PROCESS_GROUP, start /b) is not sent
  // it: it stays ignored.
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

}  // namespace vortalux
