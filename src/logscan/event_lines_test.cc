/*
 * Feeds log lines to the event recogniser and compares what it writes to the event list and which
 * counters it moves. A fixture holds the settings, the scan state and an event list on a fake file
 * system, and turns the written file back into lines. Single lines are tried first, then the
 * helpers for protocol names and message lengths on their own. Sequences of lines follow, because
 * the protocol code, the filter character and the message length carry over from one line to the
 * next.
 */
#include "logscan/event_lines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testing/fake_platform.h"

namespace vortalux {
namespace {

using Lines = std::vector<std::string>;
using Counters = std::map<std::string, int>;

// One fixture is one run of the scan: what a line leaves behind in the scan state is seen by the
// next line handled. Tests that need a fresh start make a new fixture.
struct Events {
  FakePlatform fp;
  Settings settings;
  ScanState scan;

  Events() {
    settings.sysop_name = "SYSOP NAME";
    fp.fs.add_dir("\\PLUMO");
    scan.events.open(fp.fs.create("\\PLUMO\\LOG3.lst"));
  }
  // The caller's name is fixed, so each line that the recogniser writes with a name begins with
  // JOHN SMITH in the expected output.
  void handle(std::string_view line) { handle_event_line(settings, scan, line, "JOHN SMITH"); }
  Lines written() {
    // The list is still open, so the lines are flushed before the file is read back.
    scan.events.flush();
    std::string all = *fp.fs.contents("\\PLUMO\\LOG3.LST");
    Lines out;
    // Each written line ends in CR LF, and the loop relies on that to find its end. Two such pairs
    // in a row give an empty line in the result, which is how an upload without any protocol code
    // shows.
    for (size_t at = 0; at < all.size();) {
      size_t end = all.find("\r\n", at);
      out.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }
  // Every counter that moved, by name.
  Counters moved() const {
    const ScanCounts& st = scan.counts;
    Counters c;
    // The keys carry the plain number of the function. As the handler counts them, 1 is a bulletin
    // read, 2 a carrier drop, 3 a message, 4 a download, 5 an upload and 6 an online program.
    for (size_t k = 1; k < st.functions.size(); ++k) {
      if (st.functions[k]) c["function " + std::to_string(k)] = st.functions[k];
    }
    // A counter at 0 is left out, so an empty map means that nothing was counted. A message of
    // length 0 shows as a message count without a message total.
    auto put = [&](const char* name, Count v) {
      if (v) c[name] = v;
    };
    put("new user", st.new_user_count);
    put("forced off", st.forced_off_count);
    put("time limit", st.time_limit_count);
    put("inactivity", st.inactivity_count);
    put("sysop attempt", st.sysop_attempt_count);
    put("illegal logon", st.illegal_logon_count);
    put("message count", st.message_length_count);
    put("message total", st.message_length_total);
    return c;
  }
};

TEST(EventLines, EachTestWritesAndCounts) {
  // Positions count from 1, so in "      * File [" the word stands at 9 and the bracket at 14. The
  // file name is read from 15 for at most 12 characters and ends early at "]": LONGFILENAME.ZIP is
  // cut to LONGFILENAME, and "[]" gives an empty name.
  struct Case {
    std::string_view line;
    // A bulletin takes two characters from position 19, whatever follows the first digit. "5 "
    // therefore keeps its blank and gives "B5  <", "12" gives "B12 <", and a line that ends at 19
    // gives "B5 <".
    Lines lines;
    // Not each recognised line does both: a normal logoff and a sysop page write a line without
    // counting, while new users, forced logoffs, time limits, inactivity and illegal logons count
    // without writing.
    Counters counters;
    // The name must stand directly before a closing full stop for the attempt to count as the
    // sysop's own. The same line without the full stop counts as an illegal logon.
    std::string_view sysop = "SYSOP NAME";
  } cases[] = {
      {"14:40 Off by DROPPING CARRIER.  Time Logged:  7 with 53 minutes remaining.",
       {"JOHN SMITH *"}, {{"function 2", 1}}},
      {"14:40 Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.", {"@"}, {}},
      {"      * Sysop paged at 14:30", {"/"}, {}},
      {"      * LIVE Program: TRADEWARS", {"!"}, {{"function 6", 1}}},
      {"      * Bulletin #5 read.", {"B5  <"}, {{"function 1", 1}}},
      {"      * Bulletin #12 read.", {"B12 <"}, {{"function 1", 1}}},
      {"      * Bulletin #5", {"B5 <"}, {{"function 1", 1}}},  // ends at position 19
      {"      * Bulletin #x read.", {}, {}},
      {"      * Bulletin #", {}, {}},
      {"      * 12 line message left in \"General\"", {"JOHN SMITH ^"},
       {{"function 3", 1}, {"message count", 1}, {"message total", 12}}},
      {"      *  5 line message left in \"General\"", {"JOHN SMITH ^"},
       {{"function 3", 1}, {"message count", 1}, {"message total", 5}}},
      {"      * 120 line message left in \"Games\"", {"JOHN SMITH ^"},  // "mess" at 18
       {{"function 3", 1}, {"message count", 1}, {"message total", 120}}},
      {"      * 0  line message left in \"Games\"", {"JOHN SMITH ^"},  // " 0" reads as 10
       {{"function 3", 1}, {"message count", 1}, {"message total", 10}}},
      {"      *  3 line message left for Sysop", {}, {}},
      {"      * 1 line message left", {}, {}},  // "mess" at 16
      {"      * File [GAME.ZIP] UPLOADED Xmodem/CRC in 42 seconds", {"JOHN SMITH +", "c"},
       {{"function 5", 1}}},
      {"      * File [GAME.ZIP] downloaded from area [A] using Xmodem",
       {"JOHN SMITH -", "GAME.ZIP >", "X"}, {{"function 4", 1}}},
      {"      * File [README.TXT] downloaded from area [A] using ASCII",
       {"JOHN SMITH -", "README.TXT >", "A"}, {{"function 4", 1}}},
      {"      * File [LONGFILENAME.ZIP] downloaded from area [A] using Imodem",
       {"JOHN SMITH -", "LONGFILENAME >", "I"}, {{"function 4", 1}}},
      {"      * File [] downloaded from area [A] using Ymodem-G",
       {"JOHN SMITH -", " >", "G"}, {{"function 4", 1}}},
      {"      * File", {"JOHN SMITH -", " >", "?"}, {{"function 4", 1}}},  // no file name
      {"      * File [AB", {"JOHN SMITH -", "AB >", "?"}, {{"function 4", 1}}},  // no "]"
      {"      * New user added", {}, {{"new user", 1}}},
      {"14:40 FORCED OFF by the SYSOP.  Time Logged: 22 with 38 minutes remaining.", {},
       {{"forced off", 1}}},
      {"14:40 EXCEEDED their Time.  Time Logged: 60 with 0 minutes remaining.", {},
       {{"time limit", 1}}},
      {"14:40 Auto LogOff for NO ACTIVITY.  Time Logged:  5 with 55 minutes remaining.", {},
       {{"inactivity", 1}}},
      {"=> ILLEGAL LOGON ATTEMPT, Incorrect password given for SYSOP NAME.", {},
       {{"sysop attempt", 1}}},
      {"=> ILLEGAL LOGON ATTEMPT, Incorrect password given for SYSOP NAME", {},
       {{"illegal logon", 1}}},
      {"=> ILLEGAL LOGON ATTEMPT, Incorrect password given for JOHN SMITH.", {},
       {{"illegal logon", 1}}},
      {"=> ILLEGAL LOGON ATTEMPT, Incorrect password given for JOHN SMITH.", {},
       {{"sysop attempt", 1}}, ""},
      {"=> ILLEGAL LOGON ATTEMPT", {}, {{"illegal logon", 1}}, ""},
      {"      * Viewed File Statistics", {}, {}},
      {"=> LOG-IN FAILURE.  Caller Didn't Log-In After 5 Tries or 3 Minutes.", {}, {}},
      {"", {}, {}},
      // The order decides: the first test that matches acts alone.
      {"      * File DROP", {"JOHN SMITH *"}, {{"function 2", 1}}},
      {"      * File ab message left", {"JOHN SMITH ^"},
       {{"function 3", 1}, {"message count", 1}}},
      // A message to the sysop goes on to the transfer test.
      {"      * File ab message to Sysop", {"JOHN SMITH -", "b message to >", "?"},
       {{"function 4", 1}}},
      // Once "File" stands at 9 no later test is tried.
      {"      * File [X]      NO ACTIVITY", {"JOHN SMITH -", "X >", "?"}, {{"function 4", 1}}},
  };
  for (const auto& c : cases) {
    // A new run for each case, since "?" is expected only while no protocol has been decoded. A
    // code left by an earlier case would be written in its place.
    Events e;
    e.settings.sysop_name = c.sysop;
    e.handle(c.line);
    EXPECT_EQ(e.written(), c.lines) << c.line;
    // The whole map is compared, so a line that also moves a second, unexpected counter fails.
    EXPECT_EQ(e.moved(), c.counters) << c.line;
  }
}

TEST(EventLines, ProtocolNames) {
  // Apart from the beginnings "Ex" and "via", the whole text must match, including case and
  // blanks. "Xmodem/CRC " with one blank is a known name, but with two blanks it is not, and
  // neither is "Xmodem ".
  struct Case {
    std::string_view name;
    std::string_view code;  // "-": not recognised, the code stays
  } cases[] = {
      {"Xmodem", "x"},     {"Xmodem/CRC", "c"}, {"Xmodem\\CRC", "c"}, {"Xmodem/CRC ", "c"},
      {"XmodemCRC", "c"},  {"Ymodem", "y"},     {"1K-Xmodem", "y"},   {"ASCII", "a"},
      {"using ASCII", "a"}, {"Imodem", "i"},    {"Ymodem-G", "g"},    {"Ex", "e"},
      {"External-Z", "e"}, {"via DSZ", "e"},    {"viaZ", "e"},
      {"Xmodem/CRC  ", "-"}, {"xmodem", "-"},   {"Xmodem ", "-"},     {"Ymodem-g", "-"},
      {"Zmodem", "-"},     {"ex", "-"},         {"Via", "-"},         {"E", "-"},
      {"", "-"},
  };
  for (const auto& c : cases) {
    LineState at;
    // None of the names decodes to "q", so finding it afterwards proves that the code was left
    // alone and not set again to the same letter.
    at.protocol_code.set() = "q";
    decode_protocol(at, c.name);
    EXPECT_EQ(at.protocol_code.get(), c.code == "-" ? "q" : c.code) << '"' << c.name << '"';
  }
}

TEST(EventLines, TransfersWithEverySpelling) {
  // An upload's name ends at the first " in", a download's runs to the end of the line. With
  // "Xmodem/CRC " the upload line has two blanks before "in"; the second belongs to " in" and the
  // first stays in the name, which is how that spelling is still matched.
  struct Case {
    std::string name;
    std::string up, down;
  } cases[] = {
      {"Xmodem", "x", "X"},     {"Xmodem/CRC", "c", "C"},  {"Xmodem\\CRC", "c", "C"},
      {"Xmodem/CRC ", "c", "C"}, {"XmodemCRC", "c", "C"},  {"Ymodem", "y", "Y"},
      {"1K-Xmodem", "y", "Y"},  {"ASCII", "a", "A"},      {"using ASCII", "a", "A"},
      {"Imodem", "i", "I"},     {"Ymodem-G", "g", "G"},   {"External-Z", "e", "E"},
      {"via DSZ", "e", "E"},
  };
  for (const auto& c : cases) {
    // Two separate runs, because the code is kept between lines: in one run, a download whose name
    // was not decoded could still pass with the code of the upload before it.
    Events up, down;
    up.handle("      * File [A.ZIP] UPLOADED " + c.name + " in 42 seconds");
    // For "using ASCII" the line holds "using" twice. The first one is found, so the second
    // remains part of the name, and the listed spelling matches.
    down.handle("      * File [B.ZIP] downloaded from area [A] using " + c.name);
    EXPECT_EQ(up.written(), (Lines{"JOHN SMITH +", c.up})) << c.name;
    // The code is the same letter as for the upload, raised to upper case. That is how the event
    // list tells the protocol of a download from that of an upload.
    EXPECT_EQ(down.written(), (Lines{"JOHN SMITH -", "B.ZIP >", c.down})) << c.name;
    EXPECT_EQ(up.moved(), (Counters{{"function 5", 1}})) << c.name;
    EXPECT_EQ(down.moved(), (Counters{{"function 4", 1}})) << c.name;
  }
}

// Transfers keep the protocol code and the filter character from one line to the next.
TEST(EventLines, TransferSequences) {
  struct Case {
    const char* what;
    // Each character of the filter stands for itself: "BC" leaves out downloads whose filter
    // character is B or C. In "[B] using" that is the letter inside the brackets, as the closing
    // bracket and a blank lie between it and "using".
    std::string_view filter;
    std::vector<std::string_view> log;
    // An unknown protocol name repeats the stored code. A download stores its code in upper case,
    // so an unknown upload after an Xmodem download writes "X" and not "x". A later name that is
    // recognised replaces it with a lower-case letter again.
    Lines lines;
    // A download that is filtered out writes no line and moves no counter, although its protocol
    // and filter character have been taken over by then.
    Counters counters;
  } cases[] = {
      {"upload name ends before the first \" in\"", "",
       {"      * File [A.ZIP] UPLOADED Xmodem/CRC  in 42 seconds",
        "      * File [A.ZIP] UPLOADED Ymodem in 42 seconds",
        "      * File [A.ZIP] UPLOADED Xmodem/CRC   in 42 seconds"},
       {"JOHN SMITH +", "c", "JOHN SMITH +", "y", "JOHN SMITH +", "y"},
       {{"function 5", 3}}},
      {"upload name without \" in\" is the whole rest", "",
       {"      * File [A.ZIP] UPLOADED Imodem", "      * File [A.ZIP] UPLOADED Xmodem for 5 s"},
       {"JOHN SMITH +", "i", "JOHN SMITH +", "i"},
       {{"function 5", 2}}},
      {"download names with trailing blanks", "",
       {"      * File [A.ZIP] downloaded from area [A] using Xmodem/CRC ",
        "      * File [B.ZIP] downloaded from area [A] using 1K-Xmodem",
        "      * File [C.ZIP] downloaded from area [A] using Xmodem/CRC  "},
       {"JOHN SMITH -", "A.ZIP >", "C", "JOHN SMITH -", "B.ZIP >", "Y", "JOHN SMITH -",
        "C.ZIP >", "Y"},
       {{"function 4", 3}}},
      {"only the external entries test the beginning", "",
       {"      * File [A.ZIP] downloaded from area [A] using Xmodem in 5 s",
        "      * File [B.ZIP] downloaded from area [A] using External in 5 s"},
       {"JOHN SMITH -", "A.ZIP >", "?", "JOHN SMITH -", "B.ZIP >", "E"},
       {{"function 4", 2}}},
      {"no code yet: an empty upload code line", "",
       {"      * File [A.ZIP] UPLOADED Zmodem in 42 seconds"},
       {"JOHN SMITH +", ""},
       {{"function 5", 1}}},
      {"unknown upload after a download keeps the download's code", "",
       {"      * File [A.ZIP] downloaded from area [A] using Xmodem",
        "      * File [B.ZIP] UPLOADED Zmodem in 42 seconds"},
       {"JOHN SMITH -", "A.ZIP >", "X", "JOHN SMITH +", "X"},
       {{"function 4", 1}, {"function 5", 1}}},
      {"unknown download after an upload: its code in upper case", "",
       {"      * File [A.ZIP] UPLOADED Ymodem in 42 seconds",
        "      * File [B.ZIP] downloaded from area [A] using Zmodem"},
       {"JOHN SMITH +", "y", "JOHN SMITH -", "B.ZIP >", "Y"},
       {{"function 4", 1}, {"function 5", 1}}},
      {"unknown download after a download keeps the upper-case code", "",
       {"      * File [A.ZIP] downloaded from area [A] using ASCII",
        "      * File [B.ZIP] downloaded from area [A] using Zmodem",
        "      * File [C.ZIP] downloaded"},
       {"JOHN SMITH -", "A.ZIP >", "A", "JOHN SMITH -", "B.ZIP >", "A", "JOHN SMITH -",
        "C.ZIP >", "A"},
       {{"function 4", 3}}},
      {"filter: the character three before \"using\"", "BC",
       {"      * File [A.ZIP] downloaded from area [A] using Xmodem",
        "      * File [B.ZIP] downloaded from area [B] using Xmodem",
        "      * File [C.ZIP] downloaded",  // no "using": the filter character stays B
        "      * File [D.ZIP] downloaded from area [D] using Ymodem"},
       {"JOHN SMITH -", "A.ZIP >", "X", "JOHN SMITH -", "D.ZIP >", "Y"},
       {{"function 4", 2}}},
      {"filter: no \"using\" read yet", "A",
       {"      * File [A.ZIP] downloaded"},
       {},
       {}},
      {"empty filter: every download", "",
       {"      * File [A.ZIP] downloaded", "      * File [B.ZIP] downloaded from area [A] using Xmodem"},
       {"JOHN SMITH -", "A.ZIP >", "?", "JOHN SMITH -", "B.ZIP >", "X"},
       {{"function 4", 2}}},
      {"a filtered download still reads its protocol", "B",
       {"      * File [A.ZIP] downloaded from area [B] using Ymodem",
        "      * File [B.ZIP] UPLOADED Zmodem in 4 s"},
       {"JOHN SMITH +", "y"},
       {{"function 5", 1}}},
  };
  for (const auto& c : cases) {
    Events e;
    e.settings.download_filter = c.filter;
    // The lines of a case run through the same state in their order, so changing the order of a
    // log can change the codes expected for it.
    for (std::string_view line : c.log) e.handle(line);
    EXPECT_EQ(e.written(), c.lines) << c.what;
    EXPECT_EQ(e.moved(), c.counters) << c.what;
  }
}

TEST(EventLines, MessageLengths) {
  // The number is read from three characters ending one before "line", so in "2.5line" the 5 is
  // skipped and " 2." gives 2. When those characters begin with a blank and a 0, they are changed
  // to "1" and "0" first: " 05" becomes "105", while "  0" stays 0.
  struct Case {
    std::string_view line;
    Count length;
  } cases[] = {
      {"      * 12 line message left in \"General\"", 12},
      {"      *  5 line message left in \"General\"", 5},
      {"      * 120 line message left in \"Games\"", 120},
      {"      * 0  line message", 10},
      {"      *  0 line message", 0},
      {"      * 05 line message", 105},
      {"      * ab line message", 0},
      {"      * 2.5line message", 2},
      // Left alone: the last length read stays.
      {"      * 12 page message left", 7},
      {"line 12 message", 7},
      {"abcline", 7},
      {"abcdline", 0},  // "line" at 5: reads "a", "b", "c"
  };
  for (const auto& c : cases) {
    LineState at;
    // A length that no line here contains, so 7 in the result means that the function returned
    // without setting anything, as opposed to reading a 0.
    at.message_length.set() = 7;
    read_message_length(at, c.line);
    EXPECT_EQ(at.message_length.get(), c.length) << c.line;
  }
}

TEST(EventLines, MessageWithoutLengthAddsTheLastOne) {
  Events e;
  e.handle("      * 12 line message left in \"General\"");
  // "page" is as long as "line", so "mess" still stands at 17 and the line counts as a message,
  // but no length can be read from it.
  e.handle("      * 12 page message left in \"General\"");
  // The 12 of the first message is added a second time, which makes 24 for two messages.
  EXPECT_EQ(e.moved(), (Counters{{"function 3", 2}, {"message count", 2}, {"message total", 24}}));
}

// A stretch scanned ahead starts with the last protocol code, filter character and
// message length unknown: a line that reads one before setting it marks the stretch as
// depending on the lines before it; one that sets it first does not.
TEST(EventLines, UnknownCarriedValuesRecordTheirUse) {
  struct Case {
    const char* what;
    std::string_view filter;
    std::vector<std::string_view> log;
    // What counts is whether a value is read before it is set. A download without "using" needs
    // the old protocol code when there is no filter; with a filter it needs the old filter
    // character as well, before it is known whether the download is kept.
    bool used;
  } cases[] = {
      {"an upload of a known protocol", "", {"      * File [A.ZIP] UPLOADED Ymodem in 4 s"}, false},
      {"an upload of an unknown protocol", "", {"      * File [A.ZIP] UPLOADED Zmodem in 4 s"}, true},
      {"a download naming its protocol, no filter", "",
       {"      * File [A.ZIP] downloaded from area [A] using Xmodem"}, false},
      {"a download without \"using\"", "", {"      * File [A.ZIP] downloaded"}, true},
      {"a filter and a download without \"using\"", "B", {"      * File [A.ZIP] downloaded"}, true},
      {"a filter and a download naming its area", "B",
       {"      * File [A.ZIP] downloaded from area [B] using Xmodem"}, false},
      {"a message with its length", "", {"      * 12 line message left in \"General\""}, false},
      {"a message without a length", "", {"      * 12 page message left in \"General\""}, true},
      {"a length read first, then a message without one", "",
       {"      * 12 line message left in \"General\"", "      * 12 page message left in \"General\""}, false},
      {"lines that read none of them", "", {"      * LIVE Program: TRADEWARS", "      * New user added"}, false},
  };
  for (const auto& c : cases) {
    Events e;
    // Replaces the ordinary start, in which the carried values are known to be empty. The log
    // lines are then handled in the same way.
    e.scan.at = LineState::unknown_start();
    e.settings.download_filter = c.filter;
    for (std::string_view line : c.log) e.handle(line);
    // The mark is read after the whole log. Once a line has set a value, later reads of it no
    // longer mark the stretch, as the message with a length followed by one without shows.
    EXPECT_EQ(e.scan.at.used_unknown(), c.used) << c.what;
  }
}

}  // namespace
}  // namespace vortalux
