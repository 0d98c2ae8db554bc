#include "run/control.h"

#include "core/board_files.h"
#include "platform/failure.h"
#include "platform/stop.h"
#include "report/bulletin_file.h"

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
  if (!run.report_output.printer_message.empty()) {
    run.platform.screen.closing_line(run.report_output.printer_message);
    run.report_output.printer_message.clear();
  }
}

RunResult stopped_result(RunState& run, int signal) {
  // The new files went in place as one step before the stop was taken up: the run did its
  // work, and a status of 128 + n keeps meaning that no file was changed.
  if (run.files_in_place) return RunResult{0, "vortalux: stopped by " + signal_name(signal) + " after the new files were in place"};
  return RunResult{status_stopped_base + signal,
                   "vortalux: stopped by " + signal_name(signal) + "; " +
                       (run.report_output.bulletin_replaced ? "the new bulletin is in place"
                                                             : "the old bulletin is kept")};
}

// message: the line for standard error; without a hand-off it goes with the result, so
// that it is written once the platform has left the screen.
RunResult end_or_menu(RunState& run, int status, std::string message) {
  // A signal that came while the run was ending (its checks are over by then) still
  // stops it here: no other program is started.
  if (int signal = stop_signal()) return stopped_result(run, signal);
  if (run.settings.exit_to_dos || run.options.no_handoff) return RunResult{status, std::move(message)};
  if (!message.empty()) run.platform.screen.closing_line(message);
  int c = run.platform.programs.replace(board_files::menu_program);
  if (c == 0) return RunResult{0, ""};
  return RunResult{status_handoff_failed, std::string("vortalux: cannot start ") + board_files::menu_program +
                                              " (error " + std::to_string(c) + ")"};
}

}  // namespace

RunResult error_exit(RunState& run, int status, std::string message) {
  close_all_files(run);
  return end_or_menu(run, status, std::move(message));
}

RunResult stopped_exit(RunState& run, int signal) {
  close_all_files(run);
  return stopped_result(run, signal);
}

RunResult finish_run(RunState& run) {
  close_all_files(run);
  if (run.settings.run_second_module && !run.options.no_handoff) {
    if (run.platform.programs.replace(board_files::second_module) == 0) return RunResult{0, ""};
  }
  return end_or_menu(run, 0, "");
}

}  // namespace vortalux
