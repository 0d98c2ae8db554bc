// Real processes on a demo board whose period holds a long stretch of plain separator
// lines: two runs at once on the same drive, and runs stopped by SIGINT, SIGTERM and
// SIGHUP, in the background and in a terminal. Where the test needs the run busy at a
// known point, the run prints its copy to a stand-in lp that holds it there until the test
// lets it go; elsewhere the signal comes at some moment of the run, and every ending the
// run truthfully reports is accepted, with the files checked against what it says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_programs.h"

namespace vortalux {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_programs::Outcome;
using test_programs::shell_quoted;
using test_programs::slurp;
using test_programs::put;

const std::string old_bulletin = "AN OLD BULLETIN\r\n";

class ConcurrentRuns : public test_programs::DemoDriveTest {
 protected:
  ConcurrentRuns() : DemoDriveTest("runs") {}
  void SetUp() override {
    DemoDriveTest::SetUp();
    if (set_up_failed()) return;
    lengthen_period();
    // The outputs of a run alone are what every run that completes must leave.
    Outcome alone = wait_for(start());
    ASSERT_EQ(alone.status, 0) << alone.err;
    for (const char* f : outputs) reference_[f] = slurp(drive_ / f);
  }

  // Two million separator lines inside the period: they count for nothing, but the scan
  // takes a good part of a second over them.
  void lengthen_period() {
    fs::path log = drive_ / "BBS" / "ACTIVITY.LOG";
    std::string text = slurp(log);
    size_t day = text.find("11/05/26");
    ASSERT_NE(day, std::string::npos);
    size_t at = text.rfind("\r\n", day) + 2;
    std::string line = std::string(40, '-') + "\r\n";
    std::ofstream out(log, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(at));
    for (int i = 0; i < 2'000'000; ++i) out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.write(text.data() + at, static_cast<std::streamsize>(text.size() - at));
  }

  // A stand-in lp that takes the printed copy, says so with a file, and then waits until
  // the test opens its release FIFO: the run waits for it with the drive locked.
  void make_holding_printer() {
    fs::path bin = top_ / "bin";
    fs::create_directories(bin);
    put(bin / "lp", "#!/bin/sh\ncat >/dev/null\n: > \"$VX_HELD/taken\"\nread x < \"$VX_HELD/release\"\nexit 0\n");
    fs::permissions(bin / "lp", fs::perms::owner_all);
    ASSERT_EQ(mkfifo((top_ / "release").c_str(), 0600), 0);
    path_ = bin.string() + ":" + std::getenv("PATH");
  }

  // Starts vortalux in the drive; its output goes to files named after the returned id.
  // held: the run prints its copy to the holding stand-in lp.
  pid_t start(bool held = false) {
    if (!held) return start_program({});
    return start_program({"--set", "print_copy=1"}, {{"PATH", path_}, {"VX_HELD", top_.string()}});
  }

  // Waits until the run holds the drive's lock (its id is in the lock file), which it
  // takes after its signal handlers are in place; false when it ended first.
  bool wait_until_locked(pid_t pid) {
    const std::string id = std::to_string(pid) + "\n";
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
      if (slurp(lock_file()) == id) return true;
      if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(200us);
    }
    return false;
  }

