#include "run/check.h"

#include "run/control.h"

#include <cstdio>
#include <vector>

#include "core/board_files.h"
#include "logscan/log_dates.h"
#include "platform/failure.h"
#include "platform/text_reader.h"
#include "run/messages.h"
#include "run/parameters.h"
#include "run/period.h"
#include "run/setting_items.h"

namespace vortalux {

namespace {

// A run's line as a problem of the check: without the program's name and without what a
// run would have kept (a check keeps everything).
std::string as_problem(const std::string& line) {
  std::string s = line.rfind("vortalux: ", 0) == 0 ? line.substr(10) : line;
  const std::string kept = "; the old bulletin is kept";
  if (s.ends_with(kept)) s.resize(s.size() - kept.size());
  return s;
}

struct Findings {
  std::string out;
  std::vector<std::string> problems;
  void note(const std::string& s) { out += s + "\n"; }
  void problem(const std::string& s) {
    problems.push_back("vortalux: " + s);
    out += "problem: " + s + "\n";
  }
};

// read: the items of the file that were read (all of them when it was read whole).
void list_settings(Findings& r, const Settings& s, int read) {
  for (const SettingItem& item : setting_items()) {
    std::string value = item.number > read       ? "(not read)"
                        : item_present(item, s) ? item_value_text(item, s)
                                                : "(not in the file)";
    char line[96];
    std::snprintf(line, sizeof line, "%2d %-22s %-42s ", item.number, item.name, item.meaning);
    r.note(line + value);
  }
}

// The calls of the period: log-on lines (a date line with "baud") dated in it.
long long count_calls(InputFile& log, int start_key, int end_key) {
  TextReader reader(log);
  std::string_view line;
  long long calls = 0;
  while (reader.next_line(line)) {
    if (!is_date_line(line) || line.find("baud") == std::string_view::npos || line.size() < 8) continue;
    int key = calendar_key(line.substr(line.size() - 8));
    if (key > end_key) break;
    if (key >= start_key) ++calls;
  }
  return calls;
}

// Whether a file at path can be read: it opens and its first bytes come.
std::string read_problem(FileSystem& fs, const std::string& path) {
  try {
    std::unique_ptr<InputFile> f = fs.open_read(path);
    char b[1];
    f->read(b, 1);
    return {};
  } catch (const Failure& f) {
    return as_problem(failure_line(fs, f));
  }
}

// A file the run replaces: its folder takes new files, and the file itself (when there)
// is not read-only.
void check_writable(Findings& r, FileSystem& fs, const std::string& folder, const std::string& file) {
  if (!fs.folder_writable(folder)) {
    r.problem("the folder " + dos_and_host(fs, folder) + " cannot be written (" + file + " goes there)");
  } else if (PathKind k = fs.kind(folder + "\\" + file); k == PathKind::read_only_file || k == PathKind::directory) {
    r.problem(dos_and_host(fs, folder + "\\" + file) + " cannot be replaced");
  }
}

void check_drive(Findings& r, FileSystem& fs, const Settings& s, const RunOptions& o) {
  const std::string log = board_files::in_folder(s.bbs_path, board_files::activity_log_name);
  bool bbs = fs.kind(s.bbs_path.empty() ? "\\" : s.bbs_path) == PathKind::directory;
  if (!bbs) {
    r.problem("bbs_path " + dos_and_host(fs, s.bbs_path) + " is not a folder");
  } else {
    if (std::string p = read_problem(fs, log); !p.empty()) r.problem("the activity log: " + p);
    check_writable(r, fs, s.bbs_path, board_files::bulletin_name(s.bulletin_number));
  }
  check_writable(r, fs, board_files::plumo_dir, std::string(board_files::file_name(board_files::event_list)));
  std::string period = period_problem(s.period_start, s.period_end);
  if (!period.empty()) {
    r.problem("the period: " + period);
  } else if (bbs && fs.kind(log) == PathKind::file) {
    try {
      long long calls = count_calls(*fs.open_read(log), calendar_key(s.period_start), calendar_key(s.period_end));
      if (calls == 0) {
        r.problem(as_problem(no_calls_line(fs, s.period_start, s.period_end, log, "")));
      } else {
        r.note(std::to_string(calls) + " calls from " + s.period_start + " to " + s.period_end + " in " + log);
      }
    } catch (const Failure& f) {
      r.problem("the activity log: " + as_problem(failure_line(fs, f)));
    }
  }
  if (s.excluded_user_count > 0 && fs.kind(board_files::exclusion_list) != PathKind::missing) {
    try {
      std::unique_ptr<InputFile> list = fs.open_read(board_files::exclusion_list);
      TextReader reader(*list);
      std::string_view line;
      long long names = 0;
      while (reader.next_line(line)) ++names;
      if (names > s.excluded_user_count) {
        r.note(std::string("note: ") + board_files::exclusion_list + " holds " + std::to_string(names) + " names; only the first " +
               std::to_string(s.excluded_user_count) + " (excluded_user_count) are left out");
      }
    } catch (const Failure&) {
      // A list that cannot be read leaves nobody out; the run goes on.
    }
  }
  if (s.show_cumulative_stats != 0 && fs.kind(board_files::cumulative_totals) == PathKind::missing) {
    r.note(std::string("note: show_cumulative_stats is on but ") + board_files::cumulative_totals +
           " is missing: the cumulative table is left out");
  }
  if (o.no_handoff) return;
  bool second = s.run_second_module != 0 && fs.kind(board_files::second_module) != PathKind::missing;
  if (s.run_second_module != 0 && !second) {
    r.note(std::string("note: ") + board_files::second_module + " is missing: the run goes on as if run_second_module were 0");
  }
  if (!second && s.exit_to_dos == 0 && fs.kind(board_files::menu_program) == PathKind::missing) {
    r.problem(std::string("exit_to_dos is 0 but the menu program ") + dos_and_host(fs, board_files::menu_program) + " is missing");
  }
}

}  // namespace

CheckResult check(const Platform& platform, const RunOptions& options) {
  Findings r;
  Settings s;
  bool read = true;
  int items_read = 0;
  // The lock is taken as a run takes it and held while the drive is looked at, so that
  // the check never reads files that a run is writing, and a run in progress is said.
  LockOutcome lock = platform.lock.take(board_files::lock_file);
  if (lock.kind == LockOutcome::Kind::held) {
    r.problem(as_problem("vortalux: another run holds the drive" + (lock.drive.empty() ? "" : " " + lock.drive) +
                         " (lock " + board_files::lock_file +
                         (lock.holder > 0 ? ", process " + std::to_string(lock.holder) : std::string()) +
                         "); a run now would be refused"));
  } else if (lock.kind == LockOutcome::Kind::failed) {
    r.problem(as_problem(std::string("vortalux: error 75 (path/file access error): ") + board_files::lock_file + " (" +
                         (lock.refusal.empty() ? "it cannot be made or locked" : lock.refusal) + ")"));
  }
  try {
    read_parameter_file(platform.fs, s, &items_read);
  } catch (const Failure& f) {
    r.problem(as_problem(failure_line(platform.fs, f)));
    read = false;
  }
  apply_options(s, options, platform.clock.today());
  list_settings(r, s, read ? 99 : items_read);
  if (read) check_drive(r, platform.fs, s, options);
  CheckResult result;
  result.out = r.out;
  result.out += r.problems.empty() ? "a run would complete\n"
                                   : "a run would not complete: " + std::to_string(r.problems.size()) + " problem" +
                                         (r.problems.size() == 1 ? "" : "s") + "\n";
  for (const std::string& p : r.problems) result.message += (result.message.empty() ? "" : "\n") + p;
  result.status = r.problems.empty() ? 0 : 1;
  return result;
}

}  // namespace vortalux
