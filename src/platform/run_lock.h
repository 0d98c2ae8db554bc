// One run at a time per drive: an exclusive lock on a file of the drive, held for the
// whole run and given up by the kernel when the process ends, however it ends, so that a
// lock left by a dead run never blocks. The lock file stays; only the lock goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vortalux {

struct LockOutcome {
  enum class Kind {
    taken,      // this run holds the lock until the lock object is destroyed
    held,       // another process holds it; nothing was changed
    no_folder,  // the lock file's folder does not exist: no lock can be had
    failed,     // the lock file cannot be made or opened (a directory, a symlink, no access),
                // or is no regular file of one link (a hard link to a file elsewhere)
  };
  Kind kind = Kind::taken;
  std::string host_path;  // where the lock file is on the host, when known
  long holder = 0;        // the process holding it (held), 0 when not known
  std::string drive;      // the host folder that is the drive's root, when known
  // Why the lock file was refused (failed), in a few words, when it was opened and found
  // to be something else than a file of its own.
  std::string refusal;
};

class RunLock {
 public:
  virtual ~RunLock() = default;
  // Tries to take the lock on the file at dos_path, creating the file when it is missing;
  // never waits. Once taken, this process's id is written into the file (for the message
  // of a run that is refused).
  virtual LockOutcome take(std::string_view dos_path) = 0;
};

class FakeRunLock : public RunLock {
 public:
  LockOutcome take(std::string_view dos_path) override {
    taken.emplace_back(dos_path);
    return answer;
  }
  LockOutcome answer;
  std::vector<std::string> taken;  // every path asked for
};

}  // namespace vortalux
