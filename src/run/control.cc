#include "run/control.h"

#include "core/board_files.h"
#include "platform/failure.h"
#include "platform/stop.h"
#include "report/bulletin_file.h"
#include "run/messages.h"

namespace vortalux {

void show_header(RunState& run) {
  Screen& s = run.platform.screen;
  s.clear();
  s.set_colours(colour_black, colour_light_grey);
  s.write(start_texts::title_line());
  s.line_end();
  s.set_colours(colour_light_grey, colour_black);
  s.write(start_texts::screen_rule());
  s.line_end();
}

void show_status_message(RunState& run, const std::string& message) {
  run.platform.sound.beep();
  run.platform.sound.beep();
  Screen& s = run.platform.screen;
  s.locate(3, 1);
  s.write(message);
  s.line_end();
}

RunResult show_file_error(RunState& run, int c, std::string line) {
  const char* message = c == code::file_not_found          ? "FILE NOT FOUND!      "
                        : c == code::path_file_access_error ? "PATH/FILE ACCESS ERROR!"
                                                            : "PATH NOT FOUND!      ";
  show_status_message(run, message);
  run.platform.clock.wait_ticks(18);
  return error_exit(run, c, std::move(line));
}

// What a failed run leaves in place: the old bulletin when there is one, and the web page
// and JSON when they were asked for.
std::string kept_note(RunState& run) {
  bool old_bulletin = false;
  if (!run.settings.bbs_path.empty() || !run.settings.bulletin_number.empty()) {
    try {
      PathKind k = run.platform.fs.kind(bulletin_file_name(run.settings));
      old_bulletin = k == PathKind::file || k == PathKind::read_only_file;
    } catch (const Failure&) {
    }
  }
  return kept_files(old_bulletin, !run.options.html.empty(), !run.options.json.empty());
}

namespace {

// Closes what the run still holds open. The bulletin is complete only when it has been
// put in place already; anything else of it is discarded.
void close_all_files(RunState& run) {
  // A run stopped by a signal hands no printed copy over: the copy so far is dropped.
  if (stop_signal()) run.report_output.print_job.reset();
  close_report_output(run.report_output, run.platform.printer);
  // What was not put in place is deleted: its old file stays.
  run.staging.drop();
  run.platform.screen.flush();
  // A print queue's refusal is said once the screen is left, before any hand-off.
  // --quiet drops it: it is a warning, the run's own outcome does not depend on it.
  if (!run.report_output.printer_message.empty()) {
    if (!run.options.quiet) run.platform.screen.closing_line(run.report_output.printer_message);
    run.report_output.printer_message.clear();
  }
  // The report's own warnings (past periods left out) are those of a completed run.
  if (run.completed && !run.options.quiet) {
    run.warnings.insert(run.warnings.end(), run.report_output.warnings.begin(), run.report_output.warnings.end());
  }
  run.report_output.warnings.clear();
}

// "cannot start \PLUMO\MENU.EXE (/srv/bbs/PLUMO/MENU.EXE): not executable (error 75)". A DOS
// program's reason names its host path, what it is and what is missing already.
std::string cannot_start(RunState& run, const char* program, const StartRefusal& r) {
  if (r.dos) return std::string("cannot start ") + program + ": " + r.reason;
  std::string host = run.platform.fs.host_name(program);
  return std::string("cannot start ") + program + (host.empty() ? "" : " (" + host + ")") +
         (r.reason.empty() ? "" : ": " + r.reason) + " (error " + std::to_string(r.code) + ")";
}

RunResult stopped_result(RunState& run, int signal) {
  // The new files went in place as one step before the stop was taken up: the run did its
  // work, and a status of 128 + n keeps meaning that no file was changed.
  if (run.files_in_place) {
    return RunResult{0, "vortalux: stopped by " + signal_name(signal) + " after the new files were in place",
                     std::move(run.warnings)};
  }
  std::string kept = kept_note(run);
  return RunResult{status_stopped_base + signal,
                   "vortalux: stopped by " + signal_name(signal) + (kept.empty() ? "" : "; " + kept)};
}

// The warnings go out before another program takes over the terminal.
void write_warnings(RunState& run) {
  for (const std::string& w : run.warnings) run.platform.screen.closing_line(w);
  run.warnings.clear();
}

// message: the line for standard error; without a hand-off it goes with the result, so
// that it is written once the platform has left the screen.
RunResult end_or_menu(RunState& run, int status, std::string message) {
  // A signal that came while the run was ending (its checks are over by then) still
  // stops it here: no other program is started.
  if (int signal = stop_signal()) return stopped_result(run, signal);
  if (run.settings.exit_to_dos || run.options.no_handoff) {
    return RunResult{status, std::move(message), std::move(run.warnings)};
  }
  if (!message.empty()) run.platform.screen.closing_line(message);
  write_warnings(run);
  StartRefusal r = run.platform.programs.replace(board_files::menu_program);
  if (r.code == 0) return RunResult{0, ""};
  std::string line = "vortalux: " + cannot_start(run, board_files::menu_program, r);
  // A DOS program's reason gives the way on itself.
  if (!r.dos) line += "; --no-handoff ends the run without it";
  return RunResult{status_handoff_failed, line};
}

}  // namespace

RunResult error_exit(RunState& run, int status, std::string message) {
  // Warnings are of completed runs: a failed run says only why it failed.
  run.warnings.clear();
  close_all_files(run);
  return end_or_menu(run, status, std::move(message));
}

RunResult stopped_exit(RunState& run, int signal) {
  close_all_files(run);
  return stopped_result(run, signal);
}

void warn(RunState& run, const std::string& what) {
  if (!run.options.quiet) run.warnings.push_back("vortalux: warning: " + what);
}

RunResult finish_run(RunState& run) {
  run.completed = true;
  close_all_files(run);
  if (run.settings.run_second_module && !run.options.no_handoff) {
    write_warnings(run);
    StartRefusal r = run.platform.programs.replace(board_files::second_module);
    if (r.code == 0) return RunResult{0, ""};
    // The run has done its work: a second module that cannot start is a warning, and the
    // run goes on to its menu program as if none were asked for.
    warn(run, cannot_start(run, board_files::second_module, r) + "; the run ends as if run_second_module were 0");
  }
  return end_or_menu(run, 0, "");
}

}  // namespace vortalux
