#include "core/quiet_exit.h"
#include "core/board_files.h"
#include "run/run.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/event_list.h"
#include "filedb/file_database.h"
#include "logscan/calendar.h"
#include "logscan/log_dates.h"
#include "logscan/scanner.h"
#include "platform/code_page.h"
#include "platform/dos_path.h"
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

// Every file the run will replace is checked before any work: what could never be replaced
// (a read-only file, a folder at its name, a missing folder) ends the run with its code at
// once, instead of after the whole scan. The page and the JSON are host files; a failure
// names them as their own failures do.
//
// The event list and the bulletin may be missing (a 53 is forgiven for them: a new board
// has neither yet); HF.DAT's folder and any old HF.DAT must be replaceable.
void check_outputs(RunState& run) {
  FileSystem& fs = run.platform.fs;
  fs.check_replaceable(board_files::popular_files);
  for (const std::string& path : {std::string(board_files::event_list), bulletin_file_name(run.settings)}) {
    try {
      fs.check_replaceable(path);
    } catch (const Failure& f) {
      if (f.code != code::file_not_found) throw;
    }
  }
  auto& ex = run.report_output.exports;
  for (const std::string& path : {ex.html_path, ex.json_path}) {
    if (path.empty()) continue;
    try {
      run.platform.host_files.check(path);
    } catch (const Failure& f) {
      throw ExportFailure(f, path);
    }
  }
}

// A --html or --json file that names one of the run's own files (or each other) would be
// written over it at the end of the run: the activity log turned into JSON, the parameter
// file or the database replaced. Such a run is refused as a usage error once the
// parameter file has said where the board's files are, before anything else is read.
struct RefusedOption {
  std::string message;
};

void refuse_clashing_exports(RunState& run) {
  const auto& ex = run.report_output.exports;
  if (!ex.wanted()) return;
  const Settings& s = run.settings;
  namespace bf = board_files;
  const std::vector<std::string> own = {bf::parameter_file,
                                        bf::lock_file,
                                        bf::exclusion_list,
                                        bf::cumulative_totals,
                                        bf::event_list,
                                        bf::popular_files,
                                        bf::menu_program,
                                        bf::second_module,
                                        bf::in_folder(s.bbs_path, bf::activity_log_name),
                                        bf::in_folder(s.bbs_path, bf::file_database_name),
                                        bf::bulletin(s.bbs_path, s.bulletin_number),
                                        bf::print_spool(s.bbs_path, s.bulletin_number)};
  HostFiles& files = run.platform.host_files;
  auto refuse = [](const std::string& option, const std::string& path, const std::string& what) {
    throw RefusedOption{"vortalux: " + option + " " + path + " names " + what +
                        ", which the run reads or writes; nothing was done"};
  };
  for (const auto& [option, path] : {std::pair<std::string, std::string>{"--html", ex.html_path}, {"--json", ex.json_path}}) {
    if (path.empty() || path == "-") continue;
    for (const std::string& dos : own) {
      std::string host = run.platform.fs.host_name(dos_upper(dos));
      if (!host.empty() && files.same_file(path, host)) refuse(option, path, dos_upper(dos) + " (" + host + ")");
    }
  }
  if (!ex.html_path.empty() && !ex.json_path.empty() && ex.html_path != "-" &&
      files.same_file(ex.html_path, ex.json_path)) {
    refuse("--html", ex.html_path, "the --json file " + ex.json_path);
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
      taken.failure->detail = lock.refusal.empty() ? "it cannot be made or locked" : lock.refusal;
      break;
  }
  return taken;
}

// How the activity log's lines end, from its first bytes: "" for CR LF (or too little to
// tell), "empty" or "lf". A failure to read them is the run's like any other.
std::string log_line_ends(RunState& run) {
  std::unique_ptr<InputFile> log = run.platform.fs.open_read(board_files::in_folder(run.settings.bbs_path, board_files::activity_log_name));
  char buf[4096];
  size_t n = log->read(buf, sizeof buf);
  if (n == 0) return "empty";
  std::string_view head(buf, n);
  if (head.find('\n') != std::string_view::npos && head.find('\r') == std::string_view::npos) return "lf";
  return {};
}

