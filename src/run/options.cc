#include "run/options.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "report/print_pages.h"
#include "run/control.h"

namespace vortalux {

namespace {

constexpr const char* description =
    "Reads the BBS files below the drive folder (the working directory, or -C DIR), which\n"
    "stands for the root of the DOS drive (\\PLUMO\\QZ.PRM is PLUMO/QZ.PRM; names are matched\n"
    "without regard to case), writes the statistics bulletin into the BBS directory and then\n"
    "ends or starts \\PLUMO\\MENU.EXE or \\PLUMO\\PLUMAX2.CHN as the parameter file says.";

}  // namespace

CommandLine usage_error(const std::string& what) {
  CommandLine c;
  c.exit_now = true;
  c.status = status_usage;
  c.err = "vortalux: " + what + " (usage: vortalux [OPTIONS]; try 'vortalux --help')\n";
  return c;
}

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine result;
  RunOptions& o = result.options;
  CLI::App app(description, "vortalux");
  // Help and version are plain flags, so that they are acted on only when the rest of the
  // command line is sound: "--help --bogus" is a usage error like "--bogus".
  bool help = false, version = false;
  app.set_help_flag();
  app.add_flag("-h,--help", help, "show this text and end");
  app.add_flag("-V,--version", version, "show the version and end");
  app.add_option("-C,--drive", o.drive, "the folder that is the DOS drive's root (default: the working directory)")
      ->option_text("DIR");
  app.add_option("--period", o.period,
                 "the reporting period for this run: last-month, this-month, yesterday, last-week or MM/DD/YY-MM/DD/YY")
      ->option_text("WHEN");
  std::vector<std::string> sets;
  app.add_option("--set", sets, "one setting for this run by its name (see the manual page); may be repeated")
      ->option_text("NAME=VALUE")
      ->take_all()
      ->expected(1)
      ->allow_extra_args(false);
  app.add_flag("--check", o.check, "list the settings and check what a run would meet; writes nothing");
  app.add_flag("--no-handoff", o.no_handoff, "end instead of starting MENU.EXE or PLUMAX2.CHN");
  app.add_option("--dos-emulator", o.dos_emulator,
                 "the DOS emulator (of the DOSBox family) that runs MENU.EXE or PLUMAX2.CHN when it is a DOS program")
      ->option_text("CMD");
  app.add_option("--printer", o.printer, "the print queue for the printed copy (lp -d DEST)")->option_text("DEST");
  app.add_flag("--printer-raw", o.printer_raw, "send the printed copy as the bulletin's code page 437 bytes");
  app.add_option("--page-lines", o.page_lines,
                 "the lines a printed page holds (default 66: 11 inches at 6 lines an inch); not with --printer-raw")
      ->option_text("N")
      ->check(CLI::Range(min_page_lines, max_page_lines));
  app.add_option("--html", o.html, "write the bulletin as a web page to FILE as well")->option_text("FILE");
  app.add_option("--json", o.json, "write the period's figures as JSON to FILE as well")->option_text("FILE");
  app.add_option("--history", o.history,
                 "keep the period's JSON in DIR, named by its period, and show the last 12 periods there on the page")
      ->option_text("DIR");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return usage_error(e.what());
  }
  if (help || version) {
    result.exit_now = true;
    result.out = help ? app.help() : std::string("vortalux ") + VORTALUX_VERSION + "\n";
    return result;
  }
  for (const std::string& s : sets) {
    size_t eq = s.find('=');
    if (eq == std::string::npos || eq == 0) {
      return usage_error("--set wants NAME=VALUE, not '" + s + "'");
    }
    o.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
  }
  return result;
}

}  // namespace vortalux
