// The activity log line loop over a log of any bytes, with the board's settings and one
// excluded caller: scanned line by line, and in stretches on other threads, which must
// come to the same event list, counts, days and screen.
#include <memory>

#include "fuzz_support.h"
#include "logscan/calendar.h"
#include "logscan/scanner.h"
#include "platform/failure.h"
#include "platform/fake_platform.h"
#include "run/control.h"

using namespace vortalux;

namespace {

struct Scan {
  FakePlatform fp;
  RunState run{fp.platform()};
  bool ended = false;
  int failure = 0;
  bool quiet = false;
};

std::unique_ptr<Scan> scan(const std::string& log, int workers, size_t stretch, bool details) {
  auto s = std::make_unique<Scan>();
  s->fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log);
  s->fp.fs.add_file("\\PLUMO\\DELOG3.LST", "RAY DUNMORE\r\n");
  RunState& run = s->run;
  run.settings = fuzz::board_settings();
  run.settings.show_details = details ? 1 : 0;
  run.scan_ahead.workers = workers;
  run.scan_ahead.stretch_bytes = stretch;
  run.scan_ahead.longest_stretch = 4 * stretch;
  build_start_texts(run);
  create_calendar_tables(run);
  load_exclusion_list(run);
  try {
    scan_activity_log(run);
    s->ended = true;
  } catch (const Failure& f) {
    s->failure = f.code;
  } catch (const QuietExit&) {
    s->quiet = true;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the stretch size and the display; the rest is the log.
  const size_t stretch = 1 + data[0] % 64 * 16;
  const bool details = data[0] & 0x40;
  const std::string log = fuzz::bytes(data + 1, size - 1);
  auto whole = scan(log, 0, 1, details);
  const StatsStore& st = whole->run.store;
  if (whole->ended) {
    fuzz::require(st.busiest_day_calls != 0, "a scan without calls went on to the collation");
    fuzz::require(whole->fp.fs.contents("\\PLUMO\\LOG3.LST").has_value(), "no event list after a scan");
  }
  // The scan writes the event list and nothing else.
  for (const auto& f : whole->fp.fs.files()) {
    fuzz::require(f == "BBS\\ACTIVITY.LOG" || f == "PLUMO\\DELOG3.LST" || f == "PLUMO\\LOG3.LST",
                  "the scan wrote a file other than the event list");
  }
  fuzz::require(whole->fp.fs.contents("\\BBS\\ACTIVITY.LOG")->size() == log.size(), "the scan changed the log");

  auto parts = scan(log, 2, stretch, details);
  const StatsStore& sp = parts->run.store;
  fuzz::require(whole->ended == parts->ended && whole->quiet == parts->quiet && whole->failure == parts->failure,
                "the scan in stretches ended otherwise");
  fuzz::require(whole->fp.fs.contents("\\PLUMO\\LOG3.LST") == parts->fp.fs.contents("\\PLUMO\\LOG3.LST"),
                "the scan in stretches wrote another event list");
  fuzz::require(whole->run.settings.period_end == parts->run.settings.period_end,
                "the scan in stretches ended the period elsewhere");
  bool same = st.day_count == sp.day_count && st.busiest_day == sp.busiest_day &&
              st.busiest_day_calls == sp.busiest_day_calls && st.peak_day == sp.peak_day &&
              st.peak_day_minutes == sp.peak_day_minutes && st.weekend_day_count == sp.weekend_day_count &&
              st.weekday_day_count == sp.weekday_day_count && st.total_minutes == sp.total_minutes &&
              st.daytime_minutes == sp.daytime_minutes && st.nighttime_minutes == sp.nighttime_minutes &&
              st.weekend_minutes == sp.weekend_minutes && st.weekday_minutes == sp.weekday_minutes &&
              st.message_length_count == sp.message_length_count &&
              st.message_length_total == sp.message_length_total && st.new_user_count == sp.new_user_count &&
              st.forced_off_count == sp.forced_off_count && st.time_limit_count == sp.time_limit_count &&
              st.inactivity_count == sp.inactivity_count && st.sysop_attempt_count == sp.sysop_attempt_count &&
              st.illegal_logon_count == sp.illegal_logon_count && st.weekday_seen == sp.weekday_seen;
  for (long long k = 1; k <= 6; ++k) same = same && st.function_counts[k] == sp.function_counts[k];
  for (long long h = 1; h <= 24; ++h) same = same && st.calls_by_hour[h] == sp.calls_by_hour[h];
  for (long long d = 1; d <= 7; ++d) same = same && st.calls_by_weekday[d] == sp.calls_by_weekday[d];
  fuzz::require(same, "the scan in stretches counted otherwise");
  for (int r = 1; r <= 25; ++r) {
    fuzz::require(whole->fp.screen.row_text(r) == parts->fp.screen.row_text(r), "the scan in stretches left another screen");
  }
  return 0;
}
