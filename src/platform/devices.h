// The small outside services of a run: sound, the system clock, the printer and the
// replacement of this program by another one, with the fakes that tests use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hand_off.h"
#include "platform/print_job.h"

namespace vortalux {

class Sound {
 public:
  virtual ~Sound() = default;
  // An 800 Hz tone of about a quarter of a second, queued: the call does not wait for it.
  virtual void beep() = 0;
};

// A day of the calendar: year with its century, month 1..12, day 1..31.
struct CalendarDate {
  int year = 0, month = 0, day = 0;
  bool operator==(const CalendarDate&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits until the 18.2 Hz system tick count has changed n times.
  virtual void wait_ticks(int n) = 0;
  // Today's date in the local time zone.
  virtual CalendarDate today() = 0;
};

// Which print queue takes the printed copy, and in which form.
struct PrinterChoice {
  std::string destination;  // the queue's name; empty: the print client's own choice
  bool raw = false;         // the bulletin's code page 437 bytes unchanged; otherwise UTF-8
};

// What the print queue made of a printed copy handed to it.
struct PrintOutcome {
  bool accepted = true;
  std::string message;  // when refused: the queue's own words, one line
};

// The print queue. A printed copy is collected as the report writes it (PrintJob) and
// handed over whole, so that whether the queue took it is known for certain at a fixed
// point of the run and never depends on when the queue happened to fail.
class Printer {
 public:
  virtual ~Printer() = default;
  // Whether a copy could be handed over at all, without printing anything: throws
  // Failure 68 when not (no print client).
  virtual void probe() = 0;
  // After a failed probe: why no copy can be handed over, in a few words.
  virtual std::string unavailable() const = 0;
  // Whether the queue prints the copy on the pages it is given (PrintJob::read_pages);
  // false when it takes the bulletin's bytes unchanged.
  virtual bool lays_out_pages() const = 0;
  // Hands the copy's text (code page 437, as the report wrote it) to the queue and waits
  // for its answer. Never throws for what the queue does.
  virtual PrintOutcome submit(PrintJob& job) = 0;
  // The queue's name for messages; empty when the print client chooses.
  virtual std::string destination() const = 0;
};

// Why a program was not started: its failure code and the reason in words, for the sysop:
// "no such file", "not executable", or for a DOS program what it is and what is missing
// for it, with the way on.
struct StartRefusal {
  int code = 0;
  std::string reason;
  bool dos = false;  // a DOS program: the reason names its host path and the way on itself
  bool operator==(const StartRefusal&) const = default;
};

class ProgramReplacer {
 public:
  virtual ~ProgramReplacer() = default;
  // Starts the program at dos_path in place of this one, a DOS program in a DOS emulator.
  // Does not return when it starts (the fake returns code 0).
  virtual StartRefusal replace(std::string_view dos_path) = 0;
  // How replace would start it, without starting anything.
  virtual HandOffPlan plan(std::string_view dos_path) = 0;
};

class FakeSound : public Sound {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

class FakeClock : public Clock {
 public:
  void wait_ticks(int n) override;
  CalendarDate today() override { return date; }
  std::vector<int> waited;
  CalendarDate date{2026, 12, 5};
};

class FakePrinter : public Printer {
 public:
  void probe() override;
  std::string unavailable() const override { return "the fake printer is switched off"; }
  bool lays_out_pages() const override { return !raw; }
  // Takes the copy's text into printed (and its pages into paged), or refuses it with
  // `refusal`.
  PrintOutcome submit(PrintJob& job) override;
  std::string destination() const override { return queue; }

  int probe_failure = 0;               // the probe fails with this code when nonzero
  bool raw = false;                    // takes the bulletin's bytes, without pages
  std::optional<std::string> refusal;  // every copy is refused with this message when set
  std::string queue;
  std::string printed;  // the copies taken, one after the other
  std::string paged;    // their pages, as PrintJob::paged_contents gives them
  std::vector<std::string> titles;  // the jobs' titles
  int probes = 0;
  int jobs = 0;  // copies handed over, taken or refused
};

class FakeProgramReplacer : public ProgramReplacer {
 public:
  StartRefusal replace(std::string_view dos_path) override;
  // The plan given for a program: the one set in `plans`, else a host program started by
  // its DOS path, refused with the code of `failing`.
  HandOffPlan plan(std::string_view dos_path) override;
  // Programs whose start fails, with the code.
  std::vector<std::pair<std::string, int>> failing;
  // Programs with a plan of their own: a DOS program, or one refused with a problem.
  std::vector<std::pair<std::string, HandOffPlan>> plans;
  std::vector<std::string> attempted;
  std::string started;  // the program that took over, empty when none did
};

}  // namespace vortalux
