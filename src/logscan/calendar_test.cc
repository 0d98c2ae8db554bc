/*
 * Sets up a scan state, calls one calendar function on it and compares the counters, day records
 * or store that result. The fixture creates the tables first, because week-day numbers are looked
 * up in a text that create_calendar_tables puts into the store. Calls and minutes go into the
 * scan's own counters and reach the store when the scan ends, so the tests of single lines read
 * the scan, and the last test reads both sides after end_scan.
 */
#include "logscan/calendar.h"

#include <gtest/gtest.h>

#include "core/int16.h"
#include "logscan/test_scan_context.h"

namespace vortalux {
namespace {

// current_weekday is looked up afresh on each call of weekday(), so a test can change the field
// and ask again. The counting functions take the number, not the name, and each test passes it on
// as the scan would.
struct Calendar : TestScanContext {
  ScanState scan;
  Calendar() { create_calendar_tables(store); }
  int weekday() const { return weekday_number(store, scan.at.current_weekday); }
};

TEST(Calendar, TablesAndLabels) {
  Calendar c;
  const StatsStore& st = c.store;
  EXPECT_EQ(st.hour_labels.upper(), 24);
  EXPECT_EQ(st.calls_by_hour.upper(), 24);
  EXPECT_EQ(st.calls_by_weekday.upper(), 7);
  EXPECT_EQ(st.function_counts.upper(), 23);
  EXPECT_EQ(st.transfer_counts.upper(), 14);
  // Hour h has its label at entry h + 1. Entry 0 can be read but the filling loop starts at 1, so
  // it stays as created. Entries 10 and 11 stand on either side of the point where the leading
  // zero is no longer added.
  EXPECT_EQ(st.hour_labels[0], "");
  EXPECT_EQ(st.hour_labels[1], "00");
  EXPECT_EQ(st.hour_labels[10], "09");
  EXPECT_EQ(st.hour_labels[11], "10");
  EXPECT_EQ(st.hour_labels[24], "23");
  EXPECT_EQ(st.weekday_names, "  SunMonTueWedThuFriSat");
  const char* names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(weekday_number(st, names[k - 1]), k);
  // The names start at offsets 2, 5, 8 and so on. "  S" stands at offset 0 and "nMo" at offset 4
  // of weekday_names, so both occur in the text but at no place where a name begins. "Su" and
  // "Sunday" already fail on their length.
  for (std::string_view other : {"", "  S", "sun", "Su", "Sunday", "nMo"}) {
    EXPECT_EQ(weekday_number(st, other), 0) << other;
  }
}

TEST(Calendar, CallHours) {
  // Two digits are needed and their value must be below 24: "23" counts in entry 24, while "24"
  // passes the digit tests and is dropped by the range test.
  struct Case {
    std::string_view hour;
    int entry;  // 0: counted in no hour
  } cases[] = {{"00", 1}, {"09", 10}, {"17", 18}, {"23", 24}, {" 9", 0},
               {"24", 0}, {"9:", 0},  {"", 0},    {"1", 0}};
  for (const auto& k : cases) {
    Calendar c;
    count_call_hour(c.scan.counts, k.hour);
    // All 24 entries are compared, so a call counted in a neighbouring hour fails as well as one
    // not counted.
    for (size_t e = 1; e <= 24; ++e) {
      EXPECT_EQ(c.scan.counts.calls_by_hour[e], static_cast<int>(e) == k.entry ? 1 : 0) << k.hour << " entry " << e;
    }
  }
}

TEST(Calendar, CallWeekdays) {
  Calendar c;
  c.scan.at.current_weekday = "on,";  // the field of a line without a week-day
  // The lookup gives 0 here, and count_call_weekday returns before it touches weekday_seen. The
  // flag therefore tells whether a call with a known week-day was counted.
  count_call_weekday(c.scan.counts, c.weekday());
  EXPECT_EQ(c.scan.counts.weekday_seen, 0);
  c.scan.at.current_weekday = "Sat";
  count_call_weekday(c.scan.counts, c.weekday());
  count_call_weekday(c.scan.counts, c.weekday());
  EXPECT_EQ(c.scan.counts.calls_by_weekday[7], 2);
  EXPECT_EQ(c.scan.counts.weekday_seen, 1);
}

TEST(Calendar, TimeLogged) {
  enum Class { weekend, weekday, neither };
  // The hour at the start of the line picks day or night by text comparison, with both limits
  // excluded: "05" and "18" are night, "06" and "17" are day. " 9" is night too, because a blank
  // sorts before "0".
  struct Case {
    std::string_view line;
    std::string_view weekday;
    Class cls;
    // The number is rounded with halves going to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    // In "Logged:120" the first digit lies before the three characters read, which leaves 20.
    int minutes;
    bool day;  // daytime rather than night-time
  } cases[] = {
      {"14:40 Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.", "Tue", weekday, 18, true},
      {"17:59 Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.", "Sat", weekend, 18, true},
      {"18:00 Signed off NORMALLY.  Time Logged: 18 with 42 minutes remaining.", "Sun", weekend, 18, false},
      {"06:00 Off by DROPPING CARRIER.  Time Logged:  7 with 53 minutes remaining.", "Mon", weekday, 7, true},
      {"05:59 Off by DROPPING CARRIER.  Time Logged:  7 with 53 minutes remaining.", "Fri", weekday, 7, false},
      {" 9:15 Signed off NORMALLY.  Time Logged: 12 with 48 minutes remaining.", "Wed", weekday, 12, false},
      {"00:10 Signed off NORMALLY.  Time Logged: 60 with 0 minutes remaining.", "on,", neither, 60, false},
      {"23:10 Signed off NORMALLY.  Time Logged: 60", "Thu", weekday, 60, false},
      // Three characters from the second after the colon.
      {"12:00 Time Logged:120 with", "", neither, 20, true},
      {"12:00 Time Logged: 2.5 with", "Tue", weekday, 2, true},
      {"12:00 Time Logged: 3.5 with", "Tue", weekday, 4, true},
      {"12:00 Time Logged: abc", "Tue", weekday, 0, true},
      {"12:00 Time Logged:", "Tue", weekday, 0, true},
  };
  for (const auto& k : cases) {
    Calendar c;
    c.scan.at.current_weekday = k.weekday;
    // A day already under way: starting from 5 shows that the minutes are added to the day, where
    // logged_minutes is replaced.
    c.scan.at.day_minutes = 5;
    add_time_logged(c.scan, k.line, c.weekday());
    const ScanCounts& st = c.scan.counts;
    EXPECT_EQ(c.scan.at.logged_minutes, k.minutes) << k.line;
    EXPECT_EQ(st.total_minutes, k.minutes) << k.line;
    EXPECT_EQ(c.scan.at.day_minutes, 5 + k.minutes) << k.line;
    EXPECT_EQ(st.daytime_minutes, k.day ? k.minutes : 0) << k.line;
    EXPECT_EQ(st.nighttime_minutes, k.day ? 0 : k.minutes) << k.line;
    // "on," has week-day number 0, which is in neither class. Its 60 minutes appear in the total
    // and the night-time minutes but in neither of these two, so the two need not add up to the
    // total.
    EXPECT_EQ(st.weekend_minutes, k.cls == weekend ? k.minutes : 0) << k.line;
    EXPECT_EQ(st.weekday_minutes, k.cls == weekday ? k.minutes : 0) << k.line;
  }
}

TEST(Calendar, LineWithoutTimeLoggedCountsNothing) {
  Calendar c;
  c.scan.at.current_weekday = "Tue";
  // The small "l" in "logged" is enough to miss the field, since the search respects case. The
  // function returns before it adds anything.
  add_time_logged(c.scan, "14:40 Signed off NORMALLY.  Time logged: 18", c.weekday());
  EXPECT_EQ(c.scan.counts, ScanCounts{});
}

// Busiest and peak day: a later day must have strictly more to take over.
TEST(Calendar, BusiestAndPeakDays) {
  struct Day {
    std::string_view date;
    Count calls, minutes;
  };
  // The two records are judged apart. In the second case 10/07/87 keeps the busiest day against an
  // equal 3 calls, while 10/08/87 takes the peak with 40 minutes. Days with no calls and no
  // minutes never beat the starting 0, so no date is recorded.
  struct Case {
    std::vector<Day> days;
    std::string_view busiest;
    Count busiest_calls;
    std::string_view peak;
    Count peak_minutes;
  } cases[] = {
      {{{"10/06/87", 2, 30}, {"10/07/87", 2, 30}, {"10/08/87", 1, 10}}, "10/06/87", 2, "10/06/87", 30},
      {{{"10/06/87", 1, 10}, {"10/07/87", 3, 5}, {"10/08/87", 3, 40}}, "10/07/87", 3, "10/08/87", 40},
      {{{"10/06/87", 0, 0}, {"10/07/87", 0, 0}}, "", 0, "", 0},
  };
  for (const auto& k : cases) {
    Calendar c;
    for (const Day& d : k.days) {
      c.scan.at.current_day = d.date;
      c.scan.at.day_calls = d.calls;
      c.scan.at.day_minutes = d.minutes;
      // No list of closed days is set in this scan, so each day is judged at once and the records
      // can be read straight after the loop.
      close_day(c.store, c.scan);
      EXPECT_EQ(c.scan.at.day_calls, 0);
    }
    const DayRecords& st = c.scan.days;
    EXPECT_EQ(st.busiest_day, k.busiest);
    EXPECT_EQ(st.busiest_day_calls, k.busiest_calls);
    EXPECT_EQ(st.peak_day, k.peak);
    EXPECT_EQ(st.peak_day_minutes, k.peak_minutes);
  }
}

TEST(Calendar, CloseDayCountsTheWeekdayClass) {
  Calendar c;
  // The class is counted even for a day without calls. Two names fall in each class, and the last
  // two texts have number 0 and count in neither.
  for (std::string_view w : {"Sat", "Sun", "Mon", "Fri", "on,", ""}) {
    c.scan.at.current_weekday = w;
    close_day(c.store, c.scan);
  }
  EXPECT_EQ(c.scan.days.weekend_day_count, 2);
  EXPECT_EQ(c.scan.days.weekday_day_count, 2);
}

TEST(Calendar, EndScanWithoutCallsFindsNoCalls) {
  Calendar c;
  c.fp.fs.add_dir("\\PLUMO");
  c.scan.events.open(c.fp.fs.create("\\PLUMO\\LOG3.lst"));
  c.scan.events.line("@");
  // end_scan releases the exclusion list only when this count is not 0, so the count has to be set
  // along with the list.
  c.settings.excluded_user_count = 2;
  c.store.excluded_users.create(2);
  c.scan.at.current_day = "10/06/87";
  EXPECT_TRUE(end_scan(c.ctx, c.scan, ScanEnd::end_test).no_calls());
  // The list is closed with what was written, and the exclusion list is released.
  EXPECT_EQ(c.fp.fs.contents("\\PLUMO\\LOG3.LST"), "@\r\n");
  EXPECT_FALSE(c.store.excluded_users.exists());
}

TEST(Calendar, EndScanClosesTheLastDay) {
  Calendar c;
  c.scan.at.current_day = "10/06/87";
  c.scan.at.current_date = "10/06/87";
  c.scan.at.current_weekday = "Tue";
  c.scan.at.day_calls = 4;
  c.scan.at.day_minutes = 50;
  c.scan.counts.total_minutes = 50;
  add16(c.scan.counts.functions[fn::messages]);
  add16(c.scan.counts.calls_by_hour[3]);
  // Later than the log's last date, and the scan ends because the log ran out. Both are needed for
  // the period's end to move back to 10/06/87.
  c.settings.period_end = "10/31/87";
  ScanResult found = end_scan(c.ctx, c.scan, ScanEnd::log_ran_out);
  EXPECT_FALSE(found.no_calls());
  // The day closed, and the totals added into the store.
  EXPECT_EQ(c.store.busiest_day, "10/06/87");
  EXPECT_EQ(c.store.busiest_day_calls, 4);
  EXPECT_EQ(c.store.peak_day_minutes, 50);
  EXPECT_EQ(c.store.weekday_day_count, 1);
  EXPECT_EQ(c.store.total_minutes, 50);
  EXPECT_EQ(c.store.function_counts[fn::messages], 1);
  EXPECT_EQ(c.store.calls_by_hour[3], 1);
  EXPECT_EQ(found.totals.days.busiest_day, "10/06/87");
  // Adding the totals to the store leaves the scan's counters as they were, and the result carries
  // a copy equal to them.
  EXPECT_EQ(found.totals.counts, c.scan.counts);
  EXPECT_EQ(found.period_end, "10/06/87");
  EXPECT_EQ(c.settings.period_end, "10/31/87") << "the settings stay as read";
}

}  // namespace
}  // namespace vortalux
