#include "run/check.h"

#include "run/control.h"

#include <cstdio>
#include <vector>

#include "core/board_files.h"
#include "platform/failure.h"
#include "platform/hand_off.h"
#include "platform/overlay_file_system.h"
#include "platform/run_lock.h"
#include "platform/screen.h"
#include "platform/text_reader.h"
#include "run/messages.h"
#include "run/parameters.h"
#include "run/run.h"
#include "run/setting_items.h"

namespace vortalux {

namespace {

// The clock of a check: today's date from the host, and waits that take no time.
class CheckClock final : public Clock {
 public:
  explicit CheckClock(Clock& below) : below_(below) {}
  void wait_ticks(int) override {}
  CalendarDate today() override { return below_.today(); }

 private:
  Clock& below_;
};

// The print queue of a check: probed as the run probes it; a copy is taken and dropped.
class CheckPrinter final : public Printer {
 public:
  explicit CheckPrinter(Printer& below) : below_(below) {}
  void probe() override { below_.probe(); }
  std::string unavailable() const override { return below_.unavailable(); }
  bool lays_out_pages() const override { return below_.lays_out_pages(); }
  PrintOutcome submit(PrintJob&) override { return {}; }
  std::string destination() const override { return below_.destination(); }

 private:
  Printer& below_;
};

// The hand-off of a check: what starting the program would meet, and nothing started.
class CheckReplacer final : public ProgramReplacer {
 public:
  explicit CheckReplacer(ProgramReplacer& below) : below_(below) {}
  StartRefusal replace(std::string_view dos_path) override {
    HandOffPlan p = below_.plan(dos_path);
    if (p.code != 0) return StartRefusal{p.code, p.problem, p.dos};
    started = std::string(dos_path);
    return {};
  }
  HandOffPlan plan(std::string_view dos_path) override { return below_.plan(dos_path); }
  std::string started;

 private:
  ProgramReplacer& below_;
};

// The web page, JSON and history of a check: refused as staging them would be, never
// written; the history folder is read as the run reads it.
class CheckHostFiles final : public HostFiles {
 public:
  explicit CheckHostFiles(HostFiles& below) : below_(below) {}
  std::unique_ptr<StagedFile> stage(const std::string& host_path, std::string_view) override {
    below_.check(host_path);
    return std::make_unique<Dropped>();
  }
  std::vector<FolderFile> read_folder(const std::string& host_dir, std::string_view suffix,
                                      size_t max_bytes) override {
    return below_.read_folder(host_dir, suffix, max_bytes);
  }
  void check(const std::string& host_path) override { below_.check(host_path); }
  bool same_file(const std::string& a, const std::string& b) override { return below_.same_file(a, b); }

