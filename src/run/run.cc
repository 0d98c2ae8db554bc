#include "core/quiet_exit.h"
#include "core/board_files.h"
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

// The old event list stays until the new one is complete: the scan writes the new one
// under a temporary name and puts it in the old one's place when it ends, so that a scan
// that fails keeps the old list. What would keep the new list from taking its place (a
// read-only list, a directory of that name) ends the run here, before the scan, under a
// handling that forgives a 53 (no old list).
void check_old_event_list(RunState& run) {
  try {
    run.platform.fs.check_replaceable(board_files::event_list);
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
                     .event_sink = nullptr,
                     .scan_ahead = run.scan_ahead};
}

// Takes the drive's lock before anything is read or deleted. A run that finds it held ends
// at once, before the screen is drawn, without touching a file and without a hand-off.
// Without a \PLUMO folder no lock file can be made; the run goes on unlocked and ends on
// the parameter file, which is in that folder. A lock file that cannot
// be made or opened gives `failure`, the error 75 that ends the run once the parameter
// file has said where the common error exit goes; no other file is read first.
struct DriveLock {
  std::optional<RunResult> refused;  // another run holds it: the run ends at once
  std::optional<Failure> failure;
};

DriveLock take_drive_lock(RunState& run) {
  LockOutcome lock = run.platform.lock.take(board_files::lock_file);
  DriveLock taken;
  switch (lock.kind) {
    case LockOutcome::Kind::taken:
    case LockOutcome::Kind::no_folder:
      break;
    case LockOutcome::Kind::held:
      taken.refused = RunResult{status_drive_locked,
                                "vortalux: another run holds the drive" + (lock.drive.empty() ? "" : " " + lock.drive) +
                                    " (lock " + board_files::lock_file +
                                    (lock.holder > 0 ? ", process " + std::to_string(lock.holder) : std::string()) +
                                    "); nothing was done"};
      break;
    case LockOutcome::Kind::failed:
      taken.failure.emplace(code::path_file_access_error, board_files::lock_file);
      taken.failure->detail = "it cannot be made or locked";
      break;
  }
  return taken;
}

// The period as the parameters gave it, and what the scan found of it.
struct Scanned {
  std::string start, end;
  ScanResult found;
};

// The phases up to the end of the scan. The bulletin's header shows the period's end as
// the scan took it.
Scanned read_and_scan(RunState& run, const std::optional<Failure>& lock_failure) {
  show_header(run);
  run.handling = Handling::common_exit;
  read_parameters(run);
  if (lock_failure) throw *lock_failure;
  Scanned scanned{.start = run.settings.period_start, .end = run.settings.period_end, .found = {}};
  write_popular_files(run.platform.fs, start_texts::file_rule(), rank_file_database(run.platform.fs, run.settings.bbs_path));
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
  scanned.found = scan_activity_log(scan);
  run.settings.period_end = scanned.found.period_end;
  return scanned;
}

// The web page and the JSON, when asked for: written with the bulletin, and the user rows
// kept for them.
void export_options(RunState& run, const RunOptions& options) {
  auto& ex = run.report_output.exports;
  ex.html_path = options.html;
  ex.json_path = options.json;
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
                          .screen_rule = start_texts::screen_rule(),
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
std::string no_calls_message(RunState& run, const Scanned& scanned) {
  std::string why = period_problem(scanned.start, scanned.end);
  if (why.empty() && scanned.found.period_before_log) why = "the period lies wholly before the log";
  return no_calls_line(run.platform.fs, scanned.start, scanned.end,
                       board_files::in_folder(run.settings.bbs_path, board_files::activity_log_name), why);
}

}  // namespace

RunResult run(const Platform& platform, const RunOptions& options) {
  RunState state(platform, options);
  export_options(state, state.options);
  Scanned scanned;
  // Every platform call of the run looks for a stop signal from here on. Once the run is
  // on its way out it looks no more: its failure path closes and deletes what it must,
  // and the exit sees the signal (end_or_menu).
  StopChecks checks;
  try {
    try {
      DriveLock lock = take_drive_lock(state);
      if (lock.refused) return *lock.refused;
      scanned = read_and_scan(state, lock.failure);
      // A period without a call ends the run without a bulletin.
      if (scanned.found.no_calls()) throw QuietExit();
      collate_and_report(state);
    } catch (const Failure& f) {
      checks.end();
      bool file_error = f.code == code::file_not_found || f.code == code::path_file_access_error ||
                        f.code == code::path_not_found;
      // The web page and the JSON are host files: their failure says so itself.
      const auto* exported = dynamic_cast<const ExportFailure*>(&f);
      std::string line = exported ? export_failure_line(f.code, exported->host_path, state.report_output.bulletin_replaced)
                                  : failure_line(state.platform.fs, f);
      if (state.handling == Handling::file_error_display && file_error) {
        return show_file_error(state, f.code, line);
      }
      return error_exit(state, f.code, line);
    } catch (const QuietExit&) {
      checks.end();
      return error_exit(state, status_no_calls, no_calls_message(state, scanned));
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
