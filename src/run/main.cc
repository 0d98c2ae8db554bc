// The program: one run over the drive whose root is the working directory or -C DIR.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/host_terms.h"
#include "platform/real_platform.h"
#include "run/check.h"
#include "run/options.h"
#include "run/parameters.h"
#include "run/run.h"

int main(int argc, char** argv) {
  // On Windows argv is in the ANSI code page: the host's arguments are UTF-8 throughout.
  std::vector<std::string> args = vortalux::host_arguments(argc, argv);
  std::vector<const char*> arg_texts;
  for (const std::string& a : args) arg_texts.push_back(a.c_str());
  vortalux::CommandLine command =
      vortalux::parse_command_line(static_cast<int>(arg_texts.size()), arg_texts.data());
  if (!command.exit_now) {
    // The option values are checked before anything is drawn: --set values, the period
    // from today's date, the drive folder.
    // The period is fixed here, from one reading of the clock, as the two dates it names.
    vortalux::Settings scratch;
    std::string problem = vortalux::apply_options(scratch, command.options, vortalux::RealClock().today());
    if (problem.empty() && !command.options.period.empty()) {
      command.options.period = scratch.period_start + "-" + scratch.period_end;
    }
    std::string dir = command.options.drive.empty() ? "." : command.options.drive;
    std::optional<std::string> root = vortalux::host_directory(dir);
    if (problem.empty() && !root) problem = "--drive " + dir + ": no such folder";
    if (!problem.empty()) command = vortalux::usage_error(problem);
    else command.options.drive = *root;
  }
  if (command.exit_now) {
    vortalux::write_console_text(stdout, command.out);
    vortalux::write_console_text(stderr, command.err);
    return command.status;
  }

  if (command.options.check) {
    vortalux::RealPlatform platform(command.options.drive, {}, /*draw=*/false, command.options.dos_emulator);
    vortalux::CheckResult r = vortalux::check(platform.platform(), command.options);
    vortalux::write_console_text(stdout, r.out);
    // The lines the run would write, one by one as it would write them.
    for (size_t at = 0; at < r.message.size();) {
      size_t end = std::min(r.message.find('\n', at), r.message.size());
      vortalux::write_console_line(stderr, vortalux::message_line_bytes(r.message.substr(at, end - at)));
      at = end + 1;
    }
    return r.status;
  }
  vortalux::RunResult result;
  {
    // The platform goes before the message, so that the screen is finished first.
    vortalux::RealPlatform platform(command.options.drive,
                                    vortalux::PrinterChoice{.destination = command.options.printer,
                                                            .raw = command.options.printer_raw},
                                    /*draw=*/true, command.options.dos_emulator);
    result = vortalux::run(platform.platform(), command.options);
  }
  // The same bytes as the lines written before a hand-off (Screen::closing_line).
  for (const std::string& w : result.warnings) vortalux::write_console_line(stderr, vortalux::message_line_bytes(w));
  if (!result.message.empty()) vortalux::write_console_line(stderr, vortalux::message_line_bytes(result.message));
  return result.status;
}
