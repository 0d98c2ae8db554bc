// Periods whose counts pass the 16-bit range: the counters wrap, the tables sized from
// them still hold every entry, and the run either completes or ends through the common
// error exit with a code, keeping the old bulletin. Where a whole activity log would be
// slow, the condensed event list is built directly, with the scan's counters as the scan
// of such a list would have left them, and the run goes on from the collation.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "filedb/file_database.h"
#include "logscan/calendar.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "report/report.h"
#include "run/control.h"
#include "run/ended_with_code.h"
#include "run/run.h"
#include "stats/collation.h"
#include "core/int16.h"

namespace vortalux {
namespace {

const std::string old_bulletin = "THE OLD BULLETIN\r\n";
const std::string file_rule(76, '-');

Settings board_settings() {
  Settings s;
  s.period_start = "11/01/26";
  s.period_end = "11/30/26";
  s.bbs_path = "\\BBS";
  s.bulletin_number = "1";
  s.sysop_name = "ELLA MARSH";
  s.high_category_label = "Calls";
  s.exit_to_dos = 1;
  s.high_category = 1;
  s.show_high_caller = s.show_high_writer = s.show_high_uploader = 1;
  s.show_high_downloader = s.show_high_dropper = s.show_dropper_list = 1;
  s.dropper_threshold = 1;
  s.show_system_stats = s.show_call_breakdown = s.show_popular_files = 1;
  s.show_bulletin_stats = 1;
  s.bulletin_group_count = 1;
  s.limit_user_list = 1;
  s.user_list_limit = 20;
  return s;
}

// A condensed event list built line by line.
struct EventList {
  std::string text;
  void line(const std::string& l) { text += l + "\r\n"; }
  void call(const std::string& name, char baud = '4') { line(name + " " + baud); }
  void download(const std::string& name, const std::string& file, char code = 'X') {
    line(name + " -");
    line(file + " >");
    line(std::string(1, code));
  }
};

// The run from the collation on, over the given event list, ending as the run does: the
// common error exit for a failure, else the normal end.
struct CollationRun {
  CollationRun(const std::string& list, const std::function<void(Settings&)>& tweak = {}) {
    fp.fs.add_file("\\PLUMO\\LOG3.LST", list);
    fp.fs.add_file("\\BBS\\BULLET1.BBS", old_bulletin);
    fp.screen.keep_scrolled = false;
    run.settings = board_settings();
    if (tweak) tweak(run.settings);
    write_popular_files(run.platform.fs, start_texts::file_rule(), rank_file_database(run.platform.fs, run.settings.bbs_path));  // no database: HF.DAT without ranks
    create_calendar_tables(run.store);
    scan_counters(list);
    try {
      collate_and_report(run);
      put_new_files_in_place(run);
    } catch (const Failure& f) {
      result = error_exit(run, f.code);
      return;
    }
    result = finish_run(run);
    completed = true;
  }

  // What the scan counts while it writes such a list: the function counters 1 to 6 from
  // the lines it writes, and every call on one day, at 10 o'clock, on a Monday.
  void scan_counters(const std::string& list) {
    StatsStore& st = run.store;
    long long calls = 0;
    size_t from = 0;
    while (from < list.size()) {
      size_t end = list.find("\r\n", from);
      std::string_view l(list.data() + from, end - from);
      from = end + 2;
      switch (l.back()) {
        case '<': add16(st.function_counts[1]); break;
        case '*': add16(st.function_counts[2]); break;
        case '^': add16(st.function_counts[3]); break;
        case '>': add16(st.function_counts[4]); break;
        case '+': add16(st.function_counts[5]); break;
        case '!': add16(st.function_counts[6]); break;
        case '3': case '2': case '4': case '6': ++calls; break;
        default: break;
      }
    }
    st.day_count = 1;
    st.busiest_day_calls = wrap16(calls);
    st.busiest_day = "11/02/26";
    st.peak_day = "11/02/26";
    st.weekday_day_count = 1;
    st.calls_by_hour[11] = wrap16(calls);
    st.calls_by_weekday[2] = wrap16(calls);
    st.weekday_seen = 1;
  }

  std::string bulletin() const { return fp.fs.contents("\\BBS\\BULLET1.BBS").value_or("<none>"); }
  bool holds(const std::string& text) const { return bulletin().find(text) != std::string::npos; }

  FakePlatform fp;
  RunState run{fp.platform()};
  RunResult result;
  bool completed = false;
};

void expect_completed(const CollationRun& r) {
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.result, (RunResult{0, ""}));
  std::string b = r.bulletin();
  EXPECT_EQ(b.substr(0, 3), "\f\r\n");
  EXPECT_TRUE(b.ends_with(file_rule + "\r\n"));
  for (const auto& f : r.fp.fs.files()) EXPECT_FALSE(f.ends_with(".$$$")) << f;
}

void expect_error_exit(const CollationRun& r, int code) {
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.result.status, code);
  EXPECT_EQ(r.bulletin(), old_bulletin);
  for (const auto& f : r.fp.fs.files()) EXPECT_FALSE(f.ends_with(".$$$")) << f;
}

