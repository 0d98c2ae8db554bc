#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos_path.h"
#include "platform/real_run_lock.h"
#include "platform/stop.h"

namespace vortalux {

namespace {

long holder_in(int fd) {
  char text[32] = {};
  ssize_t n = pread(fd, text, sizeof text - 1, 0);
  return n > 0 ? lock_holder_in(std::string_view(text, static_cast<size_t>(n))) : 0;
}

}  // namespace

LockOutcome RealRunLock::take(std::string_view dos_path) {
  LockOutcome out;
  if (!place(dos_path, out)) return out;
  struct stat st;

  // O_NOFOLLOW: a symlink planted at the lock file's name is refused, never written
  // through. O_CLOEXEC: the program that takes over at the hand-off does not hold the lock.
  host::Descriptor fd;
  do {
    fd.reset(::open(out.host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644));
  } while (!fd && errno == EINTR);
  if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
    // Only a file of its own is emptied and written: a hard link planted at the name would
    // have the file it shares, wherever that is, truncated.
    if (fd && !S_ISREG(st.st_mode)) out.refusal = "it is no regular file";
    if (fd && S_ISREG(st.st_mode)) out.refusal = "it has " + std::to_string(st.st_nlink) + " links";
    out.kind = LockOutcome::Kind::failed;
    return out;
  }
  // flock belongs to the open file, not the process: a second open in the same process is
  // refused as well, and the lock goes when the descriptor is closed or the process ends.
  int r;
  do {
    r = flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    int err = errno;
    out.kind = err == EWOULDBLOCK ? LockOutcome::Kind::held : LockOutcome::Kind::failed;
    if (out.kind == LockOutcome::Kind::held) out.holder = holder_in(fd.get());
    return out;
  }
  // The process id as one line; a shorter id than the last holder's leaves nothing behind.
  std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd.get(), 0) == 0) {
    ssize_t w = pwrite(fd.get(), pid.data(), pid.size(), 0);
    (void)w;  // the id is only for the message of a refused run
  }
  fd_ = std::move(fd);
  out.kind = LockOutcome::Kind::taken;
  return out;
}

}  // namespace vortalux
