// Real processes on a demo board whose old bulletin, event list and HF.DAT all differ from
// what a run makes: a run that does not complete changes none of them, one that completes
// changes all of them, whatever stops it and wherever. The moments are chosen by a seeded
// generator and reached by watching the run (how far it has read the log, what it has
// written), never by waiting a while; every ending the run truthfully reports is accepted,
// with the files checked against what it says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "test_programs.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_programs::Outcome;
using test_programs::slurp;
using test_programs::put;

constexpr const char* outputs[] = {"BBS/BULLET1.BBS", "PLUMO/LOG3.LST", "PLUMO/HF.DAT"};

class AllOrNothing : public test_programs::DemoDriveTest {
 protected:
  AllOrNothing() : DemoDriveTest("all-or-nothing") {}

  // Separator lines inside the period until the log holds about `bytes`: they count for
  // nothing, but the scan takes its time over them.
  void lengthen_log(size_t bytes) {
    fs::path log = drive_ / "BBS" / "ACTIVITY.LOG";
    std::string text = slurp(log);
    size_t at = text.rfind("\r\n", text.find("11/05/26")) + 2;
    std::string line = std::string(40, '-') + "\r\n";
    std::ofstream out(log, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(at));
    std::string block;
    for (int i = 0; i < 4096; ++i) block += line;
    for (size_t n = text.size(); n < bytes; n += block.size()) out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.write(text.data() + at, static_cast<std::streamsize>(text.size() - at));
  }

  // The outputs of a run that completes, kept as the new files, and old files that differ
  // from them put in their place.
  void make_reference(const std::vector<std::string>& args = {}) {
    Outcome alone = wait_for(start(args));
    ASSERT_EQ(alone.status, 0) << alone.err;
    for (const char* f : outputs) new_[f] = slurp(drive_ / f);
    set_old_files();
  }
  void set_old_files() {
    for (const char* f : outputs) {
      old_[f] = std::string("THE OLD ") + f + "\r\n";
      put(drive_ / f, old_[f]);
    }
  }
  // "old", "new" or "other" for every output.
  std::map<std::string, std::string> states() const {
    std::map<std::string, std::string> s;
    for (const char* f : outputs) {
      std::string text = slurp(drive_ / f);
      s[f] = text == old_.at(f) ? "old" : text == new_.at(f) ? "new" : "other";
    }
    return s;
  }

  pid_t start(const std::vector<std::string>& args, const std::string& path_env = "") {
    std::vector<std::string> all = {"--no-handoff"};
    all.insert(all.end(), args.begin(), args.end());
    if (path_env.empty()) return start_program(all);
    return start_program(all, {{"PATH", path_env}});
  }

  // How far the process has read the file at `host` (its descriptor's position), or
  // nothing when it has it open no more.
  static std::optional<long long> read_position(pid_t pid, const fs::path& host) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      std::error_code link_ec;
      if (fs::read_symlink(e.path(), link_ec) != host) continue;
      std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + e.path().filename().string());
      std::string key;
      long long pos = 0;
      if (info >> key >> pos && key == "pos:") return pos;
    }
    return std::nullopt;
  }

  // Spins until `reached` holds or the process has ended; false when it ended first.
  template <class Reached>
  static bool until(pid_t pid, Reached reached) {
    for (auto limit = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < limit;) {
      if (reached()) return true;
      siginfo_t info{};
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) return false;
      sched_yield();
    }
    return false;
  }

  std::map<std::string, std::string> old_, new_;
};

