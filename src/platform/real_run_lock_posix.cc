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

// The process id a holder wrote into the file, 0 when there is none yet (the holder may
// have locked the file a moment ago and not written it).
long holder_in(int fd) {
  char text[32] = {};
  ssize_t n = pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  char* end = nullptr;
  long pid = std::strtol(text, &end, 10);
  return end != text && pid > 0 ? pid : 0;
}

}  // namespace

RealRunLock::~RealRunLock() {
  if (fd_ >= 0) ::close(fd_);
}

LockOutcome RealRunLock::take(std::string_view dos_path) {
  check_stop();
  LockOutcome out;
  out.drive = fs_.root().empty() ? "/" : fs_.root();
  std::vector<std::string> parts = split_dos_path(dos_path);
  if (parts.empty()) {
    out.kind = LockOutcome::Kind::failed;
    return out;
  }
  std::string folder_path = "\\";
  for (size_t i = 0; i + 1 < parts.size(); ++i) folder_path += parts[i] + "\\";
  std::optional<std::string> folder = fs_.host_path(folder_path);
  struct stat st;
  if (!folder || stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    out.kind = LockOutcome::Kind::no_folder;
    return out;
  }
  // An existing lock file keeps its name in whatever case it has; a new one is upper case.
  std::optional<std::string> existing = fs_.host_path(dos_path);
  out.host_path = existing ? *existing : *folder + "/" + dos_upper(parts.back());

  // O_NOFOLLOW: a symlink planted at the lock file's name is refused, never written
  // through. O_CLOEXEC: the program that takes over at the hand-off does not hold the lock.
  int fd;
  do {
    fd = ::open(out.host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) ::close(fd);
    out.kind = LockOutcome::Kind::failed;
    return out;
  }
  // flock belongs to the open file, not the process: a second open in the same process is
  // refused as well, and the lock goes when the descriptor is closed or the process ends.
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    int err = errno;
    out.kind = err == EWOULDBLOCK ? LockOutcome::Kind::held : LockOutcome::Kind::failed;
    if (out.kind == LockOutcome::Kind::held) out.holder = holder_in(fd);
    ::close(fd);
    return out;
  }
  // The process id as one line; a shorter id than the last holder's leaves nothing behind.
  std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) == 0) {
    ssize_t w = pwrite(fd, pid.data(), pid.size(), 0);
    (void)w;  // the id is only for the message of a refused run
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  out.kind = LockOutcome::Kind::taken;
  return out;
}

}  // namespace vortalux
