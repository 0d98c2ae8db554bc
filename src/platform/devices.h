// The small outside services of a run: sound, the system clock, the printer and the
// replacement of this program by another one, with the fakes that tests use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vortalux {

class Sound {
 public:
  virtual ~Sound() = default;
  // An 800 Hz tone of about a quarter of a second, queued: the call does not wait for it.
  virtual void beep() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Waits until the 18.2 Hz system tick count has changed n times.
  virtual void wait_ticks(int n) = 0;
};

// The printer. Failures throw Failure with a printer code (24, 25, 27, 54, 57, 68).
class Printer {
 public:
  virtual ~Printer() = default;
  // Starts the printed copy; the first bytes follow at once.
  virtual void begin_job() = 0;
  virtual void write(std::string_view bytes) = 0;
  // Ends the copy (it goes to the print queue). Never throws.
  virtual void end_job() = 0;
};

class ProgramReplacer {
 public:
  virtual ~ProgramReplacer() = default;
  // Starts the program at dos_path in place of this one. Does not return when it starts
  // (the fake returns 0); returns the failure code when it cannot be started.
  virtual int replace(std::string_view dos_path) = 0;
};

class FakeSound : public Sound {
 public:
  void beep() override { ++beeps; }
  int beeps = 0;
};

class FakeClock : public Clock {
 public:
  void wait_ticks(int n) override;
  std::vector<int> waited;
};

class FakePrinter : public Printer {
 public:
  void begin_job() override;
  void write(std::string_view bytes) override;
  void end_job() override { ++jobs_ended; }

  // A failure with fail_code when the job starts (fail_at_byte 0) or when the byte with
  // index fail_at_byte (counted from 0 over the whole job) would be printed.
  int fail_code = 0;
  long long fail_at_byte = -1;
  std::string printed;
  int jobs_begun = 0;
  int jobs_ended = 0;
};

class FakeProgramReplacer : public ProgramReplacer {
 public:
  int replace(std::string_view dos_path) override;
  // Programs whose start fails, with the code.
  std::vector<std::pair<std::string, int>> failing;
  std::vector<std::string> attempted;
  std::string started;  // the program that took over, empty when none did
};

}  // namespace vortalux