// The signals come at moments of four kinds: while the log is read (at a seeded fraction
// of it), while the bulletin is written (at a seeded size of its temporary file), just
// as the first new file goes in place, and as soon as the run holds the drive. A status of
// 128 + n must leave every old file; a status of 0 every new one.
TEST_F(AllOrNothing, SignalsAtRandomMomentsLeaveEveryFileOldOrEveryFileNew) {
  lengthen_log(8u << 20);
  ASSERT_NO_FATAL_FAILURE(make_reference());
  const fs::path log = fs::canonical(drive_ / "BBS" / "ACTIVITY.LOG");
  const long long log_size = static_cast<long long>(fs::file_size(log));
  std::mt19937 random(23);
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  std::map<std::string, int> endings;
  int changed_by_stopped = 0;
  constexpr int trials = 276;
  for (int trial = 0; trial < trials; ++trial) {
    set_old_files();
    const int signal = signals[random() % 3];
    const int moment = static_cast<int>(random() % 4);
    const long long at = static_cast<long long>(random() % 1000);
    const std::string what = "trial " + std::to_string(trial) + ", signal " + std::to_string(signal) + ", moment " +
                             std::to_string(moment) + "/" + std::to_string(at);
    const struct stat hf_before = [&] {
      struct stat st {};
      stat((drive_ / "PLUMO" / "HF.DAT").c_str(), &st);
      return st;
    }();
    pid_t pid = start({});
    bool reached = false;
    switch (moment) {
      case 0:
        reached = until(pid, [&] { return read_position(pid, log).value_or(0) >= log_size * at / 1000; });
        break;
      case 1:
        reached = until(pid, [&] {
          for (const auto& e : fs::directory_iterator(drive_ / "BBS")) {
            std::string name = e.path().filename().string();
            std::error_code ec;
            if (name.starts_with("BULLET1.BBS.") && name.ends_with(".$$$") &&
                static_cast<long long>(fs::file_size(e.path(), ec)) >= at * 10) {
              return true;
            }
          }
          return false;
        });
        break;
      case 2:
        reached = until(pid, [&] {
          struct stat st {};
          return stat((drive_ / "PLUMO" / "HF.DAT").c_str(), &st) == 0 && st.st_ino != hf_before.st_ino;
        });
        break;
      default:
        // As soon as the run holds the drive (its handlers are in place before).
        reached = until(pid, [&] { return slurp(drive_ / "PLUMO" / "VORTALUX.LCK") == std::to_string(pid) + "\n"; });
        break;
    }
    kill(pid, signal);
    Outcome e = wait_for(pid);
    std::map<std::string, std::string> s = states();
    std::string all = s.begin()->second;
    for (const auto& [f, state] : s) {
      if (state != all) all = "mixed";
    }
    const std::string name = strsignal(signal);
    if (e.status == 128 + signal) {
      if (all != "old") ++changed_by_stopped;
      EXPECT_EQ(all, "old") << what << ": " << e.err;
      const std::string stopped =
          "vortalux: stopped by " + std::string(signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP");
      // A stop before the parameter file was read knows of no bulletin and names none.
      if (e.err != stopped + "\n") {
        EXPECT_EQ(e.err, stopped + "; the old bulletin is kept\n") << what;
      }
      ++endings[std::string("128+n, every file old") + (reached ? "" : " (the moment not reached)")];
    } else {
      EXPECT_EQ(e.status, 0) << what << ": " << e.err;
      EXPECT_EQ(all, "new") << what << ": " << e.err;
      const bool said = e.err.find("after the new files were in place") != std::string::npos;
      EXPECT_TRUE(e.err.empty() || said) << what << ": " << e.err;
      ++endings[said ? "0, stopped after the new files were in place" : "0, completed before the signal"];
    }
    EXPECT_FALSE(test_programs::temporary_file_in(drive_ / "BBS")) << what;
    EXPECT_FALSE(test_programs::temporary_file_in(drive_ / "PLUMO")) << what;
    if (testing::Test::HasFailure()) break;
  }
  EXPECT_EQ(changed_by_stopped, 0);
  std::cout << trials << " signals: exits with 128+n that changed a file: " << changed_by_stopped << "\n";
  for (const auto& [ending, count] : endings) std::cout << "  " << count << " x " << ending << "\n";
}

// The log cut short at seeded moments while a 100 MB log is read: the run always notices
// (62, naming the log, every old file kept), unless it had read the whole log before the
// cut came, and then it reports the whole log.
TEST_F(AllOrNothing, ALogCutShortWhileReadIsAlwaysNoticed) {
  lengthen_log(100u << 20);
  const std::vector<std::string> whole_log = {"--period", "11/01/26-12/31/26"};
  ASSERT_NO_FATAL_FAILURE(make_reference(whole_log));
  const fs::path log = fs::canonical(drive_ / "BBS" / "ACTIVITY.LOG");
  const std::string full = slurp(log);
  const long long size = static_cast<long long>(full.size());
  std::mt19937 random(62);
  std::map<std::string, int> endings;
  for (int trial = 0; trial < 12; ++trial) {
    set_old_files();
    put(log, full);
    const long long read_to = size * static_cast<long long>(random() % 1000) / 1000;
    const long long cut_to = size * static_cast<long long>(random() % 1000) / 1000;
    const std::string what = "trial " + std::to_string(trial) + ": cut to " + std::to_string(cut_to) + " after " +
                             std::to_string(read_to) + " bytes read";
    pid_t pid = start(whole_log);
    until(pid, [&] { return read_position(pid, log).value_or(0) >= read_to; });
    ASSERT_EQ(truncate(log.c_str(), cut_to), 0) << what;
    Outcome e = wait_for(pid);
    std::map<std::string, std::string> s = states();
    if (e.status == 62) {
      EXPECT_NE(e.err.find("error 62 (reading past the end of a file): \\BBS\\ACTIVITY.LOG"), std::string::npos) << what << ": " << e.err;
      for (const auto& [f, state] : s) EXPECT_EQ(state, "old") << what << ": " << f;
      ++endings["62, every file old"];
    } else {
      EXPECT_EQ(e.status, 0) << what << ": " << e.err;
      for (const auto& [f, state] : s) EXPECT_EQ(state, "new") << what << ": " << f << " (the whole log)";
      ++endings["0, the whole log read before the cut"];
    }
    if (testing::Test::HasFailure()) break;
  }
  for (const auto& [ending, count] : endings) std::cout << "  " << count << " x " << ending << "\n";
}

// --html and --json that name a file of the run, by any name or link, or each other: a
// usage error, and nothing on the drive changes.
TEST_F(AllOrNothing, OutputsThatNameTheRunsOwnFilesAreRefused) {
  ASSERT_NO_FATAL_FAILURE(make_reference());
  fs::create_symlink(drive_ / "BBS" / "ACTIVITY.LOG", top_ / "log-link");
  fs::create_hard_link(drive_ / "BBS" / "FILEINFO.DAT", top_ / "database-link");
  const std::string web = (top_ / "stats.html").string();
  const std::vector<std::vector<std::string>> cases = {
      {"--json", "BBS/activity.log"},
      {"--html", "PLUMO/QZ.PRM"},
      {"--json", (drive_ / "BBS" / "FILEINFO.DAT").string()},
      {"--html", "BBS/BULLET1.BBS"},
      {"--json", "PLUMO/log3.lst"},
      {"--html", "PLUMO/HF.DAT"},
      {"--json", "PLUMO/ZAVIVO.DAT"},
      {"--html", "PLUMO/VORTALUX.LCK"},
      {"--json", (top_ / "log-link").string()},
      {"--html", (top_ / "database-link").string()},
      {"--html", web, "--json", web},
  };
  std::map<std::string, std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(drive_)) {
    if (e.is_regular_file()) before[e.path().string()] = slurp(e.path());
  }
  for (const auto& args : cases) {
    std::string what;
    for (const auto& a : args) what += a + " ";
    Outcome o = wait_for(start(args));
    EXPECT_EQ(o.status, 2) << what << o.err;
    EXPECT_TRUE(o.err.starts_with("vortalux: " + args[0] + " ")) << what << o.err;
    EXPECT_NE(o.err.find("nothing was done"), std::string::npos) << what << o.err;
    std::map<std::string, std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(drive_)) {
      if (e.is_regular_file()) after[e.path().string()] = slurp(e.path());
    }
    after.erase((drive_ / "PLUMO" / "VORTALUX.LCK").string());  // holds the last run's id
    auto expected = before;
    expected.erase((drive_ / "PLUMO" / "VORTALUX.LCK").string());
    EXPECT_TRUE(after == expected) << what;
    EXPECT_FALSE(fs::exists(web)) << what;
  }
}

