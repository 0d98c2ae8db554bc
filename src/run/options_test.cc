/*
 * Tests how an argument list becomes a CommandLine. The tests build their arguments through
 * parse(), which supplies the program name, and inspect the result it returns. When exit_now is
 * set, the run ends there with status, and out or err holds the text to print; otherwise options
 * holds the values taken. The cases cover the help and version texts, the exact wording of usage
 * errors, the ways a value can be attached to an option, and the defaults of an empty command
 * line.
 */
#include "run/options.h"

#include <gtest/gtest.h>

#include <vector>

#include "run/control.h"

namespace vortalux {
namespace {

// The program name goes in front because argv[0] is not an option. args is taken by value, so the
// insertion leaves the caller's list, such as a row of a case table, as it was.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "vortalux");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLineTest, HelpAndVersionEndAtOnceWithZero) {
  for (auto* flag : {"-h", "--help"}) {
    CommandLine c = parse({flag});
    EXPECT_TRUE(c.exit_now) << flag;
    EXPECT_EQ(c.status, 0) << flag;
    EXPECT_NE(c.out.find("--drive"), std::string::npos) << flag;
    EXPECT_TRUE(c.out.starts_with("Usage: vortalux [OPTIONS]\n")) << c.out;
    EXPECT_EQ(c.err, "") << flag;
  }
  // "--" ends the options; nothing need follow it.
  EXPECT_TRUE(parse({"--version", "--"}).exit_now);
  // A closing "--" with nothing after it is no error, and the option before it still counts.
  EXPECT_EQ(parse({"--check", "--"}).options.check, true);
  for (auto* flag : {"-V", "--version"}) {
    CommandLine c = parse({flag});
    EXPECT_TRUE(c.exit_now) << flag;
    EXPECT_EQ(c.status, 0) << flag;
    EXPECT_EQ(c.out, std::string("vortalux ") + VORTALUX_VERSION + "\n") << flag;
  }
}

TEST(CommandLineTest, UsageErrorsNameWhatWasWrong) {
  struct Case {
    std::vector<const char*> args;
    const char* line;  // what the line says before its pointer to --help
  };
  // "-qz" shows that short options are taken letter by letter: q passes and the message names -z
  // alone. "--bogus=1" is named without its value. For --page-lines, 9 and 10000 lie just outside
  // the two limits, and "66x" must not pass as 66.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-qz"}, "unknown option -z"},
      {{"--check", "--bogus=1"}, "unknown option --bogus"},
      {{"stray"}, "an argument where only options belong: 'stray'"},
      {{"--check", "--", "stray"}, "an argument where only options belong: 'stray'"},
      {{"--", "--check"}, "an argument where only options belong: '--check'"},
      {{"--drive"}, "--drive needs a value: DIR"},
      {{"--check", "-C"}, "-C needs a value: DIR"},
      {{"--check=1"}, "--check takes no value"},
      {{"--set", "show_quotes"}, "--set wants NAME=VALUE, not 'show_quotes'"},
      {{"--set", "=1"}, "--set wants NAME=VALUE, not '=1'"},
      {{"--page-lines", "9"}, "--page-lines wants a number of lines from 10 to 9999, not '9'"},
      {{"--page-lines", "10000"}, "--page-lines wants a number of lines from 10 to 9999, not '10000'"},
      {{"--page-lines", "sixty"}, "--page-lines wants a number of lines from 10 to 9999, not 'sixty'"},
      {{"--page-lines=66x"}, "--page-lines wants a number of lines from 10 to 9999, not '66x'"},
  };
  for (const Case& c : cases) {
    CommandLine r = parse(c.args);
    EXPECT_TRUE(r.exit_now) << c.line;
    EXPECT_EQ(r.status, status_usage) << c.line;
    // The whole text is compared, so the program name in front, the pointer to --help and the line
    // end are fixed along with the message.
    EXPECT_EQ(r.err, "vortalux: " + std::string(c.line) + " (usage: vortalux [OPTIONS]; try 'vortalux --help')\n");
    EXPECT_EQ(r.err.find("not expected"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLineTest, OptionsAreTakenAsGiven) {
  // Values come both as the next argument ("--html", "out.html") and after an equals sign
  // ("--json=-"). "header_line_1=A=B" splits at the first equals sign, so the value is "A=B".
  CommandLine c = parse({"-C", "/srv/bbs", "--period", "last-month", "--set", "show_quotes=0", "--set",
                         "header_line_1=A=B", "--check", "--no-handoff", "--printer", "pdf", "--printer-raw",
                         "--page-lines", "10", "--html", "out.html", "--json=-", "--history", "history",
                         "--dos-emulator", "/opt/my dosbox", "-q", "--"});
  ASSERT_FALSE(c.exit_now) << c.err;
  const RunOptions& o = c.options;
  EXPECT_EQ(o.drive, "/srv/bbs");
  EXPECT_EQ(o.period, "last-month");
  // An ASSERT, because the next lines index the list and would read past its end if an entry were
  // lacking.
  ASSERT_EQ(o.sets.size(), 2u);
  EXPECT_EQ(o.sets[0], (std::pair<std::string, std::string>{"show_quotes", "0"}));
  EXPECT_EQ(o.sets[1], (std::pair<std::string, std::string>{"header_line_1", "A=B"}));
  EXPECT_TRUE(o.check);
  EXPECT_TRUE(o.no_handoff);
  EXPECT_EQ(o.printer, "pdf");
  EXPECT_TRUE(o.printer_raw);
  EXPECT_EQ(o.page_lines, 10);
  EXPECT_EQ(o.html, "out.html");
  EXPECT_EQ(o.json, "-");
  EXPECT_EQ(o.history, "history");
  EXPECT_EQ(o.dos_emulator, "/opt/my dosbox");
  EXPECT_TRUE(o.quiet);
  // Short options together, the last with its value attached.
  CommandLine d = parse({"-qC/srv/bbs"});
  ASSERT_FALSE(d.exit_now) << d.err;
  EXPECT_TRUE(d.options.quiet);
  EXPECT_EQ(d.options.drive, "/srv/bbs");
}

TEST(CommandLineTest, NoOptionsIsAPlainRun) {
  // An empty list still passes the program name, so the parser sees an argument count of 1.
  CommandLine c = parse({});
  EXPECT_FALSE(c.exit_now);
  EXPECT_EQ(c.options.drive, "");
  EXPECT_TRUE(c.options.sets.empty());
  EXPECT_FALSE(c.options.check);
  EXPECT_EQ(c.options.page_lines, 66);
}

}  // namespace
}  // namespace vortalux
