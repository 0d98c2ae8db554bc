#include "logscan/scan_counts.h"

#include <gtest/gtest.h>

namespace vortalux {
namespace {

// Merging adds every field, wrapping at 16 bits as the counters do, and keeps the
// week-day flag a flag.
TEST(ScanCounts, MergeAddsEveryFieldAndKeepsTheFlag) {
  ScanCounts a, b;
  a.functions[fn::uploads] = 2;
  b.functions[fn::uploads] = 3;
  a.calls_by_hour[24] = 32767;
  b.calls_by_hour[24] = 1;
  b.calls_by_weekday[7] = 4;
  a.illegal_logon_count = 5;  // the last field but the flag
  b.day_count = -1;
  a.weekday_seen = 1;
  b.weekday_seen = 1;
  a.merge(b);
  ScanCounts want;
  want.functions[fn::uploads] = 5;
  want.calls_by_hour[24] = -32768;
  want.calls_by_weekday[7] = 4;
  want.illegal_logon_count = 5;
  want.day_count = -1;
  want.weekday_seen = 1;
  EXPECT_EQ(a, want);

  ScanCounts none, seen;
  seen.weekday_seen = 1;
  none.merge(seen);
  EXPECT_EQ(none.weekday_seen, 1);
  seen.merge(ScanCounts{});
  EXPECT_EQ(seen.weekday_seen, 1);
}

// The store gets every count in its field or table entry, and the day records.
TEST(ScanCounts, AddedToTheStore) {
  StatsStore st;
  st.function_counts.create(fn::count);
  st.calls_by_hour.create(24);
  st.calls_by_weekday.create(7);
  ScanTotals t;
  t.counts.functions[fn::online_programs] = 6;
  t.counts.calls_by_hour[1] = 7;
  t.counts.calls_by_weekday[2] = 8;
  t.counts.message_length_total = 9;
  t.counts.weekday_seen = 1;
  t.days.judge(ClosedDay{"10/06/87", 3, 40, 3});
  t.days.judge(ClosedDay{"10/11/87", 2, 50, 1});
  t.add_to(st);
  EXPECT_EQ(st.function_counts[fn::online_programs], 6);
  EXPECT_EQ(st.calls_by_hour[1], 7);
  EXPECT_EQ(st.calls_by_weekday[2], 8);
  EXPECT_EQ(st.message_length_total, 9);
  EXPECT_EQ(st.weekday_seen, 1);
  EXPECT_EQ(st.busiest_day, "10/06/87");
  EXPECT_EQ(st.busiest_day_calls, 3);
  EXPECT_EQ(st.peak_day, "10/11/87");
  EXPECT_EQ(st.peak_day_minutes, 50);
  EXPECT_EQ(st.weekday_day_count, 1);
  EXPECT_EQ(st.weekend_day_count, 1);
}

}  // namespace
}  // namespace vortalux
