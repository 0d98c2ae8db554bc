// The drive's run lock on the host: a flock on the lock file below the drive root (on
// Windows, LockFileEx on a byte of it).
#pragma once

#include <string_view>

#include "platform/owned.h"
#include "platform/real_file_system.h"
#include "platform/run_lock.h"

namespace vortalux {

// The process id a holder wrote at the start of the lock file, 0 when there is none yet
// (the holder may have locked the file a moment ago and not written it).
long lock_holder_in(std::string_view text);

class RealRunLock : public RunLock {
 public:
  explicit RealRunLock(RealFileSystem& fs) : fs_(fs) {}
  // Gives up the lock (closing the file); the file stays.
  ~RealRunLock() override = default;
  RealRunLock(const RealRunLock&) = delete;
  RealRunLock& operator=(const RealRunLock&) = delete;

  LockOutcome take(std::string_view dos_path) override;
  // Gives up the lock now (the file stays).
  void release() { fd_.reset(); }

 private:
  // The drive and the lock file's host path in out (an existing lock file keeps its name
  // in whatever case it has; a new one is upper case); false, with out.kind saying why,
  // when no lock can be had at dos_path.
  bool place(std::string_view dos_path, LockOutcome& out);
  RealFileSystem& fs_;
  host::Descriptor fd_;  // the lock file's descriptor while the lock is held
};

}  // namespace vortalux
