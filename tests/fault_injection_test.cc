// Whole runs over a complete small drive in which one file operation, the disk space or
// the printer fails. The clean run's file operations are recorded first; then each of
// them fails in turn with each code, and every run must end as the error handling in
// force at that operation says, write nowhere but \PLUMO and the BBS directory, keep the
// old bulletin unless the run completed, and leave no temporary file behind.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "platform/stop.h"
#include "run/control.h"
#include "run/ended_with_code.h"
#include "run/parameters.h"
#include "run/run.h"
#include "run/test_board_files.h"

namespace vortalux {
namespace {

const std::string old_bulletin = "OLD BULLETIN, KEPT BYTE FOR BYTE\r\n\x1a";
const std::string file_rule(76, '-');
constexpr const char* bulletin_path = "\\BBS\\BULLET1.BBS";

std::string lines(const std::vector<std::string>& ls) { return crlf_lines(ls); }

struct DriveOptions {
  int exit_to_dos = 1;
  int show_cumulative_stats = 1;
  std::string bbs_path = "\\BBS";
  std::string bulletin_number = "1";
};

std::string parameter_file(const DriveOptions& o) {
  return lines({"11/01/26", "11/30/26", o.bbs_path, o.bulletin_number, "ELLA MARSH", "Calls",
                "1",  // show_details
                std::to_string(o.exit_to_dos),
                "0",  // show_quotes
                "0",  // header_line_count
                "0",  // has_download_filter
                "0",  // run_second_module
                "1",  // excluded_user_count
                "1",  // high_category
                "1", "1", "1", "1", "1", "1",  // the high performers and the dropper list
                "1",                           // dropper_threshold
                "1", "1", "1", "1",            // system stats, breakdown, popular files, bulletins
                "1",                           // bulletin_group_count
                "0", "10",                     // limit_user_list, user_list_limit
                std::to_string(o.show_cumulative_stats),
                "1"});  // print_copy
}

// Calls of every kind in the period, one before it, one after it, an excluded caller, a
// local log-on and illegal log-on attempts.
const std::string activity_log = lines({
    "-- This callers log was created on 10/31/26",
    "----------------------------------------",
    ">> Incoming Call at 21:02",
    "21:03  JOHN SMITH at 2400 baud on Sat, 10/31/26",
    "      * Bulletin #1 read.",
    "21:20 Signed off NORMALLY.  Time Logged: 17 with 43 minutes remaining.",
    "----------------------------------------",
    "09:15  MARY JONES at 1200 baud on Sun, 11/01/26",
    "      * Bulletin #1 read.",
    "      * Bulletin #12 read.",
    "      *  5 line message left in \"General\"",
    "      * File [GAME.ZIP] downloaded from area [A] using Xmodem",
    "09:41 Signed off NORMALLY.  Time Logged: 26 with 34 minutes remaining.",
    "----------------------------------------",
    "19:30  ELLA MARSH on locally, Sun, 11/01/26",
    "      * Viewed File Statistics",
    "----------------------------------------",
    "20:12  JOHN SMITH at 2400 baud on Mon, 11/02/26",
    "      * File [NEWS.TXT] UPLOADED Xmodem/CRC in 42 seconds",
    "      * 12 line message left in \"General\"",
    "      *  3 line message left for Sysop",
    "      * Sysop paged at 20:20",
    "20:31 Off by DROPPING CARRIER.  Time Logged: 19 with 41 minutes remaining.",
    "----------------------------------------",
    "=> ILLEGAL LOGON ATTEMPT, Incorrect password given for ELLA MARSH.",
    "----------------------------------------",
    "22:46  ANN LEE at 9600 baud on Tue, 11/03/26",
    "      * New user added",
    "      * Bulletin #2 read.",
    "      * File [GAME.ZIP] downloaded from area [A] using Ymodem",
    "      * File [README.TXT] downloaded from area [A] using ASCII",
    "      * LIVE Program: TRADEWARS",
    "23:30 EXCEEDED their Time.  Time Logged: 44 with 0 minutes remaining.",
    "----------------------------------------",
    "08:05  RAY DUNMORE at 300 baud on Wed, 11/04/26",
    "      * Bulletin #3 read.",
    "      * File [RAYS.ZIP] downloaded from area [A] using Imodem",
    "08:20 FORCED OFF by the SYSOP.  Time Logged: 15 with 45 minutes remaining.",
    "----------------------------------------",
    "13:10  MARY JONES at 2400 baud on Thu, 11/05/26",
    "      * File [TOOLS.ARC] UPLOADED Ymodem-G in 80 seconds",
    "      * File [GAME.ZIP] downloaded from area [A] using 1K-Xmodem",
    "13:40 Auto LogOff for NO ACTIVITY.  Time Logged: 30 with 30 minutes remaining.",
    "----------------------------------------",
    "=> ILLEGAL LOGON ATTEMPT, Incorrect password given for JOHN SMITH.",
    "----------------------------------------",
    "17:00  ANN LEE at 1200 baud on Tue, 11/10/26",
    "      * Bulletin #12 read.",
    "      * File [README.TXT] downloaded from area [A] using Ymodem-G",
    "17:25 Off by DROPPING CARRIER.  Time Logged: 25 with 35 minutes remaining.",
    "----------------------------------------",
    "10:00  JOHN SMITH at 2400 baud on Tue, 12/01/26",
    "10:05 Signed off NORMALLY.  Time Logged: 5 with 55 minutes remaining.",
});

std::string file_database() { return file_database_of({{"GAME.ZIP", 40}, {"NEWS.TXT", 7}, {"README.TXT", 12}}); }

void build_drive(FakePlatform& fp, const DriveOptions& o = {}) {
  fp.fs.add_file("\\PLUMO\\QZ.PRM", parameter_file(o));
  fp.fs.add_file("\\PLUMO\\DELOG3.LST", lines({"RAY DUNMORE"}));
  fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT",
                 lines({"\"MARY JONES\",10,4,1,6,0", "\"JOHN SMITH\",8,2,0,3,1", "\"ANN LEE\",3,0,0,2,2"}));
  fp.fs.add_file("\\PLUMO\\LOG3.LST", lines({"AN OLD EVENT LIST 2"}));
  fp.fs.add_file("\\PLUMO\\MENU.EXE", "menu");
  fp.fs.add_file("\\BBS\\ACTIVITY.LOG", activity_log);
  fp.fs.add_file("\\BBS\\FILEINFO.DAT", file_database());
  fp.fs.add_file(bulletin_path, old_bulletin);
}

struct Op {
  FsOp op;
  std::string path;
};

// The last name of the path; for a temporary file, the name of the file it replaces.
std::string last_name(std::string_view path) {
  auto parts = split_dos_path(path);
  std::string name = parts.empty() ? std::string() : dos_upper(parts.back());
  if (name.ends_with(".1.$$$")) name.resize(name.size() - 6);
  return name;
}

bool temp_file_left(const MemoryFileSystem& fs) {
  for (const auto& f : fs.files()) {
    if (f.ends_with(".$$$")) return true;
  }
  return false;
}

bool is_write(FsOp op) {
  return op == FsOp::create || op == FsOp::write || op == FsOp::remove || op == FsOp::rename ||
         op == FsOp::flush || op == FsOp::flush_folder;
}

std::map<std::string, std::string> snapshot(const MemoryFileSystem& fs) {
  std::map<std::string, std::string> m;
  for (const auto& f : fs.files()) m[f] = *fs.contents(f);
  return m;
}

// One run over a fresh drive. Every file operation is counted and the one numbered
// fail_op fails with fail_code; the paths written to are kept, and with record_ops every
// operation.
struct DriveRun {
  explicit DriveRun(const DriveOptions& o = {}) {
    build_drive(fp, o);
    before = snapshot(fp.fs);
    fp.fs.fault = [this](FsOp op, std::string_view path) {
      size_t n = op_count++;
      if (record_ops) ops.push_back({op, std::string(path)});
      if (is_write(op) && (written.empty() || written.back() != path)) written.emplace_back(path);
      if (n != fail_op) return 0;
      failed = Op{op, std::string(path)};
      return fail_code;
    };
  }
  RunResult go() {
    result = run(fp.platform());
    return result;
  }

