// Stopping a run on SIGINT, SIGTERM or SIGHUP. The signal handler only records which
// signal came; every platform call the run makes (files, screen, printer, clock, the waits
// for the read-ahead) checks the record and throws Stopped, so that the run leaves through
// its ordinary failure path: the owners of its threads join them, the owners of its
// temporary files delete them and the screen is left as at any other end. Every call
// throws again, so that a part of the run that takes a failure in its stride (a read
// ahead of what the scan needs) cannot swallow the stop; the failure path ends the checks
// first (StopChecks::end), so that it can close and delete what it must.
#pragma once

#include <exception>
#include <string>

namespace vortalux {

struct Stopped : std::exception {
  explicit Stopped(int s) : signal(s) {}
  const char* what() const noexcept override { return "vortalux stopped by a signal"; }
  int signal;
};

// Installs the handler for SIGINT, SIGTERM and SIGHUP, leaving alone any of them that the
// program was started with ignored (the host's part, one file per host).
void install_stop_handlers();

// Puts back the handling of the signals that install_stop_handlers changed without a
// handler of its own (SIGPIPE, ignored while the program runs), as the program was
// started with them, for the program that is started in its place.
void restore_signals_for_handoff();

// What the handler does: records the signal. Safe in a signal handler.
void record_stop(int signal);
// The signal recorded, 0 when none came.
int stop_signal();
// Throws Stopped when a signal was recorded, and only on a thread inside a StopChecks
// scope: the threads a run starts never throw it, they are stopped by the thread that owns
// them as it unwinds.
void check_stop();
// "SIGINT", "SIGTERM", "SIGHUP", or "signal N".
std::string signal_name(int signal);
// Forgets the recorded signal; for tests that stop many runs in one process.
void reset_stop_for_tests();

// The checks are made on the current thread while this object exists. end() stops them
// early, for the run's own failure path, which must not be cut short by the signal again.
class StopChecks {
 public:
  StopChecks();
  ~StopChecks();
  StopChecks(const StopChecks&) = delete;
  StopChecks& operator=(const StopChecks&) = delete;
  void end();

 private:
  bool outer_;
  bool ended_ = false;
};

// While this object exists the checks on the current thread throw nothing: a stop that
// comes meanwhile is recorded and held, for a step that must not be cut in the middle
// (the renames that put a run's new files in place). The caller looks at stop_signal()
// afterwards.
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;

 private:
  bool outer_;
};

}  // namespace vortalux