// A hard link planted at the lock file's name: the run refuses it with 75 and a line
// naming it, and the file it shares (outside the drive) is untouched, as is every output.
TEST_F(AllOrNothing, AHardLinkAtTheLockIsRefused) {
  ASSERT_NO_FATAL_FAILURE(make_reference());
  const fs::path outside = top_ / "outside.txt";
  put(outside, "SOMEBODY ELSE'S FILE\n");
  fs::remove(drive_ / "PLUMO" / "VORTALUX.LCK");
  fs::create_hard_link(outside, drive_ / "PLUMO" / "VORTALUX.LCK");
  Outcome o = wait_for(start({}));
  EXPECT_EQ(o.status, 75) << o.err;
  EXPECT_EQ(o.err, "vortalux: error 75 (path or file access error): \\PLUMO\\VORTALUX.LCK (" +
                       (drive_ / "PLUMO" / "VORTALUX.LCK").string() + ") (it has 2 links); the old bulletin is kept\n");
  EXPECT_EQ(slurp(outside), "SOMEBODY ELSE'S FILE\n");
  for (const auto& [f, state] : states()) EXPECT_EQ(state, "old") << f;
}

// A print client that hangs: --check meanwhile reports the run in progress (status 1), and
// a stop ends the run at once, the client ended and its copy dropped; the new files went in
// place before the copy was handed over, so the run says so with status 0.
TEST_F(AllOrNothing, AHangingPrintClientHoldsNoStopAndCheckSeesTheRun) {
  ASSERT_NO_FATAL_FAILURE(make_reference());
  fs::path bin = top_ / "bin";
  fs::create_directories(bin);
  put(bin / "lp", "#!/bin/sh\ncat >/dev/null\necho $$ > \"" + (top_ / "lp.pid").string() + "\"\nexec sleep 3600\n");
  fs::permissions(bin / "lp", fs::perms::owner_all);
  const std::string path = bin.string() + ":" + std::getenv("PATH");
  pid_t pid = start({"--set", "print_copy=1"}, path);
  ASSERT_TRUE(until(pid, [&] { return !slurp(top_ / "lp.pid").empty(); })) << wait_for(pid).err;
  pid_t lp = std::stoi(slurp(top_ / "lp.pid"));

  Outcome checked = wait_for(start({"--check"}));
  EXPECT_EQ(checked.status, 1) << checked.err;
  EXPECT_NE(checked.err.find("another run holds the drive"), std::string::npos) << checked.err;
  EXPECT_NE(checked.err.find("process " + std::to_string(pid)), std::string::npos) << checked.err;

  kill(pid, SIGTERM);
  Outcome e = wait_for(pid);
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err, "vortalux: stopped by SIGTERM after the new files were in place\n");
  for (const auto& [f, state] : states()) EXPECT_EQ(state, "new") << f;
  EXPECT_NE(kill(lp, 0), 0) << "the print client was left running";
}

