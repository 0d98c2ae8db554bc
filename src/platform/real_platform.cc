#include "platform/real_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/stop.h"

namespace vortalux {

namespace {

// The screen on standard output when it is a terminal that the screen fits; a terminal
// that it does not fit is left alone, and one line on standard error says why. draw
// false (--check): no screen at all.
std::unique_ptr<TerminalScreen> terminal_if_any(bool draw) {
  if (!draw) return nullptr;
  ScreenChoice choice = choose_screen(terminal_facts(STDOUT_FILENO));
  if (!choice.reason.empty()) std::fprintf(stderr, "%s\n", choice.reason.c_str());
  if (!choice.draw) return nullptr;
  return std::make_unique<TerminalScreen>(STDOUT_FILENO, TerminalScreen::Now{},
                                          TerminalLayout{choice.rows, choice.colour});
}

}  // namespace

std::optional<std::string> host_directory(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string absolute(real);
  std::free(real);
  struct stat st;
  if (stat(absolute.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return absolute;
}

RealPlatform::RealPlatform(std::string root, PrinterChoice printer, bool draw)
    : fs_(std::move(root)),
      terminal_(terminal_if_any(draw)),
      quiet_(terminal_ ? nullptr : std::make_unique<QuietScreen>(STDERR_FILENO)),
      screen_(terminal_ ? static_cast<Screen*>(terminal_.get()) : quiet_.get()),
      sound_(terminal_ ? std::unique_ptr<Sound>(std::make_unique<TerminalSound>(STDOUT_FILENO))
                       : std::make_unique<SilentSound>()),
      clock_(terminal_ ? std::function<void()>([t = terminal_.get()] { t->draw_now(); })
                       : std::function<void()>()),
      printer_(std::move(printer)),
      programs_(fs_, *screen_),
      lock_(fs_) {
  install_stop_handlers();
  if (terminal_) fs_.set_activity_hook([t = terminal_.get()] { t->draw_if_due(); });
}

Platform RealPlatform::platform() {
  return Platform{fs_, *screen_, *sound_, clock_, printer_, programs_, lock_, host_files_};
}

}  // namespace vortalux