  FakePlatform fp;
  std::map<std::string, std::string> before;
  bool record_ops = false;
  std::vector<Op> ops;
  std::vector<std::string> written;
  size_t op_count = 0;
  size_t fail_op = static_cast<size_t>(-1);
  int fail_code = 0;
  Op failed{};
  RunResult result;
};

// What every run must keep to, however it ended. completed: the new bulletin is in place.
void expect_kept_to_its_files(const DriveRun& r, bool completed, const std::string& what) {
  for (const auto& path : r.written) {
    auto parts = split_dos_path(path);
    bool folder = parts.size() == 1;  // a flushed folder
    bool allowed = (parts.size() == 2 || folder) && (dos_upper(parts[0]) == "PLUMO" || dos_upper(parts[0]) == "BBS");
    EXPECT_TRUE(allowed) << what << ": wrote " << path;
  }
  auto after = snapshot(r.fp.fs);
  for (const auto& [name, text] : r.before) {
    std::string upper = dos_upper(name);
    if (upper == "PLUMO\\LOG3.LST" || upper == "BBS\\BULLET1.BBS") continue;
    EXPECT_EQ(after.count(name) ? after[name] : "<gone>", text) << what << ": " << name;
  }
  for (const auto& [name, text] : after) {
    std::string upper = dos_upper(name);
    bool known = r.before.count(name) || upper == "PLUMO\\HF.DAT" || upper == "PLUMO\\LOG3.LST";
    EXPECT_TRUE(known) << what << ": left " << name;
  }
  EXPECT_FALSE(temp_file_left(r.fp.fs)) << what;
  auto bulletin = r.fp.fs.contents(bulletin_path);
  ASSERT_TRUE(bulletin.has_value()) << what;
  if (completed) {
    EXPECT_EQ(bulletin->substr(0, 3), "\f\r\n") << what;
    EXPECT_TRUE(bulletin->ends_with(file_rule + "\r\n")) << what;
  } else {
    EXPECT_EQ(*bulletin, old_bulletin) << what;
  }
}

// The run without a failure, made once per test program.
const DriveRun& clean_run() {
  static DriveRun r;
  static bool done = [] {
    r.record_ops = true;
    r.go();
    return true;
  }();
  (void)done;
  return r;
}
const std::vector<Op>& clean_ops() { return clean_run().ops; }
const std::string& clean_bulletin() {
  static const std::string b = clean_run().fp.fs.contents(bulletin_path).value_or("");
  return b;
}

TEST(FaultInjection, TheCleanRunCompletesAndTouchesEveryFile) {
  const DriveRun& r = clean_run();
  EXPECT_EQ(r.result, (RunResult{0, ""}));
  expect_kept_to_its_files(r, true, "clean run");
  EXPECT_TRUE(r.fp.programs.attempted.empty());
  EXPECT_EQ(r.fp.sound.beeps, 0);
  // The excluded caller and his file are left out; the cumulative table is there.
  EXPECT_EQ(clean_bulletin().find("RAY DUNMORE"), std::string::npos);
  EXPECT_EQ(clean_bulletin().find("RAYS.ZIP"), std::string::npos);
  EXPECT_NE(clean_bulletin().find("[ Cumulative User Stats ]"), std::string::npos);
  EXPECT_NE(clean_bulletin().find("GAME.ZIP"), std::string::npos);
  EXPECT_NE(clean_bulletin().find("MARY JONES"), std::string::npos);
  // Every kind of operation on every file of the drive takes part.
  auto seen = [&](FsOp op, const char* name) {
    for (const auto& o : r.ops) {
      if (o.op == op && last_name(o.path) == name) return true;
    }
    return false;
  };
  struct Want {
    FsOp op;
    const char* name;
  } wants[] = {
      {FsOp::open_read, "QZ.PRM"},       {FsOp::read, "QZ.PRM"},         {FsOp::open_read, "FILEINFO.DAT"},
      {FsOp::read, "FILEINFO.DAT"},      {FsOp::create, "HF.DAT"},       {FsOp::write, "HF.DAT"},
      {FsOp::flush, "HF.DAT"},           {FsOp::close, "HF.DAT"},        {FsOp::rename, "HF.DAT"},
      {FsOp::flush_folder, "PLUMO"},     {FsOp::open_read, "DELOG3.LST"}, {FsOp::read, "DELOG3.LST"},
      {FsOp::check, "LOG3.LST"},         {FsOp::open_read, "ACTIVITY.LOG"}, {FsOp::read, "ACTIVITY.LOG"},
      {FsOp::create, "LOG3.LST"},        {FsOp::write, "LOG3.LST"},      {FsOp::flush, "LOG3.LST"},
      {FsOp::close, "LOG3.LST"},         {FsOp::rename, "LOG3.LST"},     {FsOp::open_read, "LOG3.LST"},
      {FsOp::read, "LOG3.LST"},          {FsOp::create, "BULLET1.BBS"},  {FsOp::write, "BULLET1.BBS"},
      {FsOp::flush, "BULLET1.BBS"},      {FsOp::close, "BULLET1.BBS"},   {FsOp::rename, "BULLET1.BBS"},
      {FsOp::flush_folder, "BBS"},       {FsOp::open_read, "HF.DAT"},    {FsOp::read, "HF.DAT"},
      {FsOp::open_read, "ZAVIVO.DAT"},   {FsOp::read, "ZAVIVO.DAT"},
  };
  for (const auto& w : wants) EXPECT_TRUE(seen(w.op, w.name)) << static_cast<int>(w.op) << " " << w.name;
}

enum class End {
  completed,        // the failure was tolerated; the report was written and put in place
  before_settings,  // exit_to_dos not read yet: the menu program, whatever the file says
  error_exit,       // the common error exit, no message
  file_error,       // the file error display, then the common error exit
};

// How a run whose operation i fails with code c ends, by the handling in force there:
// the common error exit up to the exclusion list, which forgives 53, as do the check of
// the old event list before the scan and the opening of the file database
// (a missing one is an empty one); the file error display from the opening of the
// activity log to the end of the first pass over the event list; then the bulletin
// handling, under which only a missing cumulative file is forgiven. A failed flush of a
// folder is no failure anywhere.
// A rename after the run's first one.
bool is_late_rename(const std::vector<Op>& ops, size_t i) {
  for (size_t k = 0; k < i; ++k) {
    if (ops[k].op == FsOp::rename) return true;
  }
  return false;
}

End expected_end(const std::vector<Op>& ops, size_t i, int c) {
  size_t log_opened = ops.size(), bulletin_begun = ops.size();
  for (size_t k = ops.size(); k-- > 0;) {
    if (ops[k].op == FsOp::open_read && last_name(ops[k].path) == "ACTIVITY.LOG") log_opened = k;
    if (ops[k].op == FsOp::create && last_name(ops[k].path) == "BULLET1.BBS") bulletin_begun = k;
  }
  const Op& o = ops[i];
  const std::string name = last_name(o.path);
  // A folder's flush that fails leaves the file renamed into place and the run going on.
  if (o.op == FsOp::flush_folder) return End::completed;
  // Once the first new file is in place the others follow; one whose rename fails keeps
  // its old file, with a warning line.
  if (o.op == FsOp::rename && is_late_rename(ops, i)) return End::completed;
  if (i < log_opened) {
    if (name == "QZ.PRM") return End::before_settings;
    if (c != code::file_not_found) return End::error_exit;
    if (name == "FILEINFO.DAT" && o.op == FsOp::open_read) return End::completed;
    if (name == "DELOG3.LST") return End::completed;
    if ((name == "LOG3.LST" || name == "BULLET1.BBS") && o.op == FsOp::check) return End::completed;
    return End::error_exit;
  }
  if (i < bulletin_begun) {
    bool shown = c == code::file_not_found || c == code::path_file_access_error || c == code::path_not_found;
    return shown ? End::file_error : End::error_exit;
  }
  if (name == "ZAVIVO.DAT" && o.op == FsOp::open_read && c == code::file_not_found) return End::completed;
  return End::error_exit;
}

// The scan reads the log ahead of the lines it scans: a read past the end of the period
// is never needed, and the run then ends as the clean run does, event list and bulletin
// alike.
bool unneeded_log_read(const DriveRun& r, const Op& op) {
  if (op.op != FsOp::read || last_name(op.path) != "ACTIVITY.LOG") return false;
  const char* list = "\\PLUMO\\LOG3.LST";
  return r.fp.fs.contents(bulletin_path) == clean_run().fp.fs.contents(bulletin_path) &&
         r.fp.fs.contents(list) == clean_run().fp.fs.contents(list);
}

std::string file_error_message(int c) {
  return c == code::file_not_found ? "FILE NOT FOUND!      "
         : c == code::path_file_access_error ? "PATH/FILE ACCESS ERROR!"
                                             : "PATH NOT FOUND!      ";
}

const char* op_name(FsOp op) {
  switch (op) {
    case FsOp::open_read: return "open_read";
    case FsOp::read: return "read";
    case FsOp::create: return "create";
    case FsOp::write: return "write";
    case FsOp::close: return "close";
    case FsOp::remove: return "remove";
    case FsOp::rename: return "rename";
    case FsOp::check: return "check";
    case FsOp::flush: return "flush";
    case FsOp::flush_folder: return "flush_folder";
  }
  return "?";
}

std::string describe(size_t i, int c) {
  const Op& o = clean_ops()[i];
  return "op " + std::to_string(i) + " " + op_name(o.op) + " " + o.path + " code " + std::to_string(c);
}

// One code per test, so that the codes run side by side.
class EveryOperationFails : public testing::TestWithParam<int> {};

TEST_P(EveryOperationFails, AndTheRunEndsAsItsHandlingSays) {
  const int c = GetParam();
  const auto& ops = clean_ops();
  int tolerated = 0;
  for (size_t i = 0; i < ops.size(); ++i) {
    DriveRun r;
    r.fail_op = i;
    r.fail_code = c;
    RunResult result = r.go();
    const End end = expected_end(ops, i, c);
    const std::string what = describe(i, c);
    // The run went the clean run's way up to the failure.
    ASSERT_EQ(r.failed.path, ops[i].path) << what;
    ASSERT_EQ(r.failed.op, ops[i].op) << what;
    if (end != End::completed && result.status == 0 && unneeded_log_read(r, ops[i])) continue;
    const bool late_rename = ops[i].op == FsOp::rename && is_late_rename(ops, i);
    const bool bulletin_kept = late_rename && last_name(ops[i].path).starts_with("BULLET1.");
    expect_kept_to_its_files(r, end == End::completed && !bulletin_kept, what);
    if (ops[i].op == FsOp::flush_folder) {
      // A folder's flush that fails is said, not passed over.
      ASSERT_EQ(r.fp.screen.closing_lines.size(), 1u) << what;
      EXPECT_TRUE(r.fp.screen.closing_lines[0].starts_with("vortalux: warning: the folder of "))
          << what << ": " << r.fp.screen.closing_lines[0];
    }
    if (late_rename) {
      ASSERT_EQ(r.fp.screen.closing_lines.size(), 1u) << what;
      EXPECT_TRUE(r.fp.screen.closing_lines[0].starts_with("vortalux: warning: error " + std::to_string(c)))
          << what << ": " << r.fp.screen.closing_lines[0];
    }
    // A completed run is silent; one that does not complete says why in one line.
    if (end == End::completed) {
      EXPECT_EQ(result.message, "") << what;
    } else if (result.status == c) {
      EXPECT_TRUE(ended_with_code(result, c)) << what;
    }
    switch (end) {
      case End::completed:
        if (ops[i].op != FsOp::flush_folder && !late_rename) ++tolerated;
        EXPECT_EQ(result.status, 0) << what;
        EXPECT_TRUE(r.fp.programs.attempted.empty()) << what;
        EXPECT_EQ(r.fp.sound.beeps, 0) << what;
        break;
      case End::before_settings:
        EXPECT_EQ(result.status, 0) << what;
        EXPECT_EQ(r.fp.programs.attempted, std::vector<std::string>{board_files::menu_program}) << what;
        EXPECT_EQ(snapshot(r.fp.fs), r.before) << what;
        break;
      case End::error_exit:
        EXPECT_EQ(result.status, c) << what;
        EXPECT_TRUE(r.fp.programs.attempted.empty()) << what;
        EXPECT_EQ(r.fp.sound.beeps, 0) << what;
        EXPECT_TRUE(r.fp.screen.notices.empty()) << what;
        EXPECT_TRUE(r.fp.clock.waited.empty()) << what;
        break;
      case End::file_error: {
        const std::string message = file_error_message(c);
        EXPECT_EQ(result.status, c) << what;
        EXPECT_TRUE(r.fp.programs.attempted.empty()) << what;
        EXPECT_EQ(r.fp.sound.beeps, 2) << what;
        EXPECT_TRUE(r.fp.screen.notices.empty()) << what;  // the run's own line says it
        EXPECT_EQ(r.fp.screen.row_text(3).substr(0, message.size()), message) << what;
        EXPECT_EQ(r.fp.clock.waited, std::vector<int>{18}) << what;
        break;
      }
    }
    if (end == End::completed && ops[i].op == FsOp::check) {
      // A missing old event list changes nothing in the report.
      EXPECT_EQ(*r.fp.fs.contents(bulletin_path), clean_bulletin()) << what;
    }
    if (testing::Test::HasFailure()) return;
  }
  // Only 53 is ever forgiven.
  if (c == code::file_not_found) {
    EXPECT_GT(tolerated, 0);
  } else {
    EXPECT_EQ(tolerated, 0);
  }
}

// 53, 75 and 76 are what the handlers test; 61, 62, 57 and 5 they never do.
INSTANTIATE_TEST_SUITE_P(FaultInjection, EveryOperationFails, testing::Values(53, 75, 76, 61, 62, 57, 5));

TEST(FaultInjection, TheToleratedFailuresChangeWhatTheReportSays) {
  struct Case {
    const char* what;
    FsOp op;
    const char* name;
    const char* appears;     // in the bulletin of that run, not in the clean one
    const char* disappears;  // in the clean one, not in that run's
  } cases[] = {
      {"no exclusion list: nobody is left out", FsOp::open_read, "DELOG3.LST", "RAY DUNMORE", nullptr},
      {"the exclusion list failing while read: nobody is left out", FsOp::read, "DELOG3.LST", "RAY DUNMORE",
       nullptr},
      {"no cumulative file: no cumulative table", FsOp::open_read, "ZAVIVO.DAT", nullptr,
       "[ Cumulative User Stats ]"},
  };
  for (const auto& c : cases) {
    size_t i = 0;
    while (i < clean_ops().size() && !(clean_ops()[i].op == c.op && last_name(clean_ops()[i].path) == c.name)) ++i;
    ASSERT_LT(i, clean_ops().size()) << c.what;
    DriveRun r;
    r.fail_op = i;
    r.fail_code = code::file_not_found;
    EXPECT_EQ(r.go(), (RunResult{0, ""})) << c.what;
    std::string b = *r.fp.fs.contents(bulletin_path);
    if (c.appears) {
      EXPECT_EQ(clean_bulletin().find(c.appears), std::string::npos) << c.what;
      EXPECT_NE(b.find(c.appears), std::string::npos) << c.what;
    }
    if (c.disappears) {
      EXPECT_NE(clean_bulletin().find(c.disappears), std::string::npos) << c.what;
      EXPECT_EQ(b.find(c.disappears), std::string::npos) << c.what;
    }
  }
}

TEST(FaultInjection, WithExitToDosZeroEveryEndStartsTheMenu) {
  const auto& ops = clean_ops();
  for (size_t i = 0; i < ops.size(); ++i) {
    // 53 is forgiven in places, 75 never; neither ends the program itself.
    for (int c : {code::file_not_found, code::path_file_access_error}) {
      DriveRun r(DriveOptions{.exit_to_dos = 0});
      r.fail_op = i;
      r.fail_code = c;
      RunResult result = r.go();
      const std::string what = describe(i, c);
      EXPECT_EQ(result, (RunResult{0, ""})) << what;
      EXPECT_EQ(r.fp.programs.attempted, std::vector<std::string>{board_files::menu_program}) << what;
      EXPECT_EQ(r.fp.programs.started, board_files::menu_program) << what;
      const bool bulletin_kept = ops[i].op == FsOp::rename && is_late_rename(ops, i) &&
                                 last_name(ops[i].path).starts_with("BULLET1.");
      expect_kept_to_its_files(
          r, (expected_end(ops, i, c) == End::completed && !bulletin_kept) || unneeded_log_read(r, ops[i]),
          what);
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(FaultInjection, TheDiskFillsUpInEveryWriteOfTheBulletin) {
  // How much the run has written before each bulletin write, over every file, and how
  // much that write holds: a disk with room for what comes before and half the write
  // fills up in the middle of it.
  std::vector<std::pair<long long, long long>> writes;  // bytes before, size
  {
    DriveRun sizes;
    const long long unlimited = 1LL << 40;
    sizes.fp.fs.free_bytes = unlimited;
    // The hook runs before every operation, when the disk tells what the ones before used.
    sizes.fp.fs.fault = [&](FsOp op, std::string_view path) {
      long long used = unlimited - sizes.fp.fs.free_bytes;
      if (!writes.empty() && writes.back().second < 0) writes.back().second = used - writes.back().first;
      if (op == FsOp::write && last_name(path) == "BULLET1.BBS") writes.push_back({used, -1});
      return 0;
    };
    ASSERT_EQ(sizes.go(), (RunResult{0, ""}));
    ASSERT_FALSE(writes.empty());
    ASSERT_GE(writes.back().second, 0);  // the bulletin's close and rename follow its last write
  }
  for (const auto& [before, size] : writes) {
    if (size == 0) continue;  // an empty write needs no room
    DriveRun r;
    r.fp.fs.free_bytes = before + size / 2;
    const std::string what = "room for " + std::to_string(before + size / 2) + " bytes";
    EXPECT_TRUE(ended_with_code(r.go(), code::disk_full)) << what;
    expect_kept_to_its_files(r, false, what);
    if (testing::Test::HasFailure()) return;
  }
}

TEST(FaultInjection, AFileThatShrinksWhileReadEndsTheRunWith62) {
  // The board rotates or truncates its log, or something cuts the event list, while the
  // run reads it a piece at a time. A cut below what was read ends the run with 62 and
  // a message naming the file. The log is also checked where the scan finds its end: one
  // that is smaller then than at the open was cut short, wherever the cut came, and is no
  // shorter log to be reported on. The event list is the run's own temporary file.
  constexpr size_t piece = 64;
  const size_t list_size = clean_run().fp.fs.contents("\\PLUMO\\LOG3.LST")->size();
  const size_t log_size = activity_log.size();
  auto below_read = [&](size_t cut_to, size_t at_read) {
    return "it shrank to " + std::to_string(cut_to) + " bytes while it was read, " +
           std::to_string((at_read - 1) * piece) + " bytes read";
  };
  auto below_open = [&](size_t cut_to) {
    return "it shrank from " + std::to_string(log_size) + " to " + std::to_string(cut_to) + " bytes while it was read";
  };
  struct Case {
    const char* file;  // the last part of its name
    size_t cut_at_read;  // the cut comes just before this read of the file (from 1)
    size_t cut_to;
    std::string detail;  // of the line of a run that ends with 62; empty: the run completes
  } cases[] = {
      {"ACTIVITY.LOG", 2, 0, below_read(0, 2)},
      {"ACTIVITY.LOG", 2, piece - 1, below_read(piece - 1, 2)},
      {"ACTIVITY.LOG", 9, 7 * piece, below_read(7 * piece, 9)},  // in the period: 8 pieces read
      {"ACTIVITY.LOG", 9, 8 * piece - 10, below_read(8 * piece - 10, 9)},
      {"ACTIVITY.LOG", 20, 100, below_read(100, 20)},
      {"ACTIVITY.LOG", 9, 8 * piece, below_open(8 * piece)},  // exactly what was read
      {"ACTIVITY.LOG", 20, log_size - 200, below_open(log_size - 200)},
      {"LOG3.LST", 2, piece / 2, below_read(piece / 2, 2)},
      {"LOG3.LST", 3, 0, below_read(0, 3)},
      {"LOG3.LST", 3, list_size - 1, ""},  // beyond what was read: a shorter list
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.file) + " cut to " + std::to_string(c.cut_to) + " at read " +
                             std::to_string(c.cut_at_read);
    DriveRun r;
    r.fp.fs.read_piece = piece;
    size_t reads = 0;
    r.fp.fs.fault = [&](FsOp op, std::string_view path) {
      if (is_write(op)) r.written.emplace_back(path);
      if (op == FsOp::read && last_name(path).starts_with(c.file) && ++reads == c.cut_at_read) {
        r.fp.fs.truncate(path, c.cut_to);
      }
      return 0;
    };
    RunResult result = r.go();
    EXPECT_EQ(result.status, c.detail.empty() ? 0 : code::read_past_end) << what;
    ASSERT_GE(reads, c.cut_at_read) << what << ": the file was read in fewer pieces";
    if (!c.detail.empty()) {
      const std::string dos_path = std::string(c.file) == "LOG3.LST" ? "\\PLUMO\\LOG3.LST" : "\\BBS\\ACTIVITY.LOG";
      EXPECT_EQ(result.message, "vortalux: error 62 (reading past the end of a file): " + dos_path + " (" + c.detail +
                                    "); the old bulletin is kept")
          << what;
      // The cut file itself is not what it was, so only the bulletin is compared.
      EXPECT_EQ(r.fp.fs.contents(bulletin_path), old_bulletin) << what;
      EXPECT_FALSE(temp_file_left(r.fp.fs)) << what;
    } else {
      EXPECT_EQ(result.message, "") << what;
    }
  }
}

// What the run could never replace is found before any work: a read-only bulletin, a
// folder at its name, a page whose folder is missing or a JSON refused. The run ends with
// the code before the file database or the log is opened, and nothing is written.
TEST(FaultInjection, AnOutputThatCannotBeReplacedEndsTheRunBeforeAnyWork) {
  struct Case {
    const char* what;
    std::function<void(DriveRun&)> arm;
    int code;
    std::string line;
  } cases[] = {
      {"a read-only bulletin", [](DriveRun& r) { r.fp.fs.add_file(bulletin_path, old_bulletin, true); },
       code::path_file_access_error,
       "vortalux: error 75 (path or file access error): \\BBS\\BULLET1.BBS; the old bulletin and web page are kept"},
      {"a folder at the bulletin's name",
       [](DriveRun& r) {
         r.fp.fs.remove(bulletin_path);
         r.fp.fs.add_dir(bulletin_path);
       },
       code::path_file_access_error,
       // A folder is no old bulletin: only the page is said to be kept.
       "vortalux: error 75 (path or file access error): \\BBS\\BULLET1.BBS; the web page is kept"},
      {"a read-only HF.DAT", [](DriveRun& r) { r.fp.fs.add_file("\\PLUMO\\HF.DAT", "OLD\r\n", true); },
       code::path_file_access_error,
       "vortalux: error 75 (path or file access error): \\PLUMO\\HF.DAT; the old bulletin and web page are kept"},
      {"the page's folder missing",
       [](DriveRun& r) { r.fp.host_files.failing_check["/www/stats.html"] = code::path_not_found; },
       code::path_not_found,
       "vortalux: error 76 (path not found): cannot write /www/stats.html; the old bulletin and web page are kept"},
  };
  for (const auto& c : cases) {
    DriveRun r;
    r.record_ops = true;
    c.arm(r);
    r.before = snapshot(r.fp.fs);
    r.written.clear();
    r.ops.clear();
    RunOptions options;
    options.html = "/www/stats.html";
    RunResult result = run(r.fp.platform(), options);
    EXPECT_EQ(result, (RunResult{c.code, c.line})) << c.what;
    for (const Op& op : r.ops) {
      EXPECT_NE(last_name(op.path), "FILEINFO.DAT") << c.what;
      EXPECT_NE(last_name(op.path), "ACTIVITY.LOG") << c.what;
    }
    EXPECT_TRUE(r.written.empty()) << c.what << ": wrote " << r.written.front();
    EXPECT_EQ(snapshot(r.fp.fs), r.before) << c.what;
  }
}

// The log given another file's place while it is read (rotated: the old one moved away, a
// new one made at its name) ends the run with 62 at the end of the scan; one that grew
// meanwhile is read on as far as the scan goes.
TEST(FaultInjection, ALogRotatedWhileReadEndsTheRunWith62) {
  for (bool rotated : {true, false}) {
    const std::string what = rotated ? "rotated" : "grown";
    DriveRun r;
    // The log ends inside the period, so that the scan reads it to its end.
    const std::string log = activity_log.substr(0, activity_log.find("10:00  JOHN SMITH at 2400 baud on Tue, 12/01/26"));
    r.fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log);
    r.fp.fs.read_piece = 64;
    size_t reads = 0;
    r.fp.fs.fault = [&](FsOp op, std::string_view path) {
      if (op == FsOp::read && last_name(path) == "ACTIVITY.LOG" && ++reads == 3) {
        if (rotated) {
          r.fp.fs.rename(path, "\\BBS\\ACTIVITY.OLD");
          r.fp.fs.add_file(path, log);
        } else {
          r.fp.fs.append(path, log);
        }
      }
      return 0;
    };
    RunResult result = r.go();
    if (rotated) {
      EXPECT_EQ(result, (RunResult{code::read_past_end,
                                   "vortalux: error 62 (reading past the end of a file): \\BBS\\ACTIVITY.LOG (another file "
                                   "took its name while it was read); the old bulletin is kept"}))
          << what;
      EXPECT_EQ(r.fp.fs.contents(bulletin_path), old_bulletin) << what;
    } else {
      EXPECT_EQ(result.status, 0) << what << ": " << result.message;
    }
  }
}

struct PrinterRun {
  explicit PrinterRun(const DriveOptions& o, const std::function<void(FakePlatform&)>& arm = {}) {
    build_drive(fp, o);
    if (arm) arm(fp);
    result = run(fp.platform());
  }
  FakePlatform fp;
  RunResult result;
};

const std::string cumulative_start = file_rule + "\r\n \r\n" + std::string(26, ' ') + "[ Cumulative User Stats ]";

// A print queue that is not there at the probe: printing is off from the start, with no
// message, and the report is completed.
TEST(PrinterFaults, AFailedProbeSwitchesPrintingOff) {
  const std::string bulletin = *PrinterRun(DriveOptions{}).fp.fs.contents(bulletin_path);
  for (int c : {24, 25, 27, 54, 57, 68}) {
    PrinterRun r(DriveOptions{}, [c](FakePlatform& fp) { fp.printer.probe_failure = c; });
    const std::string what = "code " + std::to_string(c);
    EXPECT_EQ(r.result, (RunResult{0, ""})) << what;
    EXPECT_EQ(*r.fp.fs.contents(bulletin_path), bulletin) << what;
    EXPECT_EQ(r.fp.printer.jobs, 0) << what;
    EXPECT_EQ(r.fp.screen.closing_lines,
              std::vector<std::string>{"vortalux: warning: the printed copy is not printed: the fake printer is switched off"})
        << what;
    EXPECT_FALSE(temp_file_left(r.fp.fs)) << what;
  }
}

// The whole copy is handed over once the report is complete; a queue that refuses it, with
// or without the cumulative table in it, leaves the run completed with the new bulletin,
// printing off and one closing line, which comes before the hand-off to the menu program.
TEST(PrinterFaults, ARefusedCopyLeavesTheRunCompleted) {
  for (int cumulative : {1, 0}) {
    for (int exit_to_dos : {1, 0}) {
      DriveOptions o{.exit_to_dos = exit_to_dos, .show_cumulative_stats = cumulative};
      const std::string what = "cumulative " + std::to_string(cumulative) + " exit_to_dos " + std::to_string(exit_to_dos);
      PrinterRun clean(o);
      ASSERT_EQ(clean.result, (RunResult{0, ""})) << what;
      const std::string printed = clean.fp.printer.printed;
      const std::string bulletin = *clean.fp.fs.contents(bulletin_path);
      EXPECT_EQ(clean.fp.printer.jobs, 1) << what;
      // The check line comes first, then the report, which the bulletin holds after its
      // form feed line.
      ASSERT_EQ(printed.substr(0, 3), " \r\n") << what;
      EXPECT_EQ(printed.substr(3), bulletin.substr(bulletin.find("\r\n") + 2)) << what;
      EXPECT_EQ(printed.find(cumulative_start) != std::string::npos, cumulative == 1) << what;

      PrinterRun r(o, [](FakePlatform& fp) {
        fp.printer.queue = "LASER";
        fp.printer.refusal = "lp: Error - the printer is on fire";
      });
      EXPECT_EQ(r.result, (RunResult{0, ""})) << what;
      EXPECT_EQ(*r.fp.fs.contents(bulletin_path), bulletin) << what;
      EXPECT_FALSE(temp_file_left(r.fp.fs)) << what;
      EXPECT_EQ(r.fp.printer.jobs, 1) << what;
      EXPECT_EQ(r.fp.screen.closing_lines,
                std::vector<std::string>{
                    "vortalux: warning: print queue LASER refused the printed copy (lp: Error - the printer is on fire); "
                    "printing is off"})
          << what;
      EXPECT_EQ(r.fp.programs.started, exit_to_dos ? "" : "\\PLUMO\\MENU.EXE") << what;
    }
  }
}

// A run that fails after the probe hands the copy printed until then to the queue at its
// error exit; a refusal there is said as well, and the run ends with its own code.
TEST(PrinterFaults, AnErrorExitHandsOverWhatWasPrinted) {
  const std::string printed = PrinterRun(DriveOptions{}).fp.printer.printed;
  const size_t cumulative_at = printed.find(cumulative_start);
  ASSERT_NE(cumulative_at, std::string::npos);
  for (bool refused : {false, true}) {
    // A cumulative file cut short ends the run as the cumulative table begins.
    PrinterRun r(DriveOptions{}, [refused](FakePlatform& fp) {
      fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", "\"MARY JONES\",10,4");
      if (refused) fp.printer.refusal = "lp: no default destination";
    });
    const std::string what = refused ? "refused" : "taken";
    EXPECT_EQ(r.result.status, code::read_past_end) << what;
    EXPECT_EQ(*r.fp.fs.contents(bulletin_path), old_bulletin) << what;
    EXPECT_FALSE(temp_file_left(r.fp.fs)) << what;
    EXPECT_EQ(r.fp.printer.jobs, 1) << what;
    EXPECT_EQ(r.fp.printer.printed, refused ? "" : printed.substr(0, cumulative_at)) << what;
    EXPECT_EQ(r.fp.screen.closing_lines.size(), refused ? 1u : 0u) << what;
    if (refused) {
      EXPECT_EQ(r.fp.screen.closing_lines[0],
                "vortalux: warning: the default print queue refused the printed copy (lp: no default destination); printing is "
                "off");
    }
  }
}

TEST(PrinterFaults, CodesThatAreNoPrinterFailureEndTheRun) {
  // At the probe a code the printer handling does not take goes to the common error exit.
  for (int c : {code::illegal_argument, code::file_not_found, code::disk_full, code::path_file_access_error}) {
    PrinterRun r(DriveOptions{}, [c](FakePlatform& fp) { fp.printer.probe_failure = c; });
    const std::string what = "code " + std::to_string(c);
    EXPECT_TRUE(ended_with_code(r.result, c)) << what;
    EXPECT_EQ(*r.fp.fs.contents(bulletin_path), old_bulletin) << what;
    EXPECT_FALSE(temp_file_left(r.fp.fs)) << what;
    EXPECT_EQ(r.fp.printer.jobs, 0) << what;
  }
}

// Stop signals. The old event list and HF.DAT of the drive are the ones the run makes
// itself, so that whenever the stop comes they must read the same afterwards: kept whole,
// or replaced whole by the same bytes. The old bulletin differs from the new one.

const char* const event_list_path = "\\PLUMO\\LOG3.LST";
const char* const hf_path = "\\PLUMO\\HF.DAT";

struct StoppedRun {
  // The signal is raised in the file system's hook just before operation stop_op (or, with
  // fail_code, that operation fails as well).
  StoppedRun(int signal, size_t stop_op, const DriveOptions& o = {}, int fail_code = 0) : stopped_at(stop_op) {
    build_drive(fp, o);
    fp.fs.add_file(event_list_path, *clean_run().fp.fs.contents(event_list_path));
    fp.fs.add_file(hf_path, *clean_run().fp.fs.contents(hf_path));
    before = snapshot(fp.fs);
    fp.fs.fault = [=, this](FsOp op, std::string_view path) {
      if (is_write(op) && (written.empty() || written.back() != path)) written.emplace_back(path);
      if (op_count++ != stop_op) return 0;
      std::raise(signal);
      return fail_code;
    };
    reset_stop_for_tests();
    result = run(fp.platform());
    reset_stop_for_tests();
  }
  size_t stopped_at;
  FakePlatform fp;
  std::map<std::string, std::string> before;
  std::vector<std::string> written;
  size_t op_count = 0;
  RunResult result;
};

// Whether the run had read its parameter file by operation i (it then knows where the
// old bulletin is, and says it is kept).
bool settings_read_by(size_t i) {
  const auto& ops = clean_ops();
  size_t last = 0;
  for (size_t k = 0; k < ops.size(); ++k) {
    if (last_name(ops[k].path) == "QZ.PRM") last = k;
  }
  return i > last;
}

// The first rename of the run: where its new files begin to go in place, all together.
size_t first_rename_op() {
  const auto& ops = clean_ops();
  for (size_t i = 0; i < ops.size(); ++i) {
    if (ops[i].op == FsOp::rename) return i;
  }
  return ops.size();
}

// in_place: the stop came once the new files were going in place, and was held until they
// all were (a rename that failed itself keeps its old file, with a warning line).
void expect_stopped(const StoppedRun& r, int signal, bool in_place, const std::string& what) {
  EXPECT_TRUE(r.fp.programs.attempted.empty()) << what << ": no hand-off";
  EXPECT_EQ(r.fp.printer.jobs, 0) << what << ": no printed copy is handed over";
  auto after = snapshot(r.fp.fs);
  if (in_place) {
    EXPECT_EQ(r.result, (RunResult{0, "vortalux: stopped by " + signal_name(signal) + " after the new files were in place"}))
        << what;
    const std::string bulletin = *r.fp.fs.contents(bulletin_path);
    bool kept_with_warning = bulletin == old_bulletin && !r.fp.screen.closing_lines.empty();
    EXPECT_TRUE(bulletin == clean_bulletin() || kept_with_warning) << what;
  } else {
    EXPECT_EQ(r.result.status, 128 + signal) << what;
    const std::string kept = settings_read_by(r.stopped_at) ? "; the old bulletin is kept" : "";
    EXPECT_EQ(r.result.message, "vortalux: stopped by " + signal_name(signal) + kept) << what;
    EXPECT_EQ(*r.fp.fs.contents(bulletin_path), old_bulletin) << what;
  }
  for (const auto& [name, text] : r.before) {
    std::string upper = dos_upper(name);
    if (upper == "BBS\\BULLET1.BBS") continue;
    EXPECT_EQ(after.count(name) ? after[name] : "<gone>", text) << what << ": " << name;
  }
  // Nothing left behind: no temporary file, nothing new.
  for (const auto& [name, text] : after) EXPECT_TRUE(r.before.count(name)) << what << ": left " << name;
  for (const auto& path : r.written) {
    auto parts = split_dos_path(path);
    // A file of the two folders, or one of the folders itself (flushed).
    bool allowed = (parts.size() == 2 || parts.size() == 1) &&
                   (dos_upper(parts[0]) == "PLUMO" || dos_upper(parts[0]) == "BBS");
    EXPECT_TRUE(allowed) << what << ": wrote " << path;
  }
}

class ASignalAtEveryOperation : public testing::TestWithParam<int> {};

TEST_P(ASignalAtEveryOperation, StopsTheRunAndKeepsTheOldFiles) {
  install_stop_handlers();
  const int signal = GetParam();
  const size_t rename_op = first_rename_op();
  ASSERT_LT(rename_op, clean_ops().size());
  // One past the last operation: the signal comes when no file operation is left, and the
  // end of the run still sees it.
  for (size_t i = 0; i <= clean_ops().size(); ++i) {
    StoppedRun r(signal, i);
    const std::string what = signal_name(signal) + " before " +
                             (i < clean_ops().size() ? describe(i, 0) : std::string("the end"));
    if (i == clean_ops().size()) {
      // No operation to raise it at: the run completes as the clean one does.
      EXPECT_EQ(r.result, (RunResult{0, ""})) << what;
      continue;
    }
    expect_stopped(r, signal, i >= rename_op, what);
    if (testing::Test::HasFailure()) return;
  }
}

constexpr int stop_signals[] = {
    SIGINT, SIGTERM,
#ifdef SIGHUP
    SIGHUP,
#endif
};

INSTANTIATE_TEST_SUITE_P(StopSignals, ASignalAtEveryOperation, testing::ValuesIn(stop_signals),
                         [](const testing::TestParamInfo<int>& p) { return signal_name(p.param).substr(3); });

TEST(StopSignals, ASignalWhileTheRunEndsOnAFailureStartsNoOtherProgram) {
  install_stop_handlers();
  const auto& ops = clean_ops();
  for (size_t i = 0; i < ops.size(); i += 3) {
    // exit_to_dos 0: the failure alone would start the menu program.
    StoppedRun r(SIGTERM, i, DriveOptions{.exit_to_dos = 0}, code::path_file_access_error);
    const std::string what = describe(i, code::path_file_access_error);
    // A failure of the first rename changes nothing; past it every failure ends nothing.
    expect_stopped(r, SIGTERM, i > first_rename_op(), what);
    if (testing::Test::HasFailure()) return;
  }
}

// The run lock, through a fake whose answer the test chooses. It is asked for before any
// file operation.
struct LockedRun {
  explicit LockedRun(LockOutcome answer, const DriveOptions& o = {}) {
    build_drive(fp, o);
    before = snapshot(fp.fs);
    fp.lock.answer = std::move(answer);
    fp.fs.fault = [this](FsOp op, std::string_view path) {
      if (fp.lock.taken.empty()) ops_before_lock.push_back(std::string(path) + " " + op_name(op));
      ++ops;
      paths.insert(std::string(path));
      return 0;
    };
    result = run(fp.platform());
  }
  FakePlatform fp;
  std::map<std::string, std::string> before;
  std::vector<std::string> ops_before_lock;
  size_t ops = 0;
  std::set<std::string> paths;  // every path an operation was made on
  RunResult result;
};

TEST(RunLock, IsTakenFirstAndARunThatFindsItHeldTouchesNothing) {
  using Kind = LockOutcome::Kind;
  struct Case {
    const char* what;
    LockOutcome answer;
    RunResult result;  // for the runs that end before a file is touched
  } cases[] = {
      {"taken", {Kind::taken, "/drive/PLUMO/VORTALUX.LCK", 0, "/drive", ""}, {0, ""}},
      {"no \\PLUMO folder: the run goes on unlocked", {Kind::no_folder, "", 0, "/drive", ""}, {0, ""}},
      {"held by a known process",
       {Kind::held, "/drive/PLUMO/VORTALUX.LCK", 4321, "/drive", ""},
       {4, "vortalux: another run holds the drive /drive (lock \\PLUMO\\VORTALUX.LCK, process 4321); nothing was done"}},
      {"held, the holder not known",
       {Kind::held, "/drive/PLUMO/VORTALUX.LCK", 0, "/drive", ""},
       {4, "vortalux: another run holds the drive /drive (lock \\PLUMO\\VORTALUX.LCK); nothing was done"}},
  };
  for (const auto& c : cases) {
    LockedRun r(c.answer);
    EXPECT_EQ(r.fp.lock.taken, std::vector<std::string>{"\\PLUMO\\VORTALUX.LCK"}) << c.what;
    EXPECT_TRUE(r.ops_before_lock.empty()) << c.what << ": " << r.ops_before_lock.front();
    EXPECT_EQ(r.result, c.result) << c.what;
    if (c.result.status == 0) {
      EXPECT_EQ(*r.fp.fs.contents(bulletin_path), clean_bulletin()) << c.what;
      continue;
    }
    EXPECT_EQ(r.ops, 0u) << c.what;
    EXPECT_EQ(snapshot(r.fp.fs), r.before) << c.what;
    EXPECT_TRUE(r.fp.programs.attempted.empty()) << c.what << ": no hand-off";
    EXPECT_EQ(r.fp.screen.version(), ScreenModel().version()) << c.what << ": the screen is not drawn";
    EXPECT_EQ(r.fp.sound.beeps, 0) << c.what;
  }
}

TEST(RunLock, ALockFileThatCannotBeMadeIsAnAccessErrorOnceTheSettingsAreRead) {
  // The parameter file is read (it says where the common error exit goes), nothing else.
  for (int exit_to_dos : {1, 0}) {
    LockedRun r({LockOutcome::Kind::failed, "/drive/PLUMO/VORTALUX.LCK", 0, "/drive", ""}, {.exit_to_dos = exit_to_dos});
    EXPECT_EQ(r.paths, std::set<std::string>{"\\PLUMO\\QZ.PRM"}) << exit_to_dos;
    EXPECT_EQ(snapshot(r.fp.fs), r.before) << exit_to_dos;
    if (exit_to_dos) {
      EXPECT_EQ(r.result, (RunResult{code::path_file_access_error,
                                     "vortalux: error 75 (path or file access error): \\PLUMO\\VORTALUX.LCK (it cannot "
                                     "be made or locked); the old bulletin is kept"}));
      EXPECT_TRUE(r.fp.programs.attempted.empty());
    } else {
      EXPECT_EQ(r.fp.programs.attempted, std::vector<std::string>{board_files::menu_program});
    }
  }
}

// A bulletin_number or bbs_path that cannot be part of a file name ends the run with 75
// before anything is written, with a line naming the setting.
TEST(FileNameSettings, WhatDosRefusesEndsTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::string bbs_path, bulletin_number;
    std::string said;  // in the message after the setting's name; empty: the run completes
  } cases[] = {
      {"up and out of the folder", "\\BBS", "1\\..\\..\\PLUMO\\QZ",
       "bulletin_number \"1\\..\\..\\PLUMO\\QZ\" holds the path separator '\\'"},
      {"a slash", "\\BBS", "1/2", "bulletin_number \"1/2\" holds the path separator '/'"},
      {"two dots", "\\BBS", "1..2", "bulletin_number \"1..2\" holds \"..\""},
      {"ESC, BEL and DEL", "\\BBS", "1\x1b\x07\x7f", "bulletin_number \"1\\x1B\\x07\\x7F\" holds the control byte 0x1B"},
      {"NUL", "\\BBS", std::string("1\0", 2), "bulletin_number \"1\\x00\" holds the control byte 0x00"},
      {"a tab inside", "\\BBS", "1\t2", "bulletin_number \"1\\x092\" holds the control byte 0x09"},
      {"a star", "\\BBS", "1*", "bulletin_number \"1*\" holds '*'"},
      {"a question mark", "\\BBS", "?", "bulletin_number \"?\" holds '?'"},
      {"a quote", "\\BBS", "1\"", "bulletin_number \"1\"\" holds '\"'"},
      {"less than", "\\BBS", "<1", "bulletin_number \"<1\" holds '<'"},
      {"greater than", "\\BBS", "1>", "bulletin_number \"1>\" holds '>'"},
      {"a bar", "\\BBS", "1|2", "bulletin_number \"1|2\" holds '|'"},
      {"a colon", "\\BBS", "C:1", "bulletin_number \"C:1\" holds ':'"},
      {"a control byte in the folder", "\\BB\x1bS", "1", "bbs_path \"\\BB\\x1BS\" holds the control byte 0x1B"},
      {"a star in the folder", "\\BBS*", "1", "bbs_path \"\\BBS*\" holds '*'"},
      {"a colon in the folder but after a drive letter", "\\BBS:X", "1", "bbs_path \"\\BBS:X\" holds ':'"},
      {"a number of two digits", "\\BBS", "12", ""},
      {"no number at all", "\\BBS", "", ""},
      {"a dash and a letter", "\\BBS", "A-B", ""},
      {"a drive letter and a folder with dots that stays in the drive", "C:\\PLUMO\\..\\BBS", "1", ""},
  };
  for (const auto& c : cases) {
    DriveRun r(DriveOptions{.bbs_path = c.bbs_path, .bulletin_number = c.bulletin_number});
    RunResult result = r.go();
    if (c.said.empty()) {
      EXPECT_EQ(result, (RunResult{0, ""})) << c.what;
      Settings s;
      EXPECT_EQ(apply_setting(s, "bulletin_number", c.bulletin_number), "") << c.what;
      EXPECT_EQ(apply_setting(s, "bbs_path", c.bbs_path), "") << c.what;
      std::string name = "\\BBS\\BULLET" + c.bulletin_number + ".BBS";
      ASSERT_TRUE(r.fp.fs.exists(name)) << c.what;
      EXPECT_EQ(r.fp.fs.contents(name)->substr(0, 3), "\f\r\n") << c.what;
      continue;
    }
    EXPECT_EQ(result.status, code::path_file_access_error) << c.what;
    const std::string item = c.said.starts_with("bbs_path") ? "3" : "4";
    EXPECT_EQ(result.message, "vortalux: error 75 (path or file access error): \\PLUMO\\QZ.PRM (item " + item + ", " +
                                  c.said + ", which cannot be in a file name)")
        << c.what;
    // The same value on the command line is a usage error, before the run.
    const std::string name = item == "3" ? "bbs_path" : "bulletin_number";
    const std::string value = item == "3" ? c.bbs_path : c.bulletin_number;
    Settings s;
    EXPECT_EQ(apply_setting(s, name, value), "--set " + name + "=" + value + ": " + c.said + ", which cannot be in a file name")
        << c.what;
    EXPECT_TRUE(r.written.empty()) << c.what << ": wrote " << r.written.front();
    EXPECT_EQ(snapshot(r.fp.fs), r.before) << c.what;
    EXPECT_TRUE(r.fp.programs.attempted.empty()) << c.what;
  }
  // With exit_to_dos 0 the common error exit starts the menu program, as for other failures.
  DriveRun menu(DriveOptions{.exit_to_dos = 0, .bulletin_number = "1\\..\\X"});
  EXPECT_EQ(menu.go(), (RunResult{0, ""}));
  EXPECT_EQ(menu.fp.programs.attempted, std::vector<std::string>{board_files::menu_program});
  EXPECT_TRUE(menu.written.empty());
}

}  // namespace
}  // namespace vortalux
