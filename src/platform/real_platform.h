// The outside services of a run on the host: the drive below a host directory, the
// terminal (or no screen at all when standard output is not a terminal that the screen
// fits), the print queue, program replacement and the drive's run lock. Making one
// installs the handlers that stop the run on SIGINT, SIGTERM and SIGHUP.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/host_files.h"
#include "platform/real_devices.h"
#include "platform/real_file_system.h"
#include "platform/real_run_lock.h"
#include "platform/terminal_screen.h"

namespace vortalux {

// The absolute path of a host folder, or nothing when path names none. (Defined with the
// host's file system.)
std::optional<std::string> host_directory(const std::string& path);

// The program's arguments as the host gives them, argv[0] first: argv itself on POSIX
// hosts; on Windows the wide command line as UTF-8, since argv holds the ANSI code page's
// text, which cannot spell every folder name. (Defined with the host's devices.)
std::vector<std::string> host_arguments(int argc, char** argv);

class RealPlatform {
 public:
  // root: the host directory that stands for the root of the DOS drive; printer: the
  // print queue that takes the printed copy; draw: whether a terminal on standard output
  // gets the screen (--check draws none); dos_emulator: the emulator named on the command
  // line for a DOS program handed over to (empty: VORTALUX_DOS_EMULATOR, else one found).
  explicit RealPlatform(std::string root, PrinterChoice printer = {}, bool draw = true,
                        const std::string& dos_emulator = {});
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;

  Platform platform();

 private:
  RealFileSystem fs_;
  std::unique_ptr<TerminalScreen> terminal_;  // when standard output is a terminal
  std::unique_ptr<QuietScreen> quiet_;        // otherwise
  Screen* screen_;
  std::unique_ptr<Sound> sound_;
  RealClock clock_;
  HostPrinter printer_;
  HostProgramReplacer programs_;
  RealRunLock lock_;
  RealHostFiles host_files_;
};

}  // namespace vortalux