// The temporary files that runs which are gone left in the two folders the run writes in.
// Only a run that holds the drive's lock gets here, so no other run is writing them. A
// file that cannot be deleted stays; the run goes on.
void remove_stale_temporaries(RunState& run) {
  for (const std::string& folder : {std::string(board_files::plumo_dir), run.settings.bbs_path}) {
    std::vector<std::string> stale;
    try {
      stale = run.platform.fs.stale_temporaries(folder.empty() ? "\\" : folder);
    } catch (const Failure&) {
    }
    for (const std::string& path : stale) {
      try {
        run.platform.fs.remove(path);
      } catch (const Failure&) {
      }
    }
  }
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
  refuse_clashing_exports(run);
  remove_stale_temporaries(run);
  Scanned scanned{.start = run.settings.period_start, .end = run.settings.period_end, .found = {}};
  check_outputs(run);
  write_popular_files(run.platform.fs, start_texts::file_rule(), rank_file_database(run.platform.fs, run.settings.bbs_path));
  create_calendar_tables(run.store);
  RunStatusDisplay status(run);
  ScanContext exclusion = scan_context(run, status);
  load_exclusion_list(exclusion);
  Screen& s = run.platform.screen;
  s.locate(3, 1);
  s.write("Searching for date...");
  s.line_end();
  run.handling = Handling::file_error_display;
  // The collation's counts are gathered from the event list's bytes as the scan writes them.
  ScanContext scan = scan_context(run, status);
  scan.event_sink = &run.gathered.start_feed();
  scanned.found = scan_activity_log(scan);
  run.settings.period_end = scanned.found.period_end;
  // For the warnings, under the handling of the scan that read the same file.
  run.log_ends = log_line_ends(run);
  return scanned;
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
  const std::string& start = scanned.start;
  const std::string& end = scanned.end;
  const std::string log = board_files::in_folder(run.settings.bbs_path, board_files::activity_log_name);
  std::string why = period_problem(start, end);
  // The scan takes the period's end back to the last date it saw when the log runs out first.
  const std::string& last_seen = scanned.found.period_end;
  if (!why.empty()) {
  } else if (run.log_ends == "empty") {
    why = "the log is empty";
  } else if (run.log_ends == "lf") {
    why = "the log's lines end in LF alone, where a line ends at CR";
  } else if (scanned.found.period_before_log) {
    why = "the period lies wholly before the log";
  } else if (last_seen != end && is_real_date(last_seen) && calendar_key(last_seen) < calendar_key(start)) {
    why = "the period lies wholly after the log's last date, " + last_seen;
  }
  return no_calls_line(run.platform.fs, start, end, log, why, kept_note(run));
}

// The warnings of a completed run, from the period as read (start, end) and what the scan
// and the collation found.
void note_warnings(RunState& run, const std::string& start, const std::string& end) {
  // The warnings are made of the board's own texts (dates, paths, callers' names) and the
  // program's words: as message lines they are UTF-8.
  auto say = [&](const std::string& what) { warn(run, cp437_message_text(what)); };
  const std::string shown_end = run.settings.period_end;
  bool start_ok = is_real_date(start), end_ok = is_real_date(end);
  if (!start_ok) {
    say("period_start " + start + " is no calendar date; the bulletin shows it and counts the log's days after " +
                  "it, to " + shown_end);
  }
  if (!end_ok) {
    // The scan moves period_end to the last date it saw when the log ends first.
    say("period_end " + end + " is no calendar date; " +
                  (shown_end != end ? "the bulletin covers " + start + " to " + shown_end + ", the log's last date"
                                    : std::string("the bulletin shows it and counts the log's days before it")));
  }
  if (start_ok && end_ok) {
    if (std::string p = period_problem(start, end); !p.empty()) {
      say(p + "; the bulletin covers " + start + " to " + shown_end);
    }
  }
  if (run.log_ends == "lf") {
    say(board_files::in_folder(run.settings.bbs_path, board_files::activity_log_name) + " has lines that end in LF alone; a line ends at CR, so " +
                  "lines run together and events are missed");
  }
  for (const std::string& w : run.gathered.tally().wrapped_counts()) {
    say(w + " passed 32767 and wrapped: the bulletin's figures for it are wrong");
  }
}

}  // namespace

