// The host's sound, clock, printer and program replacement behind the device interfaces.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/real_file_system.h"
#include "platform/screen.h"

namespace vortalux {

// The terminal's bell on the descriptor the screen is drawn on. A bell that cannot be
// sent at once is dropped, so a beep never holds up the run.
class TerminalSound : public Sound {
 public:
  explicit TerminalSound(int fd) : fd_(fd) {}
  void beep() override;

 private:
  int fd_;
};

class SilentSound : public Sound {
 public:
  void beep() override {}
};

class RealClock : public Clock {
 public:
  // before_wait runs before every wait (the screen is drawn, so that what the run shows
  // during the wait is on the terminal).
  explicit RealClock(std::function<void()> before_wait = {}) : before_wait_(std::move(before_wait)) {}
  // Sleeps n ticks of the 18.2 Hz clock.
  void wait_ticks(int n) override;
  // From the system clock, in the local time zone (TZ).
  CalendarDate today() override;

 private:
  std::function<void()> before_wait_;
};

// The machine's default print queue through the print client, which reads the copy from a
// pipe on its standard input. One job per printed copy. The client is started directly
// (no shell) with fixed arguments; its own output goes to /dev/null so that it cannot
// write over the screen.
class LpPrinter : public Printer {
 public:
  explicit LpPrinter(std::string program = "lp", std::vector<std::string> arguments = {"-s"});
  ~LpPrinter() override;
  LpPrinter(const LpPrinter&) = delete;
  LpPrinter& operator=(const LpPrinter&) = delete;

  // 68 when the client cannot be started.
  void begin_job() override;
  // 25 when the client has gone away (the pipe is broken), 57 for other write failures,
  // 54 when no job is open.
  void write(std::string_view bytes) override;
  // Closes the pipe and waits for the client.
  void end_job() override;

 private:
  std::string program_;
  std::vector<std::string> arguments_;
  int pipe_fd_ = -1;
  int pid_ = -1;
};

// Starts another program in place of this one with execv, without arguments, in the
// drive's root folder (which need not be the working directory vortalux started in).
class ExecProgramReplacer : public ProgramReplacer {
 public:
  ExecProgramReplacer(RealFileSystem& fs, Screen& screen) : fs_(fs), screen_(screen) {}
  // 53 when the program does not exist, 75 when it is not an executable regular file, a
  // code from the system's answer when execv fails.
  int replace(std::string_view dos_path) override;

 private:
  RealFileSystem& fs_;
  Screen& screen_;
};

}  // namespace vortalux
