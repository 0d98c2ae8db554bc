// The command line: options for one run, in place of or beside the parameter file's items.
// Without options a run is exactly what the parameter file says.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vortalux {

struct RunOptions {
  std::string drive;        // -C, --drive: the folder that is the drive's root; empty: the working directory
  std::string period;       // --period WHEN, as given; empty: the parameter file's dates
  std::vector<std::pair<std::string, std::string>> sets;  // --set NAME=VALUE, in order
  bool check = false;       // --check: report the settings and what a run would meet
  bool no_handoff = false;  // --no-handoff: end instead of starting the next program
  bool quiet = false;       // --quiet: no warnings (errors are still written)
  std::string dos_emulator; // --dos-emulator CMD: the emulator for a DOS program handed over to
  std::string printer;      // --printer DEST: the print queue; empty: lp's own choice
  bool printer_raw = false; // --printer-raw: the printed copy as the bulletin's bytes
  int page_lines = 66;      // --page-lines N: the printed lines of a page of the copy
  std::string html;         // --html FILE: the bulletin as a web page as well
  std::string json;         // --json FILE: the period's figures as JSON as well
  std::string history;      // --history DIR: each period's JSON kept there, the past ones on the page
};

// What the command line asks for. When `exit_now` is set the program ends at once with
// `status` after writing `out` to standard output and `err` to standard error (help,
// version, a usage error); otherwise it runs with `options`.
struct CommandLine {
  RunOptions options;
  bool exit_now = false;
  int status = 0;
  std::string out;
  std::string err;
};

CommandLine parse_command_line(int argc, const char* const* argv);
// A command line that ends with status 2 and one line on standard error saying what.
CommandLine usage_error(const std::string& what);

}  // namespace vortalux
