// Every outside service as an in-memory fake, for tests of whole phases and runs.
#pragma once

#include "testing/memory_file_system.h"
#include "platform/platform.h"

namespace vortalux {

struct FakePlatform {
  MemoryFileSystem fs;
  ScreenModel screen;
  FakeSound sound;
  FakeClock clock;
  FakePrinter printer;
  FakeProgramReplacer programs;
  MemoryHostFiles host_files;
  FakeRunLock lock;

  Platform platform() { return Platform{fs, screen, sound, clock, printer, programs, lock, host_files}; }
};

}  // namespace vortalux