  // Waits until the run's printed copy is with the holding lp; false when the run ended
  // first.
  bool wait_until_held(pid_t pid) {
    for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
      if (fs::exists(top_ / "taken")) return true;
      if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(200us);
    }
    return false;
  }

  // Lets the holding lp end (status 0), once it waits at its FIFO.
  void release() {
    for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
      // Without a reader yet the open fails (ENXIO) rather than waiting.
      int fd = open((top_ / "release").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        close(fd);
        fs::remove(top_ / "taken");
        return;
      }
      std::this_thread::sleep_for(200us);
    }
    ADD_FAILURE() << "the stand-in lp never waited for its release";
  }

  // Checks the drive against what the run's ending says of it; true when the run was
  // stopped. The event list and HF.DAT are the same before and after a run here, so only
  // the bulletin tells old from new: a status of 128 + n means every old file, a stop after
  // the new files went in place is status 0 and says so.
  bool check_ending(const Outcome& e, int signal, const std::string& what) {
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    const std::string stopped = std::string("vortalux: stopped by ") + name;
    for (const char* f : {"PLUMO/LOG3.LST", "PLUMO/HF.DAT"}) {
      EXPECT_TRUE(slurp(drive_ / f) == reference_[f]) << what << ": " << f;
    }
    if (e.status == 0) {
      for (const char* f : outputs) EXPECT_TRUE(slurp(drive_ / f) == reference_[f]) << what << ": " << f;
      if (e.err == "") return false;  // it was done before the signal came
      EXPECT_EQ(e.err, stopped + " after the new files were in place\n") << what;
      return true;
    }
    EXPECT_EQ(e.status, 128 + signal) << what << ": " << e.err;
    // A stop before the parameter file was read knows of no bulletin and names none.
    if (e.err != stopped + "\n") {
      EXPECT_EQ(e.err, stopped + "; the old bulletin is kept\n") << what;
    }
    EXPECT_EQ(slurp(drive_ / "BBS" / "BULLET1.BBS"), old_bulletin) << what;
    return true;
  }

  fs::path lock_file() const { return drive_ / "PLUMO" / "VORTALUX.LCK"; }

  // The drive as a run finds it: an old bulletin, and the event list and HF.DAT that the
  // run makes itself.
  void set_old_files() {
    put(drive_ / "BBS" / "BULLET1.BBS", old_bulletin);
    put(drive_ / "PLUMO" / "LOG3.LST", reference_["PLUMO/LOG3.LST"]);
    put(drive_ / "PLUMO" / "HF.DAT", reference_["PLUMO/HF.DAT"]);
  }

  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::recursive_directory_iterator(drive_)) n.push_back(fs::relative(e.path(), drive_).string());
    std::sort(n.begin(), n.end());
    return n;
  }

  static constexpr const char* outputs[] = {"BBS/BULLET1.BBS", "PLUMO/LOG3.LST", "PLUMO/HF.DAT"};

  std::string path_;
  std::map<std::string, std::string> reference_;
};

// The first run is held with the drive locked (its copy with the holding lp) while the
// second starts, so the second always meets the lock.
TEST_F(ConcurrentRuns, ASecondRunIsRefusedWhileTheFirstCompletes) {
  ASSERT_NO_FATAL_FAILURE(make_holding_printer());
  for (int trial = 0; trial < 50; ++trial) {
    const std::string what = "trial " + std::to_string(trial);
    set_old_files();
    pid_t first = start(/*held=*/true);
    ASSERT_TRUE(wait_until_held(first)) << what << ": " << wait_for(first).err;
    pid_t second = start();
    Outcome refused = wait_for(second);
    release();
    Outcome done = wait_for(first);
    EXPECT_EQ(refused.status, 4) << what << ": " << refused.err;
    EXPECT_EQ(refused.err, "vortalux: another run holds the drive " + drive_.string() +
                               " (lock \\PLUMO\\VORTALUX.LCK, process " + std::to_string(first) +
                               "); nothing was done\n")
        << what;
    EXPECT_EQ(refused.out, "") << what;
    EXPECT_EQ(done.status, 0) << what << ": " << done.err;
    EXPECT_EQ(done.err, "") << what;
    for (const char* f : outputs) EXPECT_TRUE(slurp(drive_ / f) == reference_[f]) << what << ": " << f << " differs";
    EXPECT_FALSE(fs::exists(drive_ / "BBS" / "BULLET1.$$$")) << what;
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_TRUE(fs::exists(lock_file())) << "the lock file stays";
}

TEST_F(ConcurrentRuns, ASignalStopsARunAndKeepsTheOldFiles) {
  ASSERT_NO_FATAL_FAILURE(make_holding_printer());
  set_old_files();
  const std::vector<std::string> before = names();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // At a known point: the run waits for the print queue, with its new files in place.
    {
      const std::string what = std::string(strsignal(signal)) + " while the copy is printed";
      set_old_files();
      pid_t pid = start(/*held=*/true);
      ASSERT_TRUE(wait_until_held(pid)) << what << ": " << wait_for(pid).err;
      // The stop ends the wait: the run ends the stand-in lp itself, never released.
      kill(pid, signal);
      Outcome e = wait_for(pid);
      fs::remove(top_ / "taken");
      EXPECT_EQ(names(), before) << what << ": nothing left behind, nothing lost";
      EXPECT_TRUE(check_ending(e, signal, what)) << what << ": a signal that came before the end went unseen";
    }
    // At some moment: wherever the run is, its ending must say what it left.
    for (auto delay : {0ms, 5ms, 20ms, 60ms, 120ms, 200ms}) {
      const std::string what = std::string(strsignal(signal)) + " after " + std::to_string(delay.count()) + " ms";
      set_old_files();
      pid_t pid = start();
      ASSERT_TRUE(wait_until_locked(pid)) << what;
      std::this_thread::sleep_for(delay);
      kill(pid, signal);
      Outcome e = wait_for(pid);
      EXPECT_EQ(names(), before) << what << ": nothing left behind, nothing lost";
      check_ending(e, signal, what);
    }
  }
}

