// The drive's run lock on the host: a flock on the lock file below the drive root.
#pragma once

#include "platform/real_file_system.h"
#include "platform/run_lock.h"

namespace vortalux {

class RealRunLock : public RunLock {
 public:
  explicit RealRunLock(RealFileSystem& fs) : fs_(fs) {}
  // Gives up the lock (closing the file); the file stays.
  ~RealRunLock() override;
  RealRunLock(const RealRunLock&) = delete;
  RealRunLock& operator=(const RealRunLock&) = delete;

  LockOutcome take(std::string_view dos_path) override;

 private:
  RealFileSystem& fs_;
  int fd_ = -1;
};

}  // namespace vortalux