 private:
  struct Dropped final : StagedFile {
    bool commit() override { return true; }
  };
  HostFiles& below_;
};

class NoSound final : public Sound {
 public:
  void beep() override {}
};

// read: the items of the file that were read (all of them when it was read whole).
void list_settings(std::string& out, const Settings& s, int read) {
  for (const SettingItem& item : setting_items()) {
    std::string value = item.number > read       ? "(not read)"
                        : item_present(item, s) ? item_value_text(item, s)
                                                : "(not in the file)";
    char line[96];
    std::snprintf(line, sizeof line, "%2d %-22s %-42s ", item.number, item.name, item.meaning);
    out += line + value + "\n";
  }
}

// Notes on what the run does quietly: names of the exclusion list beyond the count, a
// cumulative table left out.
void list_notes(std::string& out, FileSystem& fs, const Settings& s) {
  if (s.excluded_user_count > 0 && fs.kind(board_files::exclusion_list) == PathKind::file) {
    try {
      std::unique_ptr<InputFile> list = fs.open_read(board_files::exclusion_list);
      TextReader reader(*list);
      std::string_view line;
      long long names = 0;
      while (reader.next_line(line)) ++names;
      if (names > s.excluded_user_count) {
        out += std::string("note: ") + board_files::exclusion_list + " holds " + std::to_string(names) +
               " names; only the first " + std::to_string(s.excluded_user_count) + " (excluded_user_count) are left out\n";
      }
    } catch (const Failure&) {
      // The run meets the same failure and says so.
    }
  }
  if (s.show_cumulative_stats != 0 && fs.kind(board_files::cumulative_totals) == PathKind::missing) {
    out += std::string("note: show_cumulative_stats is on but ") + board_files::cumulative_totals +
           " is missing: the cumulative table is left out\n";
  }
}

// How the program would be started, for the listing: itself, or in a DOS emulator, with the
// host command either way.
std::string how_started(const HandOffPlan& p, const std::string& dos_path) {
  if (!p.dos) return dos_path + " is started itself: " + p.command_text;
  return dos_path + " (" + form_words(p.form) + ") is run in a DOS emulator from the drive's folder: " +
         p.command_text;
}

std::string why_not_started(FileSystem& fs, const HandOffPlan& p, const std::string& dos_path) {
  if (fs.kind(dos_path) == PathKind::missing) return dos_and_host(fs, dos_path) + " is missing";
  return dos_path + " cannot be started: " + (p.problem.empty() ? "error " + std::to_string(p.code) : p.problem);
}

// Which program each end of a run starts, and how. Whether a run would start them is
// said by the run's ending below; this is what the sysop needs to see the commands.
void list_hand_off(std::string& out, const Platform& platform, const Settings& s, const RunOptions& o) {
  if (o.no_handoff) {
    out += "hand-off: none (--no-handoff)\n";
    return;
  }
  FileSystem& fs = platform.fs;
  bool second = false;
  if (s.run_second_module != 0) {
    HandOffPlan p = platform.programs.plan(board_files::second_module);
    if (p.code != 0 || fs.kind(board_files::second_module) == PathKind::missing) {
      out += "note: " + why_not_started(fs, p, board_files::second_module) +
             "; the run goes on as if run_second_module were 0\n";
    } else {
      out += "hand-off after a completed run: " + how_started(p, board_files::second_module) + "\n";
      second = true;
    }
  }
  const std::string after = second ? "hand-off after a failed run: " : "hand-off: ";
  if (s.exit_to_dos != 0) {
    out += after + "none, the program ends (exit_to_dos)\n";
    return;
  }
  HandOffPlan menu = platform.programs.plan(board_files::menu_program);
  if (menu.code == 0 && fs.kind(board_files::menu_program) != PathKind::missing) {
    out += after + how_started(menu, board_files::menu_program) + "\n";
  } else {
    out += after + "none: the menu program " + why_not_started(fs, menu, board_files::menu_program) + "\n";
  }
}

}  // namespace

CheckResult check(const Platform& platform, const RunOptions& options) {
  CheckResult result;
  // The lock is taken as a run takes it and held while the drive is looked at, so that
  // the check never reads files that a run is writing; the run below meets its outcome.
  FakeRunLock lock;
  lock.answer = platform.lock.take(board_files::lock_file);
  Settings s;
  bool read = true;
  int items_read = 0;
  try {
    read_parameter_file(platform.fs, s, &items_read);
  } catch (const Failure&) {
    read = false;  // the run below meets it and says so
  }
  apply_options(s, options, platform.clock.today());
  list_settings(result.out, s, read ? 99 : items_read);
  if (read) {
    list_notes(result.out, platform.fs, s);
    list_hand_off(result.out, platform, s, options);
  }

  // The run itself, with every write kept in memory and every device a stand-in.
  OverlayFileSystem fs(platform.fs);
  ScreenModel screen;
  NoSound sound;
  CheckClock clock(platform.clock);
  CheckPrinter printer(platform.printer);
  CheckReplacer programs(platform.programs);
  CheckHostFiles host_files(platform.host_files);
  Platform dry{fs, screen, sound, clock, printer, programs, lock, host_files};
  RunOptions o = options;
  o.check = false;
  RunEnding ending;
  RunResult r = run(dry, o, &ending);

  if (ending.completed) {
    result.out += std::to_string(ending.calls) + " calls from " + s.period_start + " to " + s.period_end + " in " +
                  board_files::in_folder(s.bbs_path, board_files::activity_log_name) + "\n";
  }
  // The lines the run would write on standard error, in the order it would.
  std::vector<std::string> lines = screen.closing_lines;
  if (!r.message.empty()) lines.push_back(r.message);
  lines.insert(lines.end(), r.warnings.begin(), r.warnings.end());
  result.out += ending.completed ? "a run would complete" : "a run would not complete";
  if (!programs.started.empty()) {
    result.out += " and hand over to " + programs.started + "\n";
  } else {
    result.out += " and end with status " + std::to_string(r.status) + "\n";
  }
  for (const std::string& l : lines) result.message += (result.message.empty() ? "" : "\n") + l;
  result.status = ending.completed && r.message.empty() ? 0 : 1;
  return result;
}

}  // namespace vortalux
