// The terminal on a POSIX host: its size, the writes to it and the clock of the frames.
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_io.h"
#include "platform/terminal_screen.h"

namespace vortalux::host {

int terminal_rows(int fd) {
  struct winsize ws {};
  return ioctl(fd, TIOCGWINSZ, &ws) == 0 ? ws.ws_row : 0;
}

bool write_fully(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t r = ::write(fd, data, n);
    if (r > 0) {
      data += r;
      n -= static_cast<size_t>(r);
    } else if (r < 0 && errno == EINTR) {
      continue;
    } else if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      struct pollfd p = {fd, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

uint64_t steady_ns() {
  struct timespec ts;
#ifdef CLOCK_MONOTONIC_COARSE
  // A few nanoseconds per call and a resolution of a few milliseconds: enough for a frame
  // rate, cheap enough to read on every write.
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
#else
  clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
  return static_cast<uint64_t>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(ts.tv_nsec);
}

std::unique_ptr<TerminalScreen> open_terminal() {
  if (!isatty(stdout_fd)) return nullptr;
  return std::make_unique<TerminalScreen>(stdout_fd);
}

}  // namespace vortalux::host