TEST_F(ConcurrentRuns, CtrlCInATerminalLeavesItRestored) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
  std::string tmux = "env -u TMUX tmux -S " + shell_quoted((top_ / "tmux").string()) + " -f /dev/null ";
  set_old_files();
  // The shell survives the Ctrl-C (a trap of its own) and says how vortalux ended.
  fs::path script = top_ / "session.sh";
  put(script, "trap 'true' INT\ncd " + shell_quoted(drive_.string()) + "\n" + shell_quoted(binary_) +
                  "\nprintf 'ENDED %s\\n' \"$?\"\n" + tmux + "wait-for -S done\nexec cat\n");
  std::string old_id = slurp(lock_file());
  ASSERT_EQ(std::system((tmux + "new-session -d -x 80 -y 30 'sh " + script.string() + "'").c_str()), 0);
  // Ctrl-C once the run holds the lock and has had a moment to draw its screen.
  bool locked = false;
  for (auto until = std::chrono::steady_clock::now() + 20s; !locked && std::chrono::steady_clock::now() < until;) {
    std::string id = slurp(lock_file());
    locked = !id.empty() && id != old_id;
    std::this_thread::sleep_for(1ms);
  }
  std::this_thread::sleep_for(50ms);
  std::system((tmux + "send-keys -t 0 C-c").c_str());
  int waited = std::system(("timeout 60 " + tmux + "wait-for done").c_str());
  std::string pane_file = (top_ / "pane").string();
  std::system((tmux + "capture-pane -p -e -t 0 > " + shell_quoted(pane_file)).c_str());
  std::string cursor_file = (top_ / "cursor").string();
  std::system((tmux + "display -p -t 0 '#{cursor_flag} #{cursor_y}' > " + shell_quoted(cursor_file)).c_str());
  std::system((tmux + "kill-server").c_str());
  std::string pane = slurp(pane_file);
  ASSERT_TRUE(locked) << pane;
  ASSERT_EQ(waited, 0) << pane;

  std::vector<std::string> rows;
  std::stringstream ps(pane);
  for (std::string r; std::getline(ps, r);) rows.push_back(r);
  while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
  ASSERT_GE(rows.size(), 3u) << pane;
  // The last lines: the stderr line, then the shell's, each in the terminal's own colours
  // (no attribute sequence but a reset) and below every row of the screen.
  const std::string& message = rows[rows.size() - 2];
  const std::string& ended = rows.back();
  auto plain = [](const std::string& row) {
    std::string rest = row;
    for (size_t at; (at = rest.find("\x1b[0m")) != std::string::npos;) rest.erase(at, 4);
    for (size_t at; (at = rest.find("\x1b[39m")) != std::string::npos;) rest.erase(at, 5);
    for (size_t at; (at = rest.find("\x1b[49m")) != std::string::npos;) rest.erase(at, 5);
    return rest.find('\x1b') == std::string::npos;
  };
  EXPECT_EQ(ended, "ENDED 130") << pane;
  EXPECT_TRUE(plain(ended)) << ended;
  // The run may have put its bulletin in place just before the Ctrl-C: either ending is
  // true when the bulletin agrees with it.
  const bool kept = message.find("vortalux: stopped by SIGINT; the old bulletin is kept") != std::string::npos;
  EXPECT_TRUE(kept || message.find("vortalux: stopped by SIGINT; the new bulletin is in place") != std::string::npos)
      << pane;
  EXPECT_TRUE(plain(message)) << message;
  // The title row of the screen is above them.
  size_t title = rows.size();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].find("[VORTALUX! 1.0m") != std::string::npos) title = i;
  }
  ASSERT_LT(title + 2, rows.size() - 2) << pane;
  // The cursor is shown.
  EXPECT_EQ(slurp(cursor_file).substr(0, 1), "1") << slurp(cursor_file);
  EXPECT_EQ(slurp(drive_ / "BBS" / "BULLET1.BBS") == old_bulletin, kept);
  EXPECT_FALSE(fs::exists(drive_ / "BBS" / "BULLET1.$$$"));
}

}  // namespace
}  // namespace vortalux
