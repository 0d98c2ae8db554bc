// The host's sound, clock, printer and program replacement behind the device interfaces.
// HostPrinter and HostProgramReplacer are the ones of the host the program is built for.
#pragma once

#include <functional>
#include <optional>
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

// What this host offers a hand-off to a DOS program: the emulator named by emulator_option
// (--dos-emulator), else by VORTALUX_DOS_EMULATOR, else the first found of the DOSBox
// family; the DOS loader from beside the program. (Defined with the host's devices.)
DosHost host_dos_setup(const std::string& emulator_option);

#ifdef _WIN32

// The Windows print spooler: one document per printed copy, named after the bulletin and
// handed over whole at the same points as the print client's copy on other hosts. The
// copy's pages are drawn through the printer's driver (GDI) in a fixed-pitch font with
// the box and block glyphs, 80 columns to the printable width; with PrinterChoice::raw
// the bulletin's bytes go to the printer unchanged in the RAW data type, for a printer
// that speaks code page 437.
class SpoolerPrinter : public Printer {
 public:
  // choice.destination: the printer's name; empty for the default printer.
  explicit SpoolerPrinter(PrinterChoice choice = {});

  // 68 when no printer is named and there is no default printer: printing is off, as
  // where there is no print client. A named printer is looked for when the copy is
  // handed over, as the print client does with a named queue.
  void probe() override;
  std::string unavailable() const override { return "there is no default printer"; }
  bool lays_out_pages() const override { return !choice_.raw; }
  // Refused, with the spooler's reason, when the printer cannot be opened, or the
  // document cannot be started, written (a page refused) or ended; a copy that cannot be
  // read back to its end is thrown away from the spooler, never printed in part.
  PrintOutcome submit(PrintJob& job) override;
  // The printer's name: the one named, else the default printer's (found by the probe).
  std::string destination() const override;

 private:
  PrinterChoice choice_;
  std::string default_printer_;
};

// Starts another program in the drive's root folder, waits for it and ends this program
// with its exit status, as if the program had taken this one's place: a host program with
// no arguments, a DOS program through the emulator.
class ProcessProgramReplacer : public ProgramReplacer {
 public:
  ProcessProgramReplacer(RealFileSystem& fs, Screen& screen, DosHost dos = host_dos_setup({}))
      : fs_(fs), screen_(screen), dos_(std::move(dos)) {}
  // 53 when the program does not exist, 75 when it is no regular file, a DOS program
  // without its emulator (or loader), or Windows cannot start it, another code from the
  // system's answer otherwise.
  StartRefusal replace(std::string_view dos_path) override;
  HandOffPlan plan(std::string_view dos_path) override;
  // Runs just before the program is started (the run lock is given up there).
  void set_before_start(std::function<void()> f) { before_start_ = std::move(f); }

 private:
  RealFileSystem& fs_;
  Screen& screen_;
  DosHost dos_;
  std::function<void()> before_start_;
};

using HostPrinter = SpoolerPrinter;
using HostProgramReplacer = ProcessProgramReplacer;

#else

// The print queue through the print client (lp), which is handed each printed copy whole
// on a pipe to its standard input: the copy as UTF-8 (so that any queue that reads text
// prints its rules and blocks), or as the bulletin's bytes with PrinterChoice::raw, for a
// raw queue to a printer that speaks code page 437. The client is started directly (no
// shell) with fixed arguments and "-d DEST" when a queue is named; its standard output
// goes to /dev/null so that it cannot write over the screen, and its standard error is
// kept for the message of a refused copy. Its exit status alone says whether the queue
// took the copy.
class LpPrinter : public Printer {
 public:
  explicit LpPrinter(PrinterChoice choice = {}, std::string program = "lp",
                     std::vector<std::string> arguments = {"-s"});

  // 68 when the client is not on PATH as an executable file.
  void probe() override;
  std::string unavailable() const override { return program_ + " is not on PATH"; }
  bool lays_out_pages() const override { return !choice_.raw; }
  // Refused when the client cannot be started, ends with a status other than 0 or is
  // ended by a signal; the message is what it wrote to standard error (or what became of
  // it). A client that stops reading early only ends the writing: its status decides.
  PrintOutcome submit(PrintJob& job) override;
  std::string destination() const override { return choice_.destination; }

 private:
  PrinterChoice choice_;
  std::string program_;
  std::vector<std::string> arguments_;
};

// The host path of a program as posix_spawnp and execvp find it: a name with a slash as it
// is (made absolute), any other in the folders of PATH (the C library's default when PATH
// is not set); nothing when there is no such executable file.
std::optional<std::string> program_on_path(const std::string& program);

// Starts another program in place of this one with execv, in the drive's root folder
// (which need not be the working directory vortalux started in): a host program without
// arguments, a DOS program as the emulator's.
class ExecProgramReplacer : public ProgramReplacer {
 public:
  ExecProgramReplacer(RealFileSystem& fs, Screen& screen, DosHost dos = host_dos_setup({}))
      : fs_(fs), screen_(screen), dos_(std::move(dos)) {}
  // 53 when the program does not exist, 75 when it is no regular file, a host program that
  // is not executable, or a DOS program without its emulator (or loader); a code from the
  // system's answer when execv fails.
  StartRefusal replace(std::string_view dos_path) override;
  HandOffPlan plan(std::string_view dos_path) override;

 private:
  RealFileSystem& fs_;
  Screen& screen_;
  DosHost dos_;
};

using HostPrinter = LpPrinter;
using HostProgramReplacer = ExecProgramReplacer;

#endif  // _WIN32

}  // namespace vortalux
