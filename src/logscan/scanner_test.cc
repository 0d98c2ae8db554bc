/*
 * Drives the log scanner over small made-up logs on a fake drive and checks the event list, the
 * counts in the store, the status messages and the progress row. A test builds a Scan, adjusts its
 * settings and calls scan() or scan_raw(), which stores the log, prepares the tables, loads the
 * exclusion list, scans and reads the list back as lines. Totals are added to the store, so a case
 * that expects exact counts needs a Scan of its own. The last two tests build random logs and
 * expect a scan in stretches on other threads to give just what the plain line-by-line scan gives.
 */
#include "logscan/scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "logscan/calendar.h"
#include "platform/failure.h"
#include "logscan/test_scan_context.h"

namespace vortalux {
namespace {

using Lines = std::vector<std::string>;

// A log-on line; without a week-day, the older form. The speed stands right-aligned in
// four characters.
std::string logon(std::string_view time, std::string_view name, std::string_view baud,
                  std::string_view weekday, std::string_view date) {
  // With a week-day the text from "baud" to the end is 21 characters ("baud on Tue, 10/06/87"),
  // without one it is 16 ("baud on 10/06/87"). These are the two places where the scanner looks
  // for "baud" first, so a change to the spacing here moves the tests off those paths.
  std::string s = std::string(time) + "  " + std::string(name) + " at " + std::string(baud) +
                  " baud on ";
  if (!weekday.empty()) s += std::string(weekday) + ", ";
  return s + std::string(date);
}

// The last line gets its CR LF too, so a log built here does not end in the middle of a line.
std::string join(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// A last piece without CR LF is kept as a line, while an empty text gives no lines at all. In that
// last case end is the size of the text, so end + 2 lies past it and the loop stops.
Lines split(const std::string& all) {
  Lines out;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find("\r\n", at);
    if (end == std::string::npos) end = all.size();
    out.push_back(all.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

const std::string separator(40, '-');
const std::string live = "      * LIVE Program: TRADEWARS";
// The length 12 matters: EndToEnd expects it as message_length_total, and it differs from the
// other lengths in sample_log (5 and 3), so a count taken from the wrong message shows.
const std::string message = "      * 12 line message left in \"General\"";

// One scan over a log on a fake drive, from the calendar tables to the end of the scan.
struct Scan : TestScanContext {
  ScanResult found;
  bool quiet = false;  // the period held no call

  // The defaults are a period of October 1987 and both folders in place. FileErrors relies on \BBS
  // being there: a missing log then gives code 53, and a missing folder gives 76.
  Scan() {
    settings.bbs_path = "\\BBS";
    settings.period_start = "10/01/87";
    settings.period_end = "10/31/87";
    settings.sysop_name = "SYSOP NAME";
    fp.fs.add_dir("\\PLUMO");
    fp.fs.add_dir("\\BBS");
  }
  void period(std::string_view start, std::string_view end) {
    settings.period_start = start;
    settings.period_end = end;
  }
  // The count is passed apart from the names, so that a test can ask for more or fewer names than
  // the file has lines.
  void exclude(const Lines& names, int16_t count) {
    fp.fs.add_file("\\PLUMO\\DELOG3.LST", join(names));
    settings.excluded_user_count = count;
  }
  // The order matters: the tables must be there before the scan adds its totals to them, and the
  // exclusion list must be loaded before the first caller is looked up. A list that was not
  // written comes back as the one line "<no list>", which cannot be mistaken for an empty list.
  Lines scan_raw(const std::string& log) {
    fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log);
    create_calendar_tables(store);
    load_exclusion_list(ctx);
    found = scan_activity_log(ctx);
    quiet = found.no_calls();
    return split(fp.fs.contents("\\PLUMO\\LOG3.LST").value_or("<no list>"));
  }
  Lines scan(const Lines& log) { return scan_raw(join(log)); }
  const StatsStore& st() const { return store; }
};

// An entry for a call is the name, a blank and one character for the speed: 2400 gives 4, 1200
// gives 2, 300 gives 3 and 9600 gives 6. Hours are counted one entry up, so 14:22 goes to entry 15
// and 00:01 to entry 1. Week-days run from Sun in entry 1 to Sat in entry 7. The call at " 9:05"
// is counted as a call but in no hour.
TEST(Scanner, LogOnLineClasses) {
  struct Case {
    const char* what;
    Lines log;
    Lines list;
    Count calls;
    int hour_entry;     // the entry of calls_by_hour counted, 0 for none
    int weekday_entry;  // the entry of calls_by_weekday counted, 0 for none
  } cases[] = {
      {"class 2, tail of 21", {logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87")},
       {"JOHN SMITH 4"}, 1, 15, 3},
      {"class 1, tail of 16", {logon("09:05", "JOHN SMITH", "1200", "", "10/06/87")},
       {"JOHN SMITH 2"}, 1, 10, 0},
      {"300 baud", {logon("00:01", "A B", " 300", "Sat", "10/03/87")}, {"A B 3"}, 1, 1, 7},
      {"9600 baud", {logon("23:59", "C D", "9600", "Sun", "10/04/87")}, {"C D 6"}, 1, 24, 1},
      {"tail of 17: the date and the caller, no call",
       {logon("14:22", "JOHN SMITH", "2400", " ", "10/06/87"), message},
       {"JOHN SMITH ^"}, 0, 0, 0},
      {"hour without two digits", {" 9:05  JOHN SMITH at 2400 baud on Tue, 10/06/87"},
       {"JOHN SMITH 4"}, 1, 0, 3},
  };
  for (const auto& c : cases) {
    Scan s;
    EXPECT_EQ(s.scan(c.log), c.list) << c.what;
    EXPECT_EQ(s.st().busiest_day_calls, c.calls) << c.what;
    EXPECT_EQ(s.quiet, c.calls == 0) << c.what;
    // All 24 entries are looked at, not just the expected one, so that a call counted in a second
    // or a neighbouring hour fails too.
    for (int e = 1; e <= 24; ++e) {
      EXPECT_EQ(s.st().calls_by_hour[e], e == c.hour_entry ? 1 : 0) << c.what << " hour " << e;
    }
    for (int e = 1; e <= 7; ++e) {
      EXPECT_EQ(s.st().calls_by_weekday[e], e == c.weekday_entry ? 1 : 0) << c.what << " day " << e;
    }
    // The flag follows the week-day field: a log whose call has no such field must leave it 0,
    // even though the call itself was counted.
    EXPECT_EQ(s.st().weekday_seen, c.weekday_entry != 0 ? 1 : 0) << c.what;
  }
}

// The name field is 20 characters from character 7 of the line, so it starts with the second blank
// after the time. The name ends one character before the first one above "Z", normally dropping
// the blank before "at". In " AZ@Z[B" the "[" stands at offset 5: the prefix is " AZ@Z", and
// without its last character and the leading blank it gives "AZ@". A field of " AB/87" has nothing
// above "Z" and gives "AB/8" the same way.
TEST(Scanner, CallerNames) {
  struct Case {
    const char* what;
    Lines log;
    Lines list;
  } cases[] = {
      {"a name followed by a lower-case word",
       {logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87")}, {"JOHN SMITH 4"}},
      {"no character above Z in the name field: its first 19, less one blank each side",
       {"14:22  JOHN SMITH         AT 2400 baud on Tue, 10/06/87"}, {"JOHN SMITH        4"}},
      {"a high byte ends the prefix early: the whole field, less one blank each side",
       {"14:22  J\x99RG SMITH at 2400 baud on Tue, 10/06/87"}, {"J\x99RG SMITH at 2400 4"}},
      // The prefix is looked for eight characters at a time: its end in each group.
      {"\"[\" is the first character above Z", {"14:22  AZ@Z[B at 2400 baud on Tue, 10/06/87"},
       {"AZ@ 4"}},
      {"the prefix ends in the second group of eight",
       {"14:22  ABCDEFGH[IJ at 2400 baud on Tue, 10/06/87"}, {"ABCDEFG 4"}},
      {"the prefix ends in the last four of the field",
       {"14:22  ABCDEFGHIJKLMNOPq at 2400 baud on Tue, 10/06/87"}, {"ABCDEFGHIJKLMNO 4"}},
      {"a name field shorter than eight",
       {logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87"), "14:30  AB/87", message},
       {"JOHN SMITH 4", "AB/8 ^"}},
      {"a local log-on changes the caller but not the date or the calls",
       {logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87"),
        "14:30  SYSOP NAME on locally, Tue, 10/06/87", message},
       {"JOHN SMITH 4", "SYSOP NAME ^"}},
      {"character 8 blank: the caller stays",
       {logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87"),
        "14:30   ON AGAIN at 2400 baud on Tue, 10/06/87", message},
       {"JOHN SMITH 4", "JOHN SMITH 4", "JOHN SMITH ^"}},
      {"a prefix of two characters: the whole field, untrimmed, not looked up",
       {logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87"),
        "14:30  Ab at 2400 baud on Tue, 10/06/87"},
       {"JOHN SMITH 4", " Ab at 2400 baud on  4"}},
      {"character 6 not blank: the date line is skipped",
       {logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87"),
        "14:30:00 MARY JONES at 2400 baud on Tue, 10/06/87", message},
       {"JOHN SMITH 4", "JOHN SMITH ^"}},
  };
  for (const auto& c : cases) {
    Scan s;
    EXPECT_EQ(s.scan(c.log), c.list) << c.what;
  }
}

// The three entries show that a look-up needs the exact text: "JOHN SMITH " and "Mary Jones" are
// in the list, yet both callers are written. An excluded caller's event and sign-off lines are
// skipped along with the call, up to the next log-on.
TEST(Scanner, ExcludedCallers) {
  Scan s;
  s.exclude({"BAD GUY", "JOHN SMITH ", "Mary Jones"}, 3);
  Lines list = s.scan({
      logon("10:00", "BAD GUY", "2400", "Tue", "10/06/87"),
      message,
      "10:20 Signed off NORMALLY.  Time Logged: 20 with 40 minutes remaining.",
      separator,
      logon("11:00", "JOHN SMITH", "1200", "Wed", "10/07/87"),
      "11:10 Signed off NORMALLY.  Time Logged: 10 with 50 minutes remaining.",
      logon("12:00", "MARY JONES", "2400", "Wed", "10/07/87"),
      logon("13:00", "BAD GUY", "2400", "Thu", "10/08/87"),
      live,
  });
  // Neither a trailing blank nor other case matches the extracted name.
  EXPECT_EQ(list, (Lines{"JOHN SMITH 2", "@", "MARY JONES 4"}));
  const StatsStore& st = s.st();
  // The excluded caller's days count, with no calls and no minutes.
  EXPECT_EQ(st.day_count, 3);
  // One more than the three days: the two week-day totals take in the last log-on line read once
  // more at the end. Here that is the excluded caller's Thursday.
  EXPECT_EQ(st.weekday_day_count, 4);
  // Only the 10 minutes of JOHN SMITH; the 20 of the excluded caller's sign-off are left out.
  EXPECT_EQ(st.total_minutes, 10);
  EXPECT_EQ(st.busiest_day, "10/07/87");
  EXPECT_EQ(st.busiest_day_calls, 2);
  EXPECT_EQ(st.function_counts[fn::messages], 0);
  EXPECT_EQ(st.function_counts[fn::online_programs], 0);
  // Entry 11 stands for 10:00 to 10:59, the hour of the excluded caller's first call.
  EXPECT_EQ(st.calls_by_hour[11], 0);
  EXPECT_EQ(st.calls_by_weekday[3], 0);
  EXPECT_FALSE(st.excluded_users.exists());  // released at the end of the scan
}

// Dates are tested before names are looked up. The excluded log-on of 10/01/87 opens the period
// though nothing of it is written, and the one of 11/01/87 ends the scan, so the call after it is
// not reached.
TEST(Scanner, ExcludedCallerStartsAndEndsThePeriod) {
  Scan s;
  s.exclude({"BAD GUY"}, 1);
  Lines list = s.scan({
      logon("10:00", "JOHN SMITH", "2400", "Wed", "09/30/87"),
      logon("10:00", "BAD GUY", "2400", "Thu", "10/01/87"),
      live,
      logon("11:00", "JOHN SMITH", "2400", "Thu", "10/01/87"),
      logon("12:00", "BAD GUY", "2400", "Sun", "11/01/87"),
      logon("13:00", "JOHN SMITH", "2400", "Sun", "11/01/87"),
  });
  EXPECT_EQ(list, (Lines{"JOHN SMITH 4"}));
  EXPECT_EQ(s.st().day_count, 1);
  EXPECT_EQ(s.st().weekday_day_count, 1);
  EXPECT_EQ(s.st().weekend_day_count, 1);  // the Sunday that ended the scan
}

TEST(Scanner, ExclusionListLoading) {
  struct Case {
    const char* what;
    bool file;
    Lines names;
    int16_t count;
    // Entries are numbered from 1, so upper() is the count asked for even when the file holds
    // fewer names. A table that was never created reports -1.
    long long upper;  // of excluded_users after loading, -1 when not created
    Lines entries;
  } cases[] = {
      {"count 0: the file is not read", true, {"BAD GUY"}, 0, -1, {}},
      {"the file missing: nobody is excluded", false, {}, 2, -1, {}},
      {"more lines than the count: the first ones", true, {"A", "B", "C"}, 2, 2, {"A", "B"}},
      {"fewer lines: the rest stay empty", true, {"A"}, 3, 3, {"A", "", ""}},
      {"lines are taken whole", true, {" A B ", ""}, 2, 2, {" A B ", ""}},
  };
  for (const auto& c : cases) {
    Scan s;
    if (c.file) s.exclude(c.names, c.count);
    // Set again because a case without a file does not go through exclude() and would otherwise
    // ask for no names, in which case the file is not even opened.
    s.settings.excluded_user_count = c.count;
    load_exclusion_list(s.ctx);
    const Table<std::string>& t = s.st().excluded_users;
    EXPECT_EQ(t.upper(), c.upper) << c.what;
    for (size_t k = 0; k < c.entries.size(); ++k) EXPECT_EQ(t[k + 1], c.entries[k]) << c.what;
  }
}

// Code 53 leaves nobody excluded wherever it strikes while the list is loaded, even after
// names were taken; any other code goes on to the run.
TEST(Scanner, ExclusionListFailures) {
  struct Case {
    FsOp op;
    int code;
    int thrown;  // 0: none, and no table is left
  } cases[] = {
      {FsOp::open_read, 75, 75},
      {FsOp::read, 75, 75},
      {FsOp::read, 57, 57},
      {FsOp::read, 53, 0},
  };
  for (const auto& c : cases) {
    Scan s;
    // Asking for three names from a file of two makes the reader go back to the drive after both
    // names were taken. The failure then strikes with the table already created and partly filled.
    s.exclude({"A", "B"}, 3);
    int reads = 0;
    // The first read hands over both names; the one after it, looking for a third, fails.
    s.fp.fs.fault = [&](FsOp op, std::string_view) {
      if (op != c.op) return 0;
      // The counter goes up only for reads, so a fault on open_read strikes at once, while a fault
      // on read lets the first one through.
      return op == FsOp::read && reads++ == 0 ? 0 : c.code;
    };
    int thrown = 0;
    try {
      load_exclusion_list(s.ctx);
    } catch (const Failure& f) {
      thrown = f.code;
    }
    EXPECT_EQ(thrown, c.thrown) << static_cast<int>(c.op) << " " << c.code;
    if (c.thrown == 0) {
      // The table was made before the failing read, so it is gone only if the handler releases it.
      // Were it kept, its third entry would be empty and would exclude a caller without a name.
      EXPECT_FALSE(s.st().excluded_users.exists()) << c.code;
    }
  }
}

// A first log-on line with a blank at 8 reads no name: the caller is the empty name,
// which an entry that the file left empty excludes.
TEST(Scanner, EmptyEntriesExcludeAnEmptyName) {
  // Character 8 is blank, so no name is taken and the caller stays the empty text. With one entry,
  // "A", the call is written as " 4" and its program as "!". With a count of 2 the second entry is
  // empty and matches, and both lines are skipped.
  const Lines log = {"14:22   X at 2400 baud on Tue, 10/06/87", live,
                     logon("14:30", "JOHN SMITH", "2400", "Tue", "10/06/87")};
  struct Case {
    Lines names;
    int16_t count;
    Lines list;
  } cases[] = {
      {{"A"}, 1, {" 4", "!", "JOHN SMITH 4"}},
      {{"A"}, 2, {"JOHN SMITH 4"}},
  };
  for (const auto& c : cases) {
    Scan s;
    s.exclude(c.names, c.count);
    EXPECT_EQ(s.scan(log), c.list) << c.count;
  }
}

// Each date becomes one call and one LIVE line, so an accepted date adds two entries to the list.
// When the log runs out, period_end becomes the date of the last call: with a period up to
// 10/31/87 and a last call on 10/20/87, it is 10/20/87. When a later log-on ends the scan,
// period_end stays as it was set.
TEST(Scanner, ReportingPeriod) {
  struct Case {
    const char* what;
    std::string_view start, end;
    std::vector<std::string_view> dates;  // one caller per date, named after its position
    Lines callers;                        // the dates whose call was written
    std::string_view period_end;          // after the scan
  } cases[] = {
      {"within one year", "10/01/87", "10/31/87",
       {"09/30/87", "10/01/87", "10/31/87", "11/01/87", "11/02/87"},
       {"10/01/87", "10/31/87"}, "10/31/87"},
      {"a date before the period repeated, then the same day a year later", "10/01/87",
       "10/31/87", {"10/05/86", "10/05/86", "10/05/87", "10/06/87"},
       {"10/05/87", "10/06/87"}, "10/06/87"},
      {"the log runs out before period_end", "10/01/87", "10/31/87",
       {"10/05/87", "10/20/87"}, {"10/05/87", "10/20/87"}, "10/20/87"},
      {"the log runs out in an earlier month", "09/01/87", "10/15/87",
       {"09/10/87", "09/20/87"}, {"09/10/87", "09/20/87"}, "09/20/87"},
      {"the log runs out on period_end", "10/01/87", "10/31/87",
       {"10/05/87", "10/31/87"}, {"10/05/87", "10/31/87"}, "10/31/87"},
      {"earlier dates after the start are not compared again", "10/01/87", "10/31/87",
       {"10/05/87", "09/15/87", "10/06/87", "11/01/87"},
       {"10/05/87", "09/15/87", "10/06/87"}, "10/31/87"},
      {"across New Year", "12/15/87", "01/15/88",
       {"12/14/87", "12/15/87", "12/31/87", "01/05/88", "01/15/88", "01/16/88", "01/20/88"},
       {"12/15/87", "12/31/87", "01/05/88", "01/15/88"}, "01/15/88"},
      {"1999 to 2000", "12/20/99", "01/10/00",
       {"12/19/99", "12/20/99", "01/01/00", "01/10/00", "01/11/00"},
       {"12/20/99", "01/01/00", "01/10/00"}, "01/10/00"},
      {"2025 to 2026", "12/01/25", "12/31/25",
       {"11/30/25", "12/01/25", "12/31/25", "01/01/26", "01/02/26"},
       {"12/01/25", "12/31/25"}, "12/31/25"},
      {"a month at the end of a long log", "10/01/88", "10/31/88",
       {"10/01/87", "11/02/87", "12/31/87", "10/01/88", "10/15/88"},
       {"10/01/88", "10/15/88"}, "10/15/88"},
      {"a log running out in the new year", "12/01/25", "01/31/26",
       {"12/05/25", "01/03/26"}, {"12/05/25", "01/03/26"}, "01/03/26"},
      {"an empty period_start starts at the first line", "", "10/31/87",
       {"09/30/87", "10/05/87", "11/01/87"}, {"09/30/87", "10/05/87"}, "10/31/87"},
      {"an empty period_end ends at the first log-on line", "10/01/87", "",
       {"10/05/87", "10/06/87"}, {}, ""},
  };
  for (const auto& c : cases) {
    Scan s;
    s.period(c.start, c.end);
    Lines log;
    for (std::string_view d : c.dates) {
      // The date is part of the caller's name, so the list itself tells which dates were let
      // through.
      log.push_back(logon("12:00", "CALLER " + std::string(d), "2400", "", d));
      log.push_back(live);
    }
    Lines expected;
    for (const auto& d : c.callers) {
      expected.push_back("CALLER " + d + " 4");
      expected.push_back("!");
    }
    if (c.callers.empty()) expected.clear();
    EXPECT_EQ(s.scan(log), expected) << c.what;
    EXPECT_EQ(s.quiet, c.callers.empty()) << c.what;
    EXPECT_EQ(s.found.period_end, c.period_end) << c.what;
    // The accepted dates of a case all differ, so the number of days equals the number of callers.
    // Dates passed over before the period and the one that ends it add no day.
    EXPECT_EQ(s.st().day_count, static_cast<Count>(c.callers.size())) << c.what;
  }
}

// Tuesday to Thursday: the day counts of a period that runs out and of one that a
// Friday log-on line ends.
TEST(Scanner, WeekdayDayCounts) {
  struct Case {
    const char* what;
    std::string_view start, end;
    Lines log;
    Count days, weekdays, weekends;
  } cases[] = {
      {"the log runs out", "10/06/87", "10/08/87",
       {logon("10:00", "A", "2400", "Tue", "10/06/87"), logon("10:00", "B", "2400", "Wed", "10/07/87"),
        logon("10:00", "C", "2400", "Thu", "10/08/87")},
       3, 4, 0},
      {"a Friday ends the scan", "10/06/87", "10/08/87",
       {logon("10:00", "A", "2400", "Tue", "10/06/87"), logon("10:00", "B", "2400", "Wed", "10/07/87"),
        logon("10:00", "C", "2400", "Thu", "10/08/87"), logon("10:00", "D", "2400", "Fri", "10/09/87")},
       3, 4, 0},
      {"Saturday to Monday", "10/03/87", "10/05/87",
       {logon("10:00", "A", "2400", "Sat", "10/03/87"), logon("10:00", "B", "2400", "Sun", "10/04/87"),
        logon("10:00", "C", "2400", "Mon", "10/05/87")},
       3, 2, 2},
      {"no week-day fields", "10/03/87", "10/05/87",
       {logon("10:00", "A", "2400", "", "10/03/87"), logon("10:00", "B", "2400", "", "10/04/87")},
       2, 0, 0},
  };
  for (const auto& c : cases) {
    Scan s;
    s.period(c.start, c.end);
    s.scan(c.log);
    EXPECT_EQ(s.st().day_count, c.days) << c.what;
    EXPECT_EQ(s.st().weekday_day_count, c.weekdays) << c.what;
    EXPECT_EQ(s.st().weekend_day_count, c.weekends) << c.what;
  }
}

// Four calls, of which the first (09/28/87) and the last (11/01/87) lie outside the default period
// and must leave nothing in the list. The two inside hold bulletins, messages, transfers, a page,
// a new user and a failed log-on. One is by day and one by night, with different minutes, so that
// sums and splits can be told apart. ProgressDisplay and FileErrors use this log as well.
const Lines sample_log = {
    "-- This callers log was created on 09/28/87",
    separator,
    ">> Incoming Call at 10:00",
    logon("10:00", "OLD CALLER", "2400", "Mon", "09/28/87"),
    "      * 5 line message left in \"General\"",
    "10:20 Signed off NORMALLY.  Time Logged: 20 with 40 minutes remaining.",
    separator,
    logon("14:22", "JOHN SMITH", "2400", "Thu", "10/01/87"),
    "      * Bulletin #5 read.",
    "      * Bulletin #12 read.",
    message,
    "      *  3 line message left for Sysop",
    "      * File [GAME.ZIP] UPLOADED Xmodem/CRC in 42 seconds",
    "      * File [GAME.ZIP] downloaded from area [A] using Xmodem",
    live,
    "      * Sysop paged at 14:30",
    "14:40 Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.",
    separator,
    logon("20:05", "MARY JONES", "1200", "Fri", "10/02/87"),
    "      * New user added",
    "      * File [README.TXT] downloaded from area [A] using ASCII",
    "20:30 Off by DROPPING CARRIER.  Time Logged:  7 with 53 minutes remaining.",
    "=> ILLEGAL LOGON ATTEMPT, Incorrect password given for SYSOP NAME.",
    separator,
    logon("08:00", "JOHN SMITH", "9600", "Sun", "11/01/87"),
    message,
    "08:10 Signed off NORMALLY.  Time Logged: 10 with 50 minutes remaining.",
};

TEST(Scanner, EndToEnd) {
  Scan s;
  Lines list = s.scan(sample_log);
  EXPECT_FALSE(s.quiet);
  // The new user and the illegal log-on are only counted and leave no entry here. A transfer gives
  // several entries: the caller with "-" for a download, the file name with ">", and the protocol
  // character on its own line.
  EXPECT_EQ(list, (Lines{"JOHN SMITH 4", "B5  <", "B12 <", "JOHN SMITH ^", "JOHN SMITH +", "c",
                         "JOHN SMITH -", "GAME.ZIP >", "X", "!", "/", "@", "MARY JONES 2",
                         "MARY JONES -", "README.TXT >", "A", "MARY JONES *"}));
  const StatsStore& st = s.st();
  EXPECT_EQ(st.day_count, 2);
  EXPECT_EQ(st.busiest_day, "10/01/87");
  EXPECT_EQ(st.busiest_day_calls, 1);
  EXPECT_EQ(st.peak_day, "10/01/87");
  EXPECT_EQ(st.peak_day_minutes, 18);
  EXPECT_EQ(st.weekday_day_count, 2);
  EXPECT_EQ(st.weekend_day_count, 1);  // the Sunday that ended the scan
  // 18 minutes of the call at 14:22 and 7 of the call at 20:05; the 20 and 10 of the calls outside
  // the period are not in it.
  EXPECT_EQ(st.total_minutes, 25);
  EXPECT_EQ(st.daytime_minutes, 18);
  EXPECT_EQ(st.nighttime_minutes, 7);
  EXPECT_EQ(st.weekday_minutes, 25);
  EXPECT_EQ(st.weekend_minutes, 0);
  // The first 0 is a filler, so that functions[k] lines up with a table that starts at entry 1.
  const Count functions[] = {0, 2, 1, 1, 2, 1, 1};
  for (int k = 1; k <= fn::last_scan_counted; ++k) EXPECT_EQ(st.function_counts[k], functions[k]) << k;
  // The scan must leave these entries alone: they are in the same table but are not among the
  // functions it counts.
  for (int k = fn::last_scan_counted + 1; k <= fn::count; ++k) EXPECT_EQ(st.function_counts[k], 0) << k;
  // The message for the Sysop has a length as well (3), but only the one in "General" goes into
  // the count and the total.
  EXPECT_EQ(st.message_length_count, 1);
  EXPECT_EQ(st.message_length_total, 12);
  EXPECT_EQ(st.new_user_count, 1);
  // The refused log-on names the caller set as sysop_name, so it is counted here and not in
  // illegal_logon_count.
  EXPECT_EQ(st.sysop_attempt_count, 1);
  EXPECT_EQ(st.illegal_logon_count, 0);
  EXPECT_EQ(st.calls_by_hour[15], 1);
  EXPECT_EQ(st.calls_by_hour[21], 1);
  EXPECT_EQ(st.calls_by_hour[9], 0);  // the call after the period
  EXPECT_EQ(st.calls_by_weekday[5], 1);
  EXPECT_EQ(st.calls_by_weekday[6], 1);
  EXPECT_EQ(st.calls_by_weekday[1], 0);
  EXPECT_EQ(s.found.period_end, "10/31/87");
  // Just the log and the finished list: the temporary file the list is written under must be gone
  // once it has taken its final name.
  EXPECT_EQ(s.fp.fs.files(), (std::vector<std::string>{"BBS\\ACTIVITY.LOG", "PLUMO\\LOG3.LST"}));
}

TEST(Scanner, ProgressDisplay) {
  // The screen returns whole rows, so an expected text is filled up with blanks to 80 columns.
  auto row3 = [](std::string_view text) {
    std::string row(80, ' ');
    row.replace(0, text.size(), text);
    return row;
  };
  {
    Scan s;
    s.scan(sample_log);
    EXPECT_EQ(s.fp.screen.row_text(3), row3("Working..."));
  }
  {
    Scan s;
    s.settings.show_details = 1;
    s.scan(sample_log);
    std::string row = row3("Working on day:              User:");
    // Offsets count from 0: "Working on day: " takes 16 characters, which puts the date at 16, and
    // the name field of 20 begins at 35, one blank after "User:".
    row.replace(16, 8, "10/02/87");
    row.replace(35, 20, "MARY JONES          ");
    EXPECT_EQ(s.fp.screen.row_text(3), row);
  }
  {
    // Skipped lines change nothing: the excluded caller's date is not shown.
    Scan s;
    s.settings.show_details = 1;
    s.exclude({"BAD GUY"}, 1);
    s.scan({logon("10:00", "A VERY LONG NAME INDEED", "2400", "Thu", "10/01/87"),
            logon("10:00", "BAD GUY", "2400", "Fri", "10/02/87"), live});
    std::string row = row3("Working on day:              User:");
    row.replace(16, 8, "10/01/87");
    // The 20-character name field holds " A VERY LONG NAME IN", with no character above "Z". Its
    // first 19 without the leading blank are "A VERY LONG NAME I", 18 characters, which the
    // display pads to 20.
    row.replace(35, 20, "A VERY LONG NAME I  ");
    EXPECT_EQ(s.fp.screen.row_text(3), row);
  }
  {
    // Nothing in the period: the status row keeps what the run showed before.
    Scan s;
    s.fp.screen.locate(3, 1);
    s.fp.screen.write("Searching for date...");
    // The first log-on is passed over and the second ends the scan, so no line is processed and
    // the working header must not be drawn.
    s.scan({logon("10:00", "A", "2400", "Wed", "09/30/87"), logon("10:00", "B", "2400", "Sun", "11/01/87")});
    EXPECT_TRUE(s.quiet);
    EXPECT_EQ(s.fp.screen.row_text(3), row3("Searching for date..."));
  }
}

// The message appears when the first dated line of the log is later than both ends of the period.
// A log created on 10/30/87 reaches into October even though its first call is in November, so
// that run is merely without calls. A log that lies wholly before the period runs out without a
// message, and an empty period_start turns the check off.
TEST(Scanner, PeriodBeforeTheLog) {
  struct Case {
    const char* what;
    std::string_view start, end;
    Lines log;
    bool told;
    Count calls;
  } cases[] = {
      {"the log begins after period_end", "10/01/87", "10/31/87",
       {logon("10:00", "A", "2400", "Sun", "11/01/87"), live}, true, 0},
      {"a log of the 1990s", "10/01/87", "10/31/87",
       {logon("10:00", "A", "2400", "Tue", "10/03/95"), live}, true, 0},
      {"the log begins in the next year", "12/01/87", "12/31/87",
       {logon("10:00", "A", "2400", "Fri", "01/01/88"), live}, true, 0},
      {"the log begins inside the period: a bulletin of the days it holds", "10/01/87",
       "10/31/87", {logon("10:00", "A", "2400", "Sat", "10/03/87"), live}, false, 1},
      {"the log's own first line dates it back into the period", "10/01/87", "10/31/87",
       {"-- This callers log was created on 10/30/87", logon("10:00", "A", "2400", "Sun", "11/01/87")},
       false, 0},
      {"a local log-on dates it too", "10/01/87", "10/31/87",
       {"09:00  SYSOP NAME on locally, Fri, 10/30/87", logon("10:00", "A", "2400", "Sun", "11/01/87")},
       false, 0},
      {"a log of the year before", "10/01/87", "10/31/87",
       {logon("10:00", "A", "2400", "Fri", "10/03/86")}, false, 0},
      {"no calendar date in period_start", "", "10/31/87",
       {logon("10:00", "A", "2400", "Sun", "11/01/87")}, false, 0},
  };
  for (const auto& c : cases) {
    Scan s;
    s.period(c.start, c.end);
    s.scan(c.log);
    // Spelled out instead of taken from start_prior_message, so that a change to the wording of
    // the constant fails here.
    const std::string message = "START DATE PRIOR TO ACTIVITY LOG!";
    EXPECT_EQ(s.status.messages, c.told ? Lines{message} : Lines{}) << c.what;
    // Only the message may be shown; a header drawn on the status display would count here.
    EXPECT_EQ(s.status.headers, 0) << c.what;
    EXPECT_EQ(s.quiet, c.calls == 0) << c.what;
    EXPECT_EQ(s.st().busiest_day_calls, c.calls) << c.what;
  }
}

// The codes the scan's failures carry; the run shows them (run_test.cc).
TEST(Scanner, FileErrors) {
  struct Case {
    const char* what;
    std::function<void(Scan&)> setup;
    int code;
  } cases[] = {
      {"no activity log", [](Scan&) {}, 53},
      {"no BBS directory", [](Scan& s) { s.settings.bbs_path = "\\NOPE"; }, 76},
      {"the activity log is a directory", [](Scan& s) { s.fp.fs.add_dir("\\BBS\\ACTIVITY.LOG"); }, 75},
      {"the event list cannot be created",
       [](Scan& s) {
         s.fp.fs.add_file("\\BBS\\ACTIVITY.LOG", join(sample_log));
         // Failing only the create lets the log be opened first, so the code seen is that of the
         // event list. The case after it fails only reads, which come when both files are open.
         s.fp.fs.fault = [](FsOp op, std::string_view) { return op == FsOp::create ? 75 : 0; };
       },
       75},
      {"reading the log fails",
       [](Scan& s) {
         s.fp.fs.add_file("\\BBS\\ACTIVITY.LOG", join(sample_log));
         s.fp.fs.fault = [](FsOp op, std::string_view) { return op == FsOp::read ? 75 : 0; };
       },
       75},
  };
  for (const auto& c : cases) {
    Scan s;
    c.setup(s);
    create_calendar_tables(s.store);
    try {
      scan_activity_log(s.ctx);
      // Reached only when no Failure was thrown; without it a scan that wrongly succeeds would
      // pass the case.
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_EQ(f.code, c.code) << c.what;
    }
    // The scan hands its failures to the caller and shows nothing itself.
    EXPECT_TRUE(s.status.messages.empty()) << c.what;
  }
}

TEST(Scanner, DiskFullWhileWritingTheList) {
  Scan s;
  // Less than the first entry needs, since "JOHN SMITH 4" is 12 characters without its line end.
  // The error may come up as late as the flush or the closing of the list, and must still reach
  // the caller.
  s.fp.fs.free_bytes = 10;
  s.fp.fs.add_file("\\BBS\\ACTIVITY.LOG", join(sample_log));
  create_calendar_tables(s.store);
  try {
    scan_activity_log(s.ctx);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.code, code::disk_full);
  }
}

// In the first case "14:40 Signed off NORMALLY." is 26 characters, and 229 blanks make it 255, so
// the cut falls right before "Time Logged". The sign-off is written as "@", but its minutes are on
// the next line and are not counted. In the case without a CR the LF does not end the line: its
// tail reads as a log-on, while the blank at character 8 gives no name, hence " 4".
TEST(Scanner, BadInput) {
  const std::string john = logon("14:22", "JOHN SMITH", "2400", "Tue", "10/06/87");
  struct Case {
    const char* what;
    std::string log;
    Lines list;
    // Expected to be 0 in all the cases: damaged or cut sign-off lines must not add minutes.
    Count minutes;
  } cases[] = {
      {"a line over 255 characters is read as two",
       john + "\r\n14:40 Signed off NORMALLY." + std::string(229, ' ') +
           "Time Logged: 18 with\r\n" + live + "\r\n",
       {"JOHN SMITH 4", "@", "!"}, 0},
      {"binary bytes in a name and a line",
       "14:22  \x01\x02\x03 at 2400 baud on Tue, 10/06/87\r\n" + std::string("\xff\xfe\0\x01 Time", 9) +
           "\r\n" + live + "\r\n",
       {"\x01\x02\x03 4", "!"}, 0},
      {"a log without any CR is one line", std::string("      * LIVE\n") + john,
       {" 4"}, 0},
      {"Ctrl-Z ends the log", john + "\r\n" + live + "\r\n\x1a" + message + "\r\n", {"JOHN SMITH 4", "!"}, 0},
      {"short lines", john + "\r\n\r\n/\r\n/5\r\nbaud/5\r\n:\r\n12:\r\n" + live + "\r\n",
       {"JOHN SMITH 4", "!"}, 0},
      {"\"baud\" at the start of a class 1 line: a call without a baud character",
       john + "\r\nbaud  8 10/06/87\r\n" + live + "\r\n", {"JOHN SMITH 4", "JOHN SMITH ", "!"}, 0},
      {"Time Logged at the very end", john + "\r\n14:40 x Time Logged:\r\n", {"JOHN SMITH 4"}, 0},
  };
  for (const auto& c : cases) {
    Scan s;
    EXPECT_EQ(s.scan_raw(c.log), c.list) << c.what;
    EXPECT_EQ(s.st().total_minutes, c.minutes) << c.what;
  }
}

// The log comes to about 467,000 bytes, more than the scanner's read buffer of 262,144, so the
// reader has to refill and lines can lie across the edge. The number in each name makes a lost,
// doubled or misplaced line show up in the list.
TEST(Scanner, LongLogIsWrittenWhole) {
  Lines log, expected;
  for (int i = 0; i < 6000; ++i) {
    std::string name = "CALLER " + std::to_string(i);
    log.push_back(logon("12:00", name, "2400", "", "10/06/87"));
    log.push_back(live);
    expected.push_back(name + " 4");
    expected.push_back("!");
  }
  Scan s;
  EXPECT_EQ(s.scan(log), expected);
  EXPECT_EQ(s.st().busiest_day_calls, 6000);
}

}  // namespace
}  // namespace vortalux

namespace vortalux {
namespace {

// A random log of the BBS's line forms: calls on days that mostly go forward (sometimes
// the same day for long, sometimes back), every event kind, names that are excluded,
// protocols and message lengths that are not named (so that the last ones carry over),
// local log-ons, noise, and now and then a line the reader cuts or LFs after a CR.
std::string random_log(std::mt19937& rng) {
  // Gives 0 to n - 1, so n must not be 0. Each call takes one number from rng, so adding, dropping
  // or moving a call changes all the logs that follow.
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  const char* names[] = {"JOHN SMITH", "MARY JONES", "ODD GUY", "ANN LEE", "BOB", "AL"};
  const char* weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const char* bauds[] = {" 300", "1200", "2400", "9600", "4800"};
  const char* protocols[] = {"Xmodem", "Ymodem", "ASCII", "Zmodem", "Xmodem/CRC", "Imodem"};
  std::string log = "-- This callers log was created on 09/28/87\r\n";
  int day = 1 + static_cast<int>(pick(3)), month = 9 + static_cast<int>(pick(4)), year = 87;
  const int calls = 20 + static_cast<int>(pick(400));
  for (int c = 0; c < calls; ++c) {
    if (pick(6) == 0) day += 1 + static_cast<int>(pick(2));
    if (pick(40) == 0) day -= 1;
    // Months end after day 28, which keeps every date valid, February included.
    if (day > 28) {
      day = 1;
      // The year has to move on before month is set back to 1, as the test is on the old month.
      if (month == 12) ++year;
      month = month == 12 ? 1 : month + 1;
    }
    char date[32];
    // A step back from day 1 leaves day at 0; the date is then written as day 1 while day itself
    // keeps the 0.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", month, day < 1 ? 1 : day, year);
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d", static_cast<int>(pick(24)), static_cast<int>(pick(60)));
    log += std::string(40, '-') + "\r\n";
    log += ">> Incoming Call at " + std::string(time) + "\r\n";
    const std::string name = names[pick(6)];
    if (pick(15) == 0) {
      log += std::string(time) + "  SYSOP NAME on locally, " + weekdays[pick(7)] + ", " + date + "\r\n";
    } else {
      log += logon(time, name, bauds[pick(5)], pick(4) == 0 ? "" : weekdays[pick(7)], date) + "\r\n";
    }
    // The limit is drawn anew on every pass, so short calls are more likely than long ones. Five
    // events are the most, since the sixth pass would need a draw above 5.
    for (int e = 0; e < static_cast<int>(pick(6)); ++e) {
      switch (pick(13)) {
        case 0: log += "      * Bulletin #" + std::to_string(pick(20)) + " read.\r\n"; break;
        case 1: log += "      * " + std::to_string(2 + pick(120)) + " line message left in \"General\"\r\n"; break;
        // Without a number the length of an earlier message counts. When that message lies before
        // the stretch, the stretch has read a value it did not know and must be scanned again.
        case 2: log += "      *  message left in \"General\"\r\n"; break;  // no length
        case 3: log += std::string("      * File [GAME.ZIP] UPLOADED ") + protocols[pick(6)] + " in 42 seconds\r\n"; break;
        case 4: log += std::string("      * File [F") + std::to_string(pick(9)) + ".ZIP] downloaded from area [" + "ABC"[pick(3)] + "] using " + protocols[pick(6)] + "\r\n"; break;
        // No protocol or area is found here, so this line depends on what earlier lines left
        // behind, which a stretch scanned ahead may not know.
        case 5: log += "      * File [NOUSING.ZIP] downloaded from area [A]\r\n"; break;
        case 6: log += "      * Sysop paged at 14:30\r\n"; break;
        case 7: log += "      * New user added\r\n"; break;
        case 8: log += "      * LIVE Program: TRADEWARS\r\n"; break;
        case 9: log += "=> ILLEGAL LOGON ATTEMPT, Incorrect password given for SYSOP NAME.\r\n"; break;
        // 256 to 555 characters, above the reader's limit of 255, so such a line is read as two or
        // three.
        case 10: log += std::string(256 + pick(300), 'x') + "\r\n"; break;
        case 11:
          // A log-on line too short for a whole date, shown with the lines after it.
          if (pick(4) == 0) log += "baud/1" + std::to_string(pick(10)) + "\r\n";
          break;
        default: log += "      * Viewed File Statistics\r\n\n\n"; break;
      }
    }
    const char* ends[] = {" Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.",
                          " Off by DROPPING CARRIER.  Time Logged:  7 with 53 minutes remaining.",
                          " EXCEEDED their Time.  Time Logged: 60 with 0 minutes remaining.",
                          " Auto LogOff for NO ACTIVITY.  Time Logged:  5 with 55 minutes remaining."};
    log += std::string(time) + ends[pick(4)] + "\r\n";
  }
  // One log in ten gets a Ctrl-Z somewhere from a tenth to nine tenths of the way in. Stretches
  // cut behind it must not add anything, since the log ends there.
  if (pick(10) == 0) log.insert(log.size() * (1 + pick(9)) / 10, "\x1A");
  return log;
}

// Scans the log line after line and in stretches of many sizes on other threads, and
// expects the same event list, counts, days, period and progress display of each.
void expect_stretches_give_the_whole(const std::string& log, int round) {
  // The settings follow from the round number with different periods, so the rounds mix them.
  // Exclusion falls on even rounds and the detailed display on odd ones, so those two do not meet.
  const bool filter = round % 3 == 0, excluded = round % 4 == 0, details = round % 2 == 1;
  // An empty period_start begins the period at the log's first line, without a search.
  const std::string start = round % 5 == 0 ? "10/05/87" : round % 5 == 2 ? "" : "09/01/87";
  const std::string end = round % 7 == 0 ? "10/20/87" : round % 7 == 1 ? "12/31/87" : "06/30/88";
  // A Scan is handed back by pointer so that it stays where it was built, as its ctx works on the
  // settings and the store inside it.
  auto run = [&](int workers, size_t stretch, size_t longest) {
    auto s = std::make_unique<Scan>();
    s->period(start, end);
    if (filter) s->settings.download_filter = "B";
    if (excluded) s->exclude({"ODD GUY", "AL"}, 2);
    s->settings.show_details = details ? 1 : 0;
    s->ctx.scan_ahead.workers = workers;
    s->ctx.scan_ahead.stretch_bytes = stretch;
    s->ctx.scan_ahead.longest_stretch = longest;
    // Row 3 as the run leaves it for the scan.
    s->fp.screen.locate(3, 1);
    s->fp.screen.write("Searching for date...");
    s->scan_raw(log);
    return s;
  };
  // The yardstick: with no workers the log is read line by line. It is run once and compared with
  // every stretch size.
  auto whole = run(0, 1, 1);
  // Stretches of about one call up to many, and some that end without a log-on line.
  const std::pair<size_t, size_t> sizes[] = {{1, 1 << 20}, {200, 1 << 20}, {1500, 1 << 20}, {9000, 1 << 20}, {1, 300}, {700, 2000}};
  for (auto [stretch, longest] : sizes) {
    SCOPED_TRACE(std::to_string(stretch) + " " + std::to_string(longest));
    auto parts = run(3, stretch, longest);
    EXPECT_EQ(whole->quiet, parts->quiet);
    EXPECT_EQ(whole->fp.fs.contents("\\PLUMO\\LOG3.LST"), parts->fp.fs.contents("\\PLUMO\\LOG3.LST"));
    EXPECT_EQ(whole->found.period_end, parts->found.period_end);
    // Covers all the counts and the day records at once, so a day split between two stretches must
    // come out with the calls and minutes of the whole day.
    EXPECT_TRUE(whole->found.totals == parts->found.totals);
    // The working header and the progress display as the last lines leave them.
    EXPECT_EQ(whole->fp.screen.row_text(3), parts->fp.screen.row_text(3));
    // The cursor shows where the last write ended, which the text of the row alone would not tell.
    EXPECT_EQ(whole->fp.screen.cursor_row(), parts->fp.screen.cursor_row());
    EXPECT_EQ(whole->fp.screen.cursor_col(), parts->fp.screen.cursor_col());
  }
}

TEST(Scanner, StretchesScannedAheadGiveTheScanOfTheWhole) {
  // The fixed seed makes a failing round come back on the next run. All rounds draw from the same
  // generator, so a single round can be repeated only after the logs of the rounds before it have
  // been drawn.
  std::mt19937 rng(5);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    expect_stretches_give_the_whole(random_log(rng), round);
  }
}

TEST(Scanner, StretchesGiveTheWholeAcrossLongRunsOfEmptyLines) {
  // Runs of empty lines longer than a stretch, in the forms a line end can take, at line
  // starts and in the middle of lines, so that stretches are cut inside them and a
  // log-on line follows them directly or after a few LFs.
  const std::string runs[] = {"\r\n", "\r", "\r\n\n", "\n\r"};
  std::mt19937 rng(11);
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    std::string log = random_log(rng);
    for (int k = 0; k < 4; ++k) {
      // Taken from the log as it has grown so far, so a later run of empty lines can land inside
      // an earlier one.
      size_t at = static_cast<size_t>(rng() % log.size());
      // Even runs go to the start of a line, or to the end of the log when no CR LF follows; odd
      // ones stay where they fall and may split a line, even between its CR and LF.
      if (k % 2 == 0) {
        size_t line = log.find("\r\n", at);
        at = line == std::string::npos ? log.size() : line + 2;
      }
      std::string run;
      const std::string& unit = runs[rng() % 4];
      // 500 to 6499 repeats of one to three bytes, so 500 bytes at the least: longer than the
      // smallest stretches, which then can hold nothing but line ends.
      for (size_t n = 500 + rng() % 6000; n > 0; --n) run += unit;
      log.insert(at, run);
    }
    expect_stretches_give_the_whole(log, round);
  }
}

}  // namespace
}  // namespace vortalux