// The one moment the run changes the drive: every file it wrote (HF.DAT, the event list,
// the bulletin, the page and the JSON) is first waited for until it is on the disk, then
// all are renamed over their old files. Before this no target has changed; a failure up to
// and in the first rename (a full disk shows in the flush) keeps every old file and ends
// the run with its code. A stop that comes during the renames is held until the last one,
// so that a stopped run never leaves some files new and others old; the run then ends as
// stopped after the new files were in place (end_or_menu).
//
// Once one file is in place the run has changed the drive, and a failure code would no
// longer mean that every old file is kept. A later rename that fails (the folder's own
// I/O failing, since every target was checked at the start and again just before its
// rename) therefore ends nothing: the other files still go in place, and a warning line
// names the one whose old file stays. A folder that could not be flushed after a rename
// gets a warning line too: its new file is in place, but a power cut soon after could
// bring back the old one.
void put_new_files_in_place(RunState& run) {
  ReportOutput& out = run.report_output;
  run.staging.settle();
  settle_exports(out);
  check_stop();
  std::vector<std::string> warnings;
  {
    StopHold hold;
    bool changed = false;
    // op puts one file in place and gives whether its folder was flushed.
    // A file written as it is (standard output, a FIFO, a device) has no old file to keep:
    // its failure says it was not written.
    auto place = [&](const std::string& shown, auto&& op, bool replaced = true) {
      try {
        if (!op()) {
          warnings.push_back("vortalux: warning: the folder of " + shown +
                             " could not be flushed to the disk; the new file is in place");
        }
        changed = true;
      } catch (const Failure& f) {
        if (!changed) throw;
        warnings.push_back("vortalux: warning: error " + std::to_string(f.code) + " (" + code_meaning(f.code) +
                           "): " + (replaced ? shown + " could not be put in place; the old file is kept"
                                             : "cannot write " + shown + "; the new files are in place"));
      }
    };
    while (!run.staging.empty()) {
      std::string shown = dos_and_host(run.platform.fs, dos_upper(run.staging.held().front()));
      place(shown, [&] { return run.staging.put_first_in_place().folder_flushed; });
    }
    auto& staged = out.exports.staged;
    while (!staged.empty()) {
      const std::string path = std::move(staged.front().first);
      std::unique_ptr<StagedFile> file = std::move(staged.front().second);
      staged.erase(staged.begin());
      const std::string shown = path == standard_output_name ? "standard output" : path;
      try {
        place(shown, [&] { return file->commit(); }, file->replaces());
      } catch (const Failure& f) {
        throw ExportFailure(f, path);
      }
    }
    out.bulletin_replaced = true;
    run.files_in_place = true;
  }
  for (const std::string& line : warnings) run.platform.screen.closing_line(line);
}

RunResult run(const Platform& platform, const RunOptions& options, RunEnding* ending) {
  RunState state(platform, options);
  RunResult result = run_state(state);
  if (ending) {
    ending->completed = state.completed;
    ending->calls = state.gathered.tally().period_calls();
  }
  return result;
}

RunResult run_state(RunState& state) {
  export_options(state, state.options);
  state.report_output.page_lines = state.options.page_lines;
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
      state.report_output.exports.period_start = scanned.start;
      state.report_output.exports.period_end = scanned.end;
      // A period without a call ends the run without a bulletin.
      if (scanned.found.no_calls()) throw QuietExit();
      collate_and_report(state);
      note_warnings(state, scanned.start, scanned.end);
      put_new_files_in_place(state);
      // The printed copy goes to the print queue once the bulletin it copies is in place.
      ReportContext report = report_context(state);
      finish_printed_copy(report);
    } catch (const Failure& f) {
      checks.end();
      bool file_error = f.code == code::file_not_found || f.code == code::path_file_access_error ||
                        f.code == code::path_not_found;
      // The web page and the JSON are host files: their failure says so itself.
      const auto* exported = dynamic_cast<const ExportFailure*>(&f);
      std::string kept = kept_note(state);
      std::string line = exported ? export_failure_line(f.code, exported->host_path, f.detail, kept)
                                  : failure_line(state.platform.fs, f, kept);
      if (state.handling == Handling::file_error_display && file_error) {
        return show_file_error(state, f.code, line);
      }
      return error_exit(state, f.code, line);
    } catch (const QuietExit&) {
      checks.end();
      return error_exit(state, status_no_calls, no_calls_message(state, scanned));
    } catch (const std::bad_alloc&) {
      checks.end();
      return error_exit(state, code::table_too_large,
                        failure_line(state.platform.fs, Failure(code::table_too_large), kept_note(state)));
    }
    return finish_run(state);
  } catch (const RefusedOption& refused) {
    checks.end();
    return RunResult{status_usage, refused.message};
  } catch (const Stopped& s) {
    checks.end();
    return stopped_exit(state, s.signal);
  }
}

}  // namespace vortalux
