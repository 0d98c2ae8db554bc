// What the host tells of a terminal: its size from the window-size ioctl of a POSIX
// pseudo-terminal, TERM and NO_COLOR from the environment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/terminal_screen.h"

namespace vortalux {
namespace {

// The facts of a real terminal (a pseudo-terminal given a window size) and of a file.
TEST(TerminalFacts, OfARealTerminal) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0) << std::strerror(errno);
  struct winsize ws {};
  ws.ws_row = 37;
  ws.ws_col = 101;
  ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &ws), 0);

  auto saved = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v) {
      setenv(name, v->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  std::optional<std::string> term = saved("TERM"), no_color = saved("NO_COLOR");
  setenv("TERM", "vt220", 1);
  setenv("NO_COLOR", "yes", 1);
  TerminalFacts f = terminal_facts(slave);
  EXPECT_TRUE(f.is_terminal);
  EXPECT_EQ(f.rows, 37);
  EXPECT_EQ(f.cols, 101);
  EXPECT_EQ(f.term, "vt220");
  EXPECT_EQ(f.no_color, "yes");
  unsetenv("TERM");
  unsetenv("NO_COLOR");
  f = terminal_facts(slave);
  EXPECT_EQ(f.term, std::nullopt);
  EXPECT_EQ(f.no_color, std::nullopt);
  restore("TERM", term);
  restore("NO_COLOR", no_color);
  close(slave);
  close(master);

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(terminal_facts(fileno(file)).is_terminal);
  std::fclose(file);
}

}  // namespace
}  // namespace vortalux
