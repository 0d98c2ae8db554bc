// The screen on a Windows console: drawn with the same virtual-terminal sequences as on a
// POSIX terminal, which Windows 10 and later take once the console is told to, in UTF-8
// through the UTF-8 output code page. The console's mode and code page are put back when
// the screen ends, at exit and on Ctrl+C.
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "platform/host_io.h"
#include "platform/host_win32.h"
#include "platform/terminal_screen.h"

namespace vortalux::host {

namespace {

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool is_console(HANDLE h) {
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

class ConsoleScreen : public TerminalScreen {
 public:
  using TerminalScreen::TerminalScreen;
  ~ConsoleScreen() override {
    flush();
    win32::restore_console();
  }
};

}  // namespace

// A console's size is that of its window (srWindow), not of its buffer, which is usually
// thousands of rows of scrollback. Output redirected to a file or a pipe, or to the NUL
// device (which the C runtime takes for a terminal), is no console.
bool terminal_size(int fd, int& rows, int& cols) {
  HANDLE h = handle_of(fd);
  if (!is_console(h)) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(h, &info)) {
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    cols = info.srWindow.Right - info.srWindow.Left + 1;
  }
  return true;
}

bool write_fully(int fd, const char* data, size_t n) {
  HANDLE h = handle_of(fd);
  // The console gets the text as UTF-16 through WriteConsoleW, which is right whatever
  // the console's code page; anything else (a file, a pipe) the UTF-8 bytes through the C
  // runtime, so that a line on standard error ends as the runtime's other lines there.
  bool console = is_console(h);
  if (console) {
    std::wstring wide = win32::widen(std::string_view(data, n));
    const wchar_t* at = wide.data();
    size_t left = wide.size();
    while (left > 0) {
      DWORD written = 0;
      auto part = static_cast<DWORD>(std::min<size_t>(left, 1 << 15));
      if (!WriteConsoleW(h, at, part, &written, nullptr) || written == 0) return false;
      at += written;
      left -= written;
    }
    return true;
  }
  while (n > 0) {
    auto part = static_cast<unsigned>(std::min<size_t>(n, INT_MAX / 2));
    long long r;
    if (console) {
      DWORD written = 0;
      r = WriteFile(h, data, part, &written, nullptr) ? static_cast<long long>(written) : -1;
    } else {
      r = _write(fd, data, part);
    }
    if (r <= 0) return false;
    data += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

uint64_t steady_ns() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

std::unique_ptr<TerminalScreen> open_terminal(const TerminalLayout& layout) {
  if (!win32::prepare_console(handle_of(stdout_fd))) {
    const char line[] =
        "vortalux: the console does not take virtual-terminal sequences (Windows 10 or later "
        "draws the screen), so nothing is drawn\n";
    write_fully(stderr_fd, line, sizeof line - 1);
    return nullptr;
  }
  return std::make_unique<ConsoleScreen>(stdout_fd, TerminalScreen::Now{}, layout);
}

}  // namespace vortalux::host
