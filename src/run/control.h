// Run control: the texts built at start-up, the header display, the file error display,
// the common error exit and the normal end with its hand-off.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/board_files.h"
#include "core/start_texts.h"
#include "core/status_display.h"
#include "run/run_state.h"

namespace vortalux {

// Exit statuses besides 0 and the failure codes.
inline constexpr int status_no_calls = 1;        // the run ended without a bulletin and without a code
inline constexpr int status_usage = 2;           // an argument on the command line
inline constexpr int status_handoff_failed = 3;  // the menu program could not be started
inline constexpr int status_drive_locked = 4;    // another run holds the drive's lock
// 128 + the signal's number: the run was stopped by SIGINT, SIGTERM or SIGHUP.
inline constexpr int status_stopped_base = 128;

// How a run ended: the exit status, a line for standard error when there is one, and the
// warnings of a completed run that are still to be written there (those of a run that
// handed over went to the screen's closing lines before the hand-off).
struct RunResult {
  RunResult(int s = 0, std::string m = {}, std::vector<std::string> w = {})
      : status(s), message(std::move(m)), warnings(std::move(w)) {}
  int status = 0;
  std::string message;
  std::vector<std::string> warnings;  // each a whole line, "vortalux: warning: ..."
  bool operator==(const RunResult&) const = default;
  // For test failures: the status, the line and the warnings, readable.
  friend std::ostream& operator<<(std::ostream& os, const RunResult& r) {
    os << "{" << r.status << ", \"" << r.message << "\"";
    for (const std::string& w : r.warnings) os << ", \"" << w << "\"";
    return os << "}";
  }
};

// What a failed or stopped run leaves in place, for the end of its line: the old bulletin
// when there is one, the web page and JSON when they were asked for; empty for nothing.
std::string kept_note(RunState& run);

// Notes a warning of the run: something the sysop should know about a bulletin that may
// mislead. Written on standard error when the run completes (never with --quiet); the
// bulletin's bytes are not changed by it. what: the setting or file and what the bulletin
// did with it, without the program's name.
void warn(RunState& run, const std::string& what);

void show_header(RunState& run);
// The file error display for 53, 75 and 76, ending in the common error exit.
RunResult show_file_error(RunState& run, int code, std::string message = {});
// The common error exit: closes every open file (a bulletin being written is discarded,
// the old one stays; the copy printed until then goes to the print queue), then ends the
// program or starts the menu program. status is the exit status when the program ends;
// message the line for standard error, written after the screen is left and before the
// menu program is started.
RunResult error_exit(RunState& run, int status, std::string message = {});
// The normal end: the second module, or as the common error exit does.
RunResult finish_run(RunState& run);
// The end of a run stopped by a signal: every open file closed (a bulletin being written is
// discarded, the copy printed so far dropped), no hand-off, 128 + the signal's number and a
// line saying so.
RunResult stopped_exit(RunState& run, int signal);
// Two beeps and a message on row 3, column 1.
void show_status_message(RunState& run, const std::string& message);

// The header and the status messages of the run, for the phases that show them.
class RunStatusDisplay final : public StatusDisplay {
 public:
  explicit RunStatusDisplay(RunState& run) : run_(run) {}
  void show_header() override { vortalux::show_header(run_); }
  void show_status_message(const std::string& message) override { vortalux::show_status_message(run_, message); }

 private:
  RunState& run_;
};

}  // namespace vortalux
