// The host's sound, clock, printer and program replacement behind the device interfaces.
// HostPrinter and HostProgramReplacer are the ones of the host the program is built for.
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

 private:
  std::function<void()> before_wait_;
};

#ifdef _WIN32

// The Windows print spooler: one document per printed copy, sent to the printer as it is
// (the RAW data type). destination: the printer's name; empty for the default printer.
class SpoolerPrinter : public Printer {
 public:
  explicit SpoolerPrinter(std::string destination = {});
  ~SpoolerPrinter() override;
  SpoolerPrinter(const SpoolerPrinter&) = delete;
  SpoolerPrinter& operator=(const SpoolerPrinter&) = delete;

  // 68 when there is no such printer (no default printer), or the spooler refuses the
  // document.
  void begin_job() override;
  // 25 when the spooler refuses the bytes, 54 when no job is open.
  void write(std::string_view bytes) override;
  // Ends the document, so that the spooler prints it.
  void end_job() override;

 private:
  std::string destination_;
  void* printer_ = nullptr;  // the spooler's printer handle while a job is open
};

// Starts another program in the drive's root folder, waits for it and ends this program
// with its exit status, as if the program had taken this one's place.
class ProcessProgramReplacer : public ProgramReplacer {
 public:
  ProcessProgramReplacer(RealFileSystem& fs, Screen& screen) : fs_(fs), screen_(screen) {}
  // 53 when the program does not exist, 75 when it is no regular file or Windows cannot
  // start it (a 16-bit DOS program on 64-bit Windows, a script), another code from the
  // system's answer otherwise.
  int replace(std::string_view dos_path) override;

 private:
  RealFileSystem& fs_;
  Screen& screen_;
};

using HostPrinter = SpoolerPrinter;
using HostProgramReplacer = ProcessProgramReplacer;

#else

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

// Starts another program in place of this one with execv, without arguments, in the same
// working directory (the drive root).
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

using HostPrinter = LpPrinter;
using HostProgramReplacer = ExecProgramReplacer;

#endif  // _WIN32

}  // namespace vortalux
