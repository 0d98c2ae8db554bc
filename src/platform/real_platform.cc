#include "platform/real_platform.h"

#include "platform/host_io.h"

namespace vortalux {

RealPlatform::RealPlatform(std::string root)
    : fs_(std::move(root)),
      terminal_(host::open_terminal()),
      quiet_(terminal_ ? nullptr : std::make_unique<QuietScreen>(host::stderr_fd)),
      screen_(terminal_ ? static_cast<Screen*>(terminal_.get()) : quiet_.get()),
      sound_(terminal_ ? std::unique_ptr<Sound>(std::make_unique<TerminalSound>(host::stdout_fd))
                       : std::make_unique<SilentSound>()),
      clock_(terminal_ ? std::function<void()>([t = terminal_.get()] { t->draw_now(); })
                       : std::function<void()>()),
      programs_(fs_, *screen_) {
  if (terminal_) fs_.set_activity_hook([t = terminal_.get()] { t->draw_if_due(); });
}

Platform RealPlatform::platform() {
  return Platform{fs_, *screen_, *sound_, clock_, printer_, programs_};
}

}  // namespace vortalux
