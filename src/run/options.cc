#include "run/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host_terms.h"
#include "report/print_pages.h"
#include "run/control.h"

namespace vortalux {

namespace {

std::string description() {
  return std::string(
             "Reads the BBS files below the drive folder (the working directory, or -C DIR), which\n"
             "stands for the root of the DOS drive (\\PLUMO\\QZ.PRM is ") +
         host_terms().drive_example +
         "; names are matched\n"
         "without regard to case), writes the statistics bulletin into the BBS directory and then\n"
         "ends or starts \\PLUMO\\MENU.EXE or \\PLUMO\\PLUMAX2.CHN as the parameter file says.";
}

// What the command line holds that the options do not take, in the program's own words,
// or empty: an unknown option, an option without its value, an argument (the program
// takes none; "--" ends the options, and nothing may follow it). args: argv without
// argv[0]; "--" and what follows are dropped from it.
std::string stray_argument(const CLI::App& app, std::vector<std::string>& args) {
  auto find = [&](const std::string& name) -> const CLI::Option* {
    for (const CLI::Option* o : app.get_options()) {
      if (o->check_name(name)) return o;
    }
    return nullptr;
  };
  auto needs_value = [](const CLI::Option* o) { return o->get_expected_min() > 0; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      if (i + 1 < args.size()) return "an argument where only options belong: '" + args[i + 1] + "'";
      args.resize(i);
      return {};
    }
    if (a.size() < 2 || a[0] != '-') return "an argument where only options belong: '" + a + "'";
    if (a[1] == '-') {
      std::string name = a.substr(0, a.find('='));
      const CLI::Option* o = find(name);
      if (!o) return "unknown option " + name;
      if (a.find('=') != std::string::npos) {
        if (!needs_value(o)) return name + " takes no value";
        continue;
      }
      if (needs_value(o)) {
        if (i + 1 >= args.size()) return name + " needs a value: " + o->get_option_text();
        ++i;
      }
      continue;
    }
    // Short options, several flags in one word, the last of them may take a value.
    for (size_t k = 1; k < a.size(); ++k) {
      std::string name = std::string("-") + a[k];
      const CLI::Option* o = find(name);
      if (!o) return "unknown option " + name;
      if (needs_value(o)) {
        if (k + 1 == a.size()) {
          if (i + 1 >= args.size()) return name + " needs a value: " + o->get_option_text();
          ++i;
        }
        break;
      }
    }
  }
  return {};
}

// The help text with its Usage line first.
std::string help_text(const CLI::App& app) {
  std::string h = app.help();
  const std::string usage = "Usage: vortalux [OPTIONS]\n";
  size_t at = h.find(usage);
  if (at != std::string::npos) h.erase(at, usage.size());
  return usage + "\n" + h;
}

}  // namespace

// Starts from a fresh CommandLine, so options parsed before the error are dropped.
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
  CLI::App app(description(), "vortalux");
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
  app.add_option("--set", sets,
                 std::string("one setting for this run by its name (") + host_terms().settings_help + "); may be repeated")
      ->option_text("NAME=VALUE")
      ->take_all()
      ->expected(1)
      ->allow_extra_args(false);
  app.add_flag("--check", o.check, "list the settings and carry out the run without writing anything: how it would end");
  app.add_flag("--no-handoff", o.no_handoff, "end instead of starting MENU.EXE or PLUMAX2.CHN");
  app.add_flag("-q,--quiet", o.quiet, "write no warnings (errors are always written)");
  app.add_option("--dos-emulator", o.dos_emulator,
                 "the DOS emulator (of the DOSBox family) that runs MENU.EXE or PLUMAX2.CHN when it is a DOS program")
      ->option_text("CMD");
  app.add_option("--printer", o.printer, host_terms().printer_help)->option_text("DEST");
  app.add_flag("--printer-raw", o.printer_raw, "send the printed copy as the bulletin's code page 437 bytes");
  // Taken as text and read below, so that a wrong value is said in the program's words.
  std::string page_lines;
  app.add_option("--page-lines", page_lines,
                 "the lines a printed page holds (default 66: 11 inches at 6 lines an inch); not with --printer-raw")
      ->option_text("N");
  app.add_option("--html", o.html, "write the bulletin as a web page to FILE as well")->option_text("FILE");
  app.add_option("--json", o.json, "write the period's figures as JSON to FILE as well")->option_text("FILE");
  app.add_option("--history", o.history,
                 "keep the period's JSON in DIR, named by its period, and show the last 12 periods there on the page")
      ->option_text("DIR");
  std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (host_terms().slash_help && args.size() == 1 && args[0] == "/?") args[0] = "--help";
  if (std::string stray = stray_argument(app, args); !stray.empty()) return usage_error(stray);
  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    return usage_error(e.what());
  }
  if (help || version) {
    result.exit_now = true;
    result.out = help ? help_text(app) : std::string("vortalux ") + VORTALUX_VERSION + "\n";
    return result;
  }
  if (!page_lines.empty()) {
    int n = 0;
    auto [end, ec] = std::from_chars(page_lines.data(), page_lines.data() + page_lines.size(), n);
    if (ec != std::errc() || end != page_lines.data() + page_lines.size() || n < min_page_lines || n > max_page_lines) {
      return usage_error("--page-lines wants a number of lines from " + std::to_string(min_page_lines) + " to " +
                         std::to_string(max_page_lines) + ", not '" + page_lines + "'");
    }
    o.page_lines = n;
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