std::string caller(int k) {
  std::string n = std::to_string(k);
  return "CALLER " + std::string(5 - n.size(), '0') + n;
}

TEST(CounterLimits, MoreThan32767DownloadsWrapTheCountersButNotTheTables) {
  // 100 callers download 400 files each, eight distinct files in turn: 40000 downloads.
  EventList list;
  for (int u = 1; u <= 100; ++u) {
    list.call(caller(u));
    for (int d = 0; d < 400; ++d) list.download(caller(u), "FILE" + std::to_string(d % 8) + ".ZIP");
    list.line("@");
  }
  CollationRun r(list.text);
  const StatsStore& st = r.run.store;
  EXPECT_EQ(st.function_counts[4], wrap16(40000));   // -25536
  EXPECT_EQ(st.function_counts[12], wrap16(40000));  // Xmodem downloads
  EXPECT_EQ(st.function_counts[7], 100);
  // The download tables were sized by max_function_count, the largest counter that did
  // not wrap (the 100 calls and log-offs), and still took all eight files.
  EXPECT_EQ(st.max_function_count, 100);
  EXPECT_EQ(st.download_file_count, 8);
  EXPECT_EQ(st.user_downloads[1], 400);
  expect_completed(r);
  // Equal counts keep their order of first download.
  EXPECT_TRUE(r.holds("   MOST popular file: FILE0.ZIP - which has been downloaded 5000 times")) << r.bulletin();
  EXPECT_TRUE(r.holds("FILE7.ZIP -------- downloaded5000 times")) << r.bulletin();
  // The all-downloads total shows the wrapped count.
  EXPECT_TRUE(r.holds("All DOWNloads .....5536")) << r.bulletin();
}

TEST(CounterLimits, OneFileDownloaded40000TimesShowsItsWrappedCount) {
  EventList list;
  for (int u = 1; u <= 100; ++u) {
    list.call(caller(u));
    for (int d = 0; d < 400; ++d) list.download(caller(u), "GAME.ZIP");
  }
  CollationRun r(list.text);
  const StatsStore& st = r.run.store;
  EXPECT_EQ(st.download_file_count, 1);
  expect_completed(r);
  EXPECT_TRUE(r.holds("   MOST popular file: GAME.ZIP - which has been downloaded-25536 times")) << r.bulletin();
}

TEST(CounterLimits, MoreDistinctFilesThanTheWrappedCounterLeavesRoomFor) {
  // 33000 files downloaded once each by one caller: the download counter wraps to a
  // negative number, so the tables are sized by the one call, and grow to hold them all.
  EventList list;
  list.call("ANN LEE");
  for (int d = 1; d <= 33000; ++d) list.download("ANN LEE", "F" + std::to_string(d) + ".ZIP", 'Y');
  CollationRun r(list.text);
  const StatsStore& st = r.run.store;
  EXPECT_EQ(st.function_counts[4], wrap16(33000));
  EXPECT_EQ(st.max_function_count, 1);
  EXPECT_EQ(st.download_file_count, 33000);
  EXPECT_EQ(st.user_downloads[1], wrap16(33000));
  expect_completed(r);
  EXPECT_TRUE(r.holds("   MOST popular file: F1.ZIP - which has been downloaded 1 times")) << r.bulletin();
}

TEST(CounterLimits, MoreThan32767CallersAreAllOnTheRoster) {
  EventList list;
  for (int u = 1; u <= 33000; ++u) {
    list.call(caller(u), u % 2 ? '4' : '6');
    list.line("@");
  }
  CollationRun r(list.text);
  const StatsStore& st = r.run.store;
  EXPECT_EQ(st.user_count, 33000);
  EXPECT_EQ(st.function_counts[7], wrap16(33000));
  EXPECT_EQ(st.calls_2400, 16500);
  EXPECT_EQ(st.calls_9600, 16500);
  EXPECT_EQ(st.user_names[33000], caller(33000));
  EXPECT_EQ(st.user_calls[33000], 1);
  expect_completed(r);
  // total_calls is the four baud classes added in 16 bits.
  EXPECT_EQ(st.total_calls, wrap16(33000));
  EXPECT_TRUE(r.holds("was-32536 with an hourly break-down as follows:")) << r.bulletin();
}

TEST(CounterLimits, ABulletinRead40000Times) {
  // Ten callers read bulletin 1 4000 times each: the bulletin counter wraps to -25536.
  EventList list;
  for (int u = 1; u <= 10; ++u) {
    list.call(caller(u));
    for (int b = 0; b < 4000; ++b) list.line("B1  <");
  }
  CollationRun r(list.text);
  const StatsStore& st = r.run.store;
  EXPECT_EQ(st.function_counts[1], wrap16(40000));
  // The readership table is sized by max_function_count, the ten calls: the first ten
  // reads are recorded and the rest find no room.
  EXPECT_EQ(st.max_function_count, 10);
  EXPECT_EQ(st.bulletin_read_count, 10);
  expect_completed(r);
  // The list rows are limited to the wrapped, negative counter: no row is written, and
  // the closing line names no bulletin.
  EXPECT_FALSE(r.holds("Bulletin #1  read")) << r.bulletin();
  EXPECT_TRUE(r.holds("=> No bulletin in these lists was read. <=")) << r.bulletin();
}