// DELOG3.LST that is no regular file is refused like every other input (75), and every
// old file stays.
TEST_F(AllOrNothing, AnExclusionListThatIsNoFileIsCode75) {
  ASSERT_NO_FATAL_FAILURE(make_reference({"--set", "excluded_user_count=2"}));
  const fs::path list = drive_ / "PLUMO" / "DELOG3.LST";
  for (const char* kind : {"FIFO", "folder"}) {
    fs::remove_all(list);
    if (std::string(kind) == "FIFO") {
      ASSERT_EQ(mkfifo(list.c_str(), 0644), 0);
    } else {
      fs::create_directory(list);
    }
    Outcome o = wait_for(start({"--set", "excluded_user_count=2"}));
    EXPECT_EQ(o.status, 75) << kind << ": " << o.err;
    EXPECT_NE(o.err.find("\\PLUMO\\DELOG3.LST"), std::string::npos) << kind << ": " << o.err;
    for (const auto& [f, state] : states()) EXPECT_EQ(state, "old") << kind << ": " << f;
  }
}

// A failing run whose standard error is a pipe that nobody reads: the line cannot be
// written, yet the run ends with its own status, and the menu program is started where the
// settings say so.
TEST_F(AllOrNothing, AStandardErrorWithNoReaderChangesNoStatus) {
  fs::remove(drive_ / "BBS" / "ACTIVITY.LOG");
  for (bool handoff : {false, true}) {
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    close(err[0]);
    const std::string out = (top_ / "pipe-out").string();
    pid_t pid = fork();
    if (pid == 0) {
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || chdir(drive_.c_str()) != 0) _exit(127);
      dup2(in, 0);
      dup2(o, 1);
      dup2(err[1], 2);
      if (handoff) {
        execl(binary_.c_str(), binary_.c_str(), "--set", "exit_to_dos=0", static_cast<char*>(nullptr));
      } else {
        execl(binary_.c_str(), binary_.c_str(), "--no-handoff", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(err[1]);
    int w = 0;
    ASSERT_EQ(waitpid(pid, &w, 0), pid);
    ASSERT_TRUE(WIFEXITED(w)) << "ended by signal " << WTERMSIG(w);
    if (handoff) {
      EXPECT_EQ(WEXITSTATUS(w), 0);
      EXPECT_EQ(slurp(out), "MENU.EXE started: vortalux handed over\n");
    } else {
      EXPECT_EQ(WEXITSTATUS(w), 53);
    }
  }
}

}  // namespace
}  // namespace vortalux