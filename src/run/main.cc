// The program: one run over the drive whose root is the current directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/real_platform.h"
#include "run/options.h"
#include "run/run.h"

int main(int argc, char** argv) {
  vortalux::CommandLine command = vortalux::parse_command_line(argc, argv);
  if (command.exit_now) {
    std::fputs(command.out.c_str(), stdout);
    std::fputs(command.err.c_str(), stderr);
    return command.status;
  }

  char* cwd = getcwd(nullptr, 0);
  if (!cwd) {
    std::fprintf(stderr, "vortalux: cannot determine the current directory: %s\n",
                 std::strerror(errno));
    return vortalux::code::path_not_found;
  }
  std::string root(cwd);
  std::free(cwd);

  vortalux::RunResult result;
  {
    // The platform goes before the message, so that the screen is finished first.
    vortalux::RealPlatform platform(root, vortalux::PrinterChoice{.destination = command.options.printer,
                                                                  .raw = command.options.printer_raw});
    result = vortalux::run(platform.platform(), command.options);
  }
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status;
}
