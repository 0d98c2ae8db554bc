// The outside services that one run uses, bundled so that the phases reach them
// through the run state.
#pragma once

#include "platform/devices.h"
#include "platform/file_system.h"
#include "platform/host_files.h"
#include "platform/run_lock.h"
#include "platform/screen.h"

namespace vortalux {

struct Platform {
  FileSystem& fs;
  Screen& screen;
  Sound& sound;
  Clock& clock;
  Printer& printer;
  ProgramReplacer& programs;
  RunLock& lock;  // one run at a time per drive
  HostFiles& host_files;  // files at host paths outside the drive
};

}  // namespace vortalux
