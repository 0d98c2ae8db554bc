// The terminal on a POSIX host: whether there is one and its size, the writes to it and
// the clock of the frames.
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_io.h"
#include "platform/terminal_screen.h"

namespace vortalux::host {

bool terminal_size(int fd, int& rows, int& cols) {
  if (isatty(fd) != 1) return false;
  struct winsize ws {};
  if (ioctl(fd, TIOCGWINSZ, &ws) == 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  return true;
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

std::unique_ptr<TerminalScreen> open_terminal(const TerminalLayout& layout) {
  return std::make_unique<TerminalScreen>(stdout_fd, TerminalScreen::Now{}, layout);
}

}  // namespace vortalux::host