TEST(CounterLimits, AFunctionsChartShareTooLargeForACountEndsTheRunWithOverflow) {
  // 40000 bulletin reads wrap to -25536; with 25600 messages and 10 calls the chart's
  // total wraps to 74, and the messages' share, 25600 / 74 of 100, is no 16-bit count.
  EventList list;
  for (int u = 1; u <= 10; ++u) {
    list.call(caller(u));
    for (int b = 0; b < 4000; ++b) list.line("B2  <");
    for (int m = 0; m < 2560; ++m) list.line(caller(u) + " ^");
  }
  CollationRun r(list.text);
  EXPECT_EQ(r.run.store.function_counts[1], wrap16(40000));
  EXPECT_EQ(r.run.store.function_counts[3], 25600);
  expect_error_exit(r, code::overflow);
}

// A whole run over a drive whose activity log is built call by call.
struct LogRun {
  explicit LogRun(const std::string& log) {
    auto items = std::vector<std::string>{
        "11/01/26", "11/30/26", "\\BBS", "1", "ELLA MARSH", "Calls", "0", "1", "0", "0", "0", "0", "0",
        "1",                       // high_category
        "1", "1", "1", "1", "1", "1", "1",  // high performers, dropper list, threshold
        "1", "1", "1", "1", "1",   // system stats, breakdown, popular files, bulletins, groups
        "0", "10", "0", "0"};      // no user limit, no cumulative table, no printed copy
    std::string prm;
    for (const auto& i : items) prm += i + "\r\n";
    fp.fs.add_file("\\PLUMO\\QZ.PRM", prm);
    fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log);
    fp.fs.add_file("\\BBS\\BULLET1.BBS", old_bulletin);
    result = run(fp.platform());
  }
  std::string bulletin() const { return fp.fs.contents("\\BBS\\BULLET1.BBS").value_or("<none>"); }
  bool holds(const std::string& text) const { return bulletin().find(text) != std::string::npos; }

  FakePlatform fp;
  RunResult result;
};

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// A call on day d of November 2026 at hh:mm; the log-on line names a Monday whatever
// the date, as the week-day counts are not what these runs look at.
std::string call_lines(const std::string& name, int d, int hh, int mm, const std::vector<std::string>& events,
                       int minutes) {
  std::string date = "11/" + two(d) + "/26";
  std::string t = two(hh) + ":" + two(mm);
  std::string s = "----------------------------------------\r\n" + t + "  " + name + " at 2400 baud on Mon, " + date +
                  "\r\n";
  for (const auto& e : events) s += e + "\r\n";
  s += t + " Signed off NORMALLY.  Time Logged: " + std::to_string(minutes) + " with 0 minutes remaining.\r\n";
  return s;
}

const std::string log_head = "-- This callers log was created on 11/01/26\r\n";

TEST(CounterLimits, MoreThan1500CallersAreAllListed) {
  std::string log = log_head;
  for (int u = 1; u <= 2000; ++u) log += call_lines(caller(u), 2 + u / 100, u % 24, u % 60, {}, 1);
  LogRun r(log);
  EXPECT_EQ(r.result, (RunResult{0, ""}));
  std::string b = r.bulletin();
  ASSERT_EQ(b.substr(0, 3), "\f\r\n");
  // Every caller has a row, in roster order as all have one call; the row number keeps
  // its last three digits.
  auto row = [](int k) {
    std::string n = std::to_string(k);
    n = std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n;
    return n.substr(n.size() - 3) + " - " + caller(k) + " ";
  };
  size_t at = 0;
  for (int k = 1; k <= 2000; ++k) {
    at = b.find("\r\n" + row(k), at);
    ASSERT_NE(at, std::string::npos) << k;
  }
  EXPECT_TRUE(r.holds("The average user on this system has called 1 times")) << r.bulletin();
}

TEST(CounterLimits, OnLineMinutesAndMessageLinesPassing32767Wrap) {
  // 40 calls of 999 minutes, ten a day, each with 8 messages of 120 lines: 39960 minutes
  // and 38400 message lines, both past 32767.
  std::string log = log_head;
  const std::vector<std::string> messages(8, "      * 120 line message left in \"General\"");
  for (int c = 0; c < 40; ++c) log += call_lines(caller(c % 5 + 1), 2 + c / 10, 10, c, messages, 999);
  LogRun r(log);
  EXPECT_EQ(r.result, (RunResult{0, ""}));
  // (min. per call): -25576 / 40 is -639.4, stored as -639.
  EXPECT_TRUE(r.holds(" (min. per call) " + std::string(18, '.') + "-639 :")) << r.bulletin();
  // (message length): -27136 / 320 is -84.8, stored as -85.
  EXPECT_TRUE(r.holds(" (message length) " + std::string(17, '.') + " -85 :")) << r.bulletin();
}

}  // namespace
}  // namespace vortalux
