#include "platform/stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "testing/fake_platform.h"
#include "platform/read_ahead.h"
#include "platform/real_devices.h"
#include "platform/real_file_system.h"
#include "testing/test_support.h"

namespace vortalux {
namespace {

// Each case: a signal recorded before the call makes it throw Stopped inside a run's
// checks, and nothing outside them.
class StopTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_stop_for_tests(); }
  void TearDown() override { reset_stop_for_tests(); }
};

TEST_F(StopTest, TheHandlerRecordsEachSignal) {
  install_stop_handlers();
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // Only the first signal is kept, so without this reset SIGTERM would still read back as
    // SIGINT.
    reset_stop_for_tests();
    // raise returns after the handler has run, so the record can be read at once.
    ASSERT_EQ(std::raise(s), 0);
    EXPECT_EQ(stop_signal(), s) << signal_name(s);
  }
  EXPECT_EQ(signal_name(SIGINT), "SIGINT");
  EXPECT_EQ(signal_name(SIGTERM), "SIGTERM");
  EXPECT_EQ(signal_name(SIGHUP), "SIGHUP");
}

TEST_F(StopTest, ASignalIgnoredAtStartStaysIgnored) {
  struct sigaction ignore {}, old {}, now {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // The signal must be ignored before the install, which looks at the handling in force at that
  // moment.
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &old), 0);
  install_stop_handlers();
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN) << "as under nohup";
  // Handling is per process, so the old one is put back for the tests that follow.
  sigaction(SIGHUP, &old, nullptr);
}

TEST_F(StopTest, OnlyTheRunsOwnThreadThrowsAndOnlyUntilItsChecksEnd) {
  reset_stop_for_tests();
  record_stop(SIGHUP);
  record_stop(SIGINT);  // the first signal is the one reported
  EXPECT_EQ(stop_signal(), SIGHUP);
  EXPECT_NO_THROW(check_stop()) << "no checks outside a run";
  {
    StopChecks checks;
    bool other_threw = false;
    // The switch for the checks is thread_local and starts off in a new thread, even while this
    // thread's scope is open.
    std::thread other([&] {
      try {
        check_stop();
      } catch (const Stopped&) {
        other_threw = true;
      }
    });
    other.join();
    EXPECT_FALSE(other_threw);
    // Throwing does not use up the record, so the second call must throw as well.
    for (int again = 0; again < 2; ++again) {
      try {
        check_stop();
        ADD_FAILURE() << "no Stopped";
      } catch (const Stopped& s) {
        EXPECT_EQ(s.signal, SIGHUP);
      }
    }
    // The record still holds SIGHUP here; end() only puts back the outer state, which was off. The
    // destructor's own call to end() then does nothing.
    checks.end();
    EXPECT_NO_THROW(check_stop()) << "the run's failure path is not cut short";
  }
  EXPECT_NO_THROW(check_stop());
  reset_stop_for_tests();
}

TEST_F(StopTest, EveryKindOfPlatformCallThrows) {
  test_support::TempFolder scratch("stop");
  ASSERT_TRUE(scratch.made());
  std::string dir = scratch.str();
  FakePlatform fake;
  fake.fs.add_file("\\A.TXT", "abc");
  fake.fs.add_file("\\R.TXT", "abc");
  auto fake_in = fake.fs.open_read("\\A.TXT");
  auto fake_out = fake.fs.create("\\B.TXT");
  RealFileSystem real(dir);
  real.replace("\\C.TXT")->commit();
  auto real_in = real.open_read("\\C.TXT");
  auto real_out = real.replace("\\D.TXT");
  auto real_commit = real.replace("\\H.TXT");
  RealClock clock;
  char buf[4];
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"memory open_read", [&] { fake.fs.open_read("\\A.TXT"); }},
      {"memory create", [&] { fake.fs.create("\\E.TXT"); }},
      {"memory read", [&] { fake_in->read(buf, 1); }},
      {"memory write", [&] { fake_out->write("x"); }},
      {"memory remove", [&] { fake.fs.remove("\\A.TXT"); }},
      {"memory rename", [&] { fake.fs.rename("\\R.TXT", "\\F.TXT"); }},
      {"screen write", [&] { fake.screen.write("x"); }},
      {"screen line end", [&] { fake.screen.line_end(); }},
      {"fake printer", [&] { fake.printer.probe(); }},
      {"fake clock", [&] { fake.clock.wait_ticks(1); }},
      {"fake program start", [&] { fake.programs.replace("\\MENU.EXE"); }},
      {"real open_read", [&] { real.open_read("\\C.TXT"); }},
      {"real replace", [&] { real.replace("\\G.TXT"); }},
      {"real kind", [&] { real.kind("\\C.TXT"); }},
      {"real read", [&] { real_in->read(buf, 1); }},
      {"real write", [&] { real_out->write("x"); }},
      {"real clock", [&] { clock.wait_ticks(0); }},
  };
  record_stop(SIGTERM);
  for (const auto& c : cases) EXPECT_NO_THROW(c.call()) << c.what << ": no checks outside a run";
  StopChecks checks;
  for (const auto& c : cases) EXPECT_THROW(c.call(), Stopped) << c.what;
  // A commit takes effect once: it is checked here only, inside the run.
  EXPECT_THROW(real_commit->commit(), Stopped) << "real commit";
  // Files are closed silently by their destructors, stop or no stop.
  EXPECT_NO_THROW(real_out.reset());
  EXPECT_NO_THROW(fake_out.reset());
  checks.end();
}

// A wait that a signal cannot cut short by itself: the stop is recorded by another thread
// while the run's thread waits, and the wait must end with Stopped.
void expect_wait_ended(const std::function<void()>& wait) {
  // The delay gives the wait time to begin before the signal is recorded.
  std::thread signaller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    record_stop(SIGINT);
  });
  StopChecks checks;
  auto begun = std::chrono::steady_clock::now();
  // A failed EXPECT goes on, so the join below is still reached; destroying a thread that was not
  // joined would end the process.
  EXPECT_THROW(wait(), Stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
  signaller.join();
}

TEST_F(StopTest, AClockWaitEndsOnAStop) {
  RealClock clock;
  expect_wait_ended([&] { clock.wait_ticks(18 * 60); });  // a minute
}

TEST_F(StopTest, AWaitForTheReadAheadEndsOnAStop) {
  // The read-ahead thread's read blocks until the test lets it go.
  std::mutex m;
  // These stand outside the block below so that they outlive the read-ahead thread that uses them.
  std::condition_variable cv;
  bool release = false;
  ReadFunction blocked = [&](int, char*, size_t) -> ssize_t {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return release; });
    return 0;
  };
  {
    ReadAhead ahead(-1, blocked, 16, 2);
    char out[8];
    expect_wait_ended([&] { ahead.take(out, sizeof out); });
    {
      // The release must come before the block ends, or the join there would wait for ever on the
      // blocked read. Setting it under the mutex keeps the wake-up from falling between the
      // reader's test of the flag and its sleep.
      std::lock_guard<std::mutex> lock(m);
      release = true;
    }
    cv.notify_all();
  }  // the thread is joined here
}

}  // namespace
}  // namespace vortalux
