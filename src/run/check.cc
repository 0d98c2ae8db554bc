#include "run/check.h"

#include <cstdio>
#include <vector>

#include "platform/failure.h"
#include "platform/overlay_file_system.h"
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
  PrintOutcome submit(PrintJob&) override { return {}; }
  std::string destination() const override { return below_.destination(); }

 private:
  Printer& below_;
};

// The hand-off of a check: what starting the program would meet, and nothing started.
class CheckReplacer final : public ProgramReplacer {
 public:
  explicit CheckReplacer(ProgramReplacer& below) : below_(below) {}
  int replace(std::string_view dos_path) override {
    refusal = below_.check_start(dos_path);
    if (refusal.code == 0) started = std::string(dos_path);
    return refusal.code;
  }
  StartRefusal check_start(std::string_view dos_path) override { return below_.check_start(dos_path); }
  std::string started;

 private:
  ProgramReplacer& below_;
};

// The web page and JSON of a check: refused as staging them would be, never written.
class CheckHostFiles final : public HostFiles {
 public:
  explicit CheckHostFiles(HostFiles& below) : below_(below) {}
  std::unique_ptr<StagedFile> stage(const std::string& host_path, std::string_view) override {
    if (int c = below_.check_stage(host_path)) fail(c);
    return std::make_unique<Dropped>();
  }
  int check_stage(const std::string& host_path) override { return below_.check_stage(host_path); }

 private:
  struct Dropped final : StagedFile {
    void commit() override {}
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
  if (s.excluded_user_count > 0 && fs.kind("\\PLUMO\\DELOG3.LST") == PathKind::file) {
    try {
      std::unique_ptr<InputFile> list = fs.open_read("\\PLUMO\\DELOG3.LST");
      TextReader reader(*list);
      std::string_view line;
      long long names = 0;
      while (reader.next_line(line)) ++names;
      if (names > s.excluded_user_count) {
        out += "note: \\PLUMO\\DELOG3.LST holds " + std::to_string(names) + " names; only the first " +
               std::to_string(s.excluded_user_count) + " (excluded_user_count) are left out\n";
      }
    } catch (const Failure&) {
      // The run meets the same failure and says so.
    }
  }
  if (s.show_cumulative_stats != 0 && fs.kind("\\PLUMO\\ZAVIVO.DAT") == PathKind::missing) {
    out += "note: show_cumulative_stats is on but \\PLUMO\\ZAVIVO.DAT is missing: the cumulative table is left out\n";
  }
}

}  // namespace

CheckResult check(const Platform& platform, const RunOptions& options) {
  CheckResult result;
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
  if (read) list_notes(result.out, platform.fs, s);

  // The run itself, with every write kept in memory and every device a stand-in.
  OverlayFileSystem fs(platform.fs);
  ScreenModel screen;
  NoSound sound;
  CheckClock clock(platform.clock);
  CheckPrinter printer(platform.printer);
  CheckReplacer programs(platform.programs);
  FakeRunLock lock;
  CheckHostFiles host_files(platform.host_files);
  Platform dry{fs, screen, sound, clock, printer, programs, lock, host_files};
  RunOptions o = options;
  o.check = false;
  RunEnding ending;
  RunResult r = run(dry, o, &ending);

  if (ending.completed) {
    result.out += std::to_string(ending.calls) + " calls from " + s.period_start + " to " + s.period_end + " in " +
                  s.bbs_path + "\\ACTIVITY.LOG\n";
  }
  // The lines the run would write on standard error, in the order it would.
  std::vector<std::string> lines = screen.closing_lines;
  if (!r.message.empty()) lines.push_back(r.message);
  lines.insert(lines.end(), r.warnings.begin(), r.warnings.end());
  if (ending.completed) {
    result.out += "a run would complete";
  } else {
    result.out += "a run would not complete";
  }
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
