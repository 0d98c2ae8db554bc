// The program: one run over the drive whose root is the current directory.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/failure.h"
#include "platform/real_platform.h"
#include "run/run.h"

namespace {

constexpr const char* usage_line = "usage: vortalux [--help | --version]";

void print_help() {
  std::printf(
      "%s\n"
      "\n"
      "Reads the BBS files below the current directory, which stands for the root of the\n"
      "DOS drive (\\PLUMO\\QZ.PRM is ./PLUMO/QZ.PRM; names are matched without regard to\n"
      "case), writes the statistics bulletin into the BBS directory and then ends or\n"
      "starts \\PLUMO\\MENU.EXE or \\PLUMO\\PLUMAX2.CHN as the parameter file says.\n"
      "\n"
      "  --help     show this text\n"
      "  --version  show the version\n",
      usage_line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      print_help();
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("vortalux %s\n", VORTALUX_VERSION);
      return 0;
    }
    std::fprintf(stderr, "%s\n", usage_line);
    return vortalux::status_usage;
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
    vortalux::RealPlatform platform(root);
    result = vortalux::run(platform.platform());
  }
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status;
}
