#include "platform/real_platform.h"

#include <cstdio>

#include "platform/host_io.h"
#include "platform/stop.h"

namespace vortalux {

namespace {

// The screen on standard output when it is a terminal that the screen fits; a terminal
// that it does not fit is left alone, and one line on standard error says why. draw
// false (--check): no screen at all.
std::unique_ptr<TerminalScreen> terminal_if_any(bool draw) {
  if (!draw) return nullptr;
  ScreenChoice choice = choose_screen(terminal_facts(host::stdout_fd));
  if (!choice.reason.empty()) std::fprintf(stderr, "%s\n", choice.reason.c_str());
  if (!choice.draw) return nullptr;
  return host::open_terminal(TerminalLayout{choice.rows, choice.colour});
}

}  // namespace

RealPlatform::RealPlatform(std::string root, PrinterChoice printer, bool draw, const std::string& dos_emulator)
    : fs_(std::move(root)),
      terminal_(terminal_if_any(draw)),
      quiet_(terminal_ ? nullptr : std::make_unique<QuietScreen>(host::stderr_fd)),
      screen_(terminal_ ? static_cast<Screen*>(terminal_.get()) : quiet_.get()),
      sound_(terminal_ ? std::unique_ptr<Sound>(std::make_unique<TerminalSound>(host::stdout_fd))
                       : std::make_unique<SilentSound>()),
      clock_(terminal_ ? std::function<void()>([t = terminal_.get()] { t->draw_now(); })
                       : std::function<void()>()),
      printer_(std::move(printer)),
      programs_(fs_, *screen_, host_dos_setup(dos_emulator)),
      lock_(fs_) {
  install_stop_handlers();
#ifdef _WIN32
  // The program handed over to is waited for rather than exec'd: the lock is given up as
  // it starts, as the exec gives it up on POSIX hosts, so that it can run vortalux itself.
  programs_.set_before_start([this] { lock_.release(); });
#endif
  if (terminal_) fs_.set_activity_hook([t = terminal_.get()] { t->draw_if_due(); });
}

Platform RealPlatform::platform() {
  return Platform{fs_, *screen_, *sound_, clock_, printer_, programs_, lock_, host_files_};
}

}  // namespace vortalux
