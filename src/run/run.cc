#include "run/run.h"

#include <memory>
#include <new>
#include <optional>
#include <string>

#include "core/event_list.h"
#include "filedb/file_database.h"
#include "logscan/calendar.h"
#include "logscan/scanner.h"
#include "platform/failure.h"
#include "platform/stop.h"
#include "report/bulletin_file.h"
#include "report/report.h"
#include "run/messages.h"
#include "run/parameters.h"
#include "run/period.h"
#include "stats/collation.h"

namespace vortalux {

namespace {

// The old event list is no longer deleted before the scan: the scan writes the new one
// under a temporary name and puts it in the old one's place when it ends, so that a scan
// that fails keeps the old list. What the deletion would have refused (a read-only list,
// a directory of that name) still ends the run here, under the handling of the deletion,
// which forgives a 53.
void check_old_event_list(RunState& run) {
  try {
    run.platform.fs.check_replaceable(event_list::path);
  } catch (const Failure& f) {
    if (f.code != code::file_not_found) throw;
  }
}

// What the scan's phases are given of the run.
ScanContext scan_context(RunState& run, StatusDisplay& status) {
  return ScanContext{.settings = run.settings,
                     .store = run.store,
                     .fs = run.platform.fs,
                     .screen = run.platform.screen,
                     .status = status,
                     .totals = run.scan_totals,
                     .event_sink = nullptr,
                     .scan_ahead = run.scan_ahead};
}

// Takes the drive's lock before anything is read or deleted. A run that finds it held ends
// at once, before the screen is drawn, without touching a file and without a hand-off.
// Without a \PLUMO folder no lock file can be made; the run goes on unlocked and ends on
// the parameter file, which is in that folder, as it always has. A lock file that cannot
// be made or opened gives `failure`, the error 75 that ends the run once the parameter
// file has said where the common error exit goes; no other file is read first.
// A run that only reads and reports (--check) should take the lock the same way, so that it
// never reads the event list or HF.DAT while another run is writing them, and be refused
// with the same status when the drive is busy.
std::optional<RunResult> take_drive_lock(RunState& run, std::optional<Failure>& failure) {
  LockOutcome lock = run.platform.lock.take(lock_file);
  switch (lock.kind) {
    case LockOutcome::Kind::taken:
    case LockOutcome::Kind::no_folder:
      break;
    case LockOutcome::Kind::held:
      return RunResult{status_drive_locked,
                       "vortalux: another run holds the drive" + (lock.drive.empty() ? "" : " " + lock.drive) +
                           " (lock " + lock_file +
                           (lock.holder > 0 ? ", process " + std::to_string(lock.holder) : std::string()) +
                           "); nothing was done"};
    case LockOutcome::Kind::failed:
      failure.emplace(code::path_file_access_error, lock_file);
      failure->detail = "it cannot be made or locked";
      break;
  }
  return std::nullopt;
}

// The phases up to the end of the scan; start and end get the period as the scan takes it.
void read_and_scan(RunState& run, std::string& start, std::string& end, const std::optional<Failure>& lock_failure) {
  build_start_texts(run);
  show_header(run);
  run.handling = Handling::common_exit;
  read_parameters(run);
  if (lock_failure) throw *lock_failure;
  start = run.settings.period_start;
  end = run.settings.period_end;
  read_file_database(run.platform.fs, run.settings.bbs_path, run.file_rule);
  create_calendar_tables(run.store);
  RunStatusDisplay status(run);
  ScanContext exclusion = scan_context(run, status);
  load_exclusion_list(exclusion);
  Screen& s = run.platform.screen;
  s.locate(3, 1);
  s.write("Searching for date...");
  s.line_end();
  check_old_event_list(run);
  run.handling = Handling::file_error_display;
  // The collation's counts are gathered from the event list's bytes as the scan writes them.
  ScanContext scan = scan_context(run, status);
  scan.event_sink = &run.gathered.start_feed();
  scan_activity_log(scan);
}

// The web page and the JSON, when asked for: written with the bulletin, and the user rows
// kept for them.
void export_options(RunState& run, const RunOptions& options) {
  auto& ex = run.report_output.exports;
  ex.html_path = options.html;
  ex.json_path = options.json;
  ex.history_dir = options.history;
  ex.files = &run.platform.host_files;
  run.report_output.figures.keep_rows = ex.wanted();
}

}  // namespace

CollationContext collation_context(RunState& run, StatusDisplay& status) {
  return CollationContext{.store = run.store,
                          .fs = run.platform.fs,
                          .screen = run.platform.screen,
                          .status = status,
                          .tally = run.gathered,
                          .screen_rule = run.screen_rule,
                          .show_details = run.settings.show_details != 0,
                          .high_category = run.settings.high_category};
}

void collate_and_report(RunState& run) {
  RunStatusDisplay status(run);
  CollationContext collation = collation_context(run, status);
  ReportContext report = report_context(run);
  run.handling = Handling::file_error_display;
  read_user_data(collation);
  run.handling = Handling::common_exit;
  open_bulletin_files(report);
  collate_user_data(collation);
  write_header_section(report);
  write_system_statistics(report);
  draw_functions_chart(report);
  write_averages_section(report);
  write_popular_files_section(report);
  write_bulletin_section(report);
  write_user_profile(report);
  write_user_statistics(report);
}

namespace {

// The line of a run that found no call: the period as the scan was given it, and what may
// explain it.
std::string no_calls_message(RunState& run, const std::string& start, const std::string& end) {
  std::string why = period_problem(start, end);
  if (why.empty() && run.status_shown == start_prior_message) why = "the period lies wholly before the log";
  return no_calls_line(run.platform.fs, start, end, run.settings.bbs_path + "\\ACTIVITY.LOG", why);
}

}  // namespace

RunResult run(const Platform& platform, const RunOptions& options) {
  RunState state(platform, options);
  export_options(state, state.options);
  state.report_output.page_lines = state.options.page_lines;
  // The period as read, before the end of the scan moves period_end back to the log's end.
  std::string start, end;
  // Every platform call of the run looks for a stop signal from here on. Once the run is
  // on its way out it looks no more: its failure path closes and deletes what it must,
  // and the exit sees the signal (end_or_menu).
  StopChecks checks;
  try {
    try {
      std::optional<Failure> lock_failure;
      if (std::optional<RunResult> refused = take_drive_lock(state, lock_failure)) return *refused;
      read_and_scan(state, start, end, lock_failure);
      state.report_output.exports.period_start = start;
      state.report_output.exports.period_end = end;
      collate_and_report(state);
    } catch (const Failure& f) {
      checks.end();
      bool file_error = f.code == code::file_not_found || f.code == code::path_file_access_error ||
                        f.code == code::path_not_found;
      const auto& exports = state.report_output.exports;
      std::string line = exports.failed_path.empty()
                             ? failure_line(state.platform.fs, f)
                             : export_failure_line(f.code, exports.failed_path,
                                                   state.report_output.bulletin_replaced, f.detail);
      if (state.handling == Handling::file_error_display && file_error) {
        return show_file_error(state, f.code, line);
      }
      return error_exit(state, f.code, line);
    } catch (const QuietExit&) {
      checks.end();
      return error_exit(state, status_no_calls, no_calls_message(state, start, end));
    } catch (const std::bad_alloc&) {
      checks.end();
      return error_exit(state, code::table_too_large, failure_line(state.platform.fs, Failure(code::table_too_large)));
    }
    return finish_run(state);
  } catch (const Stopped& s) {
    checks.end();
    return stopped_exit(state, s.signal);
  }
}

}  // namespace vortalux
