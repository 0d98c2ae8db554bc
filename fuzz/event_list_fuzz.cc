// The three event list passes over a LOG3.LST of any bytes, then the report, with the
// scan's counters as a scan of that list would have left them.
#include "filedb/file_database.h"
#include "fuzz_support.h"
#include "logscan/calendar.h"
#include "platform/failure.h"
#include "platform/fake_platform.h"
#include "report/report.h"
#include "run/control.h"
#include "run/run.h"
#include "stats/collation.h"
#include "stats/int16.h"

using namespace vortalux;

namespace {

const char* const old_bulletin = "old bulletin\r\n";

// Function counters 1 to 6 count the lines the scanner writes for them.
void count_scanned_lines(StatsStore& st, std::string_view list) {
  size_t from = 0;
  while (from < list.size()) {
    size_t cr = list.find('\r', from);
    std::string_view line = list.substr(from, cr == std::string_view::npos ? std::string_view::npos : cr - from);
    from = cr == std::string_view::npos ? list.size() : cr + 1;
    while (from < list.size() && list[from] == '\n') ++from;
    if (line.empty()) continue;
    switch (line.back()) {
      case '<': add16(st.function_counts[1]); break;
      case '*': add16(st.function_counts[2]); break;
      case '^': add16(st.function_counts[3]); break;
      case '>': add16(st.function_counts[4]); break;
      case '+': add16(st.function_counts[5]); break;
      case '!': add16(st.function_counts[6]); break;
      default: break;
    }
  }
}

void set_scan_counters(StatsStore& st) {
  st.day_count = 30;
  st.busiest_day_calls = 9;
  st.busiest_day = "11/05/26";
  st.peak_day_minutes = 240;
  st.peak_day = "11/07/26";
  st.weekend_day_count = 8;
  st.weekday_day_count = 22;
  st.total_minutes = 3000;
  st.daytime_minutes = 1800;
  st.nighttime_minutes = 1200;
  st.weekend_minutes = 900;
  st.weekday_minutes = 2100;
  st.message_length_total = 50;
  st.message_length_count = 10;
  st.weekday_seen = 1;
  for (long long h = 1; h <= 24; ++h) st.calls_by_hour[h] = static_cast<Count>(h % 5);
  for (long long d = 1; d <= 7; ++d) st.calls_by_weekday[d] = static_cast<Count>(d);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform fp;
  std::string list = fuzz::bytes(data, size);
  fp.fs.add_file("\\PLUMO\\LOG3.LST", list);
  fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", "\"MARY JONES\",3,1,0,2,0\r\n\"ANN LEE\",1,0,1,0,4\r\n");
  fp.fs.add_file("\\BBS\\BULLET1.BBS", old_bulletin);
  RunState run(fp.platform());
  run.settings = fuzz::board_settings();
  build_start_texts(run);
  read_file_database(run);  // no FILEINFO.DAT: HF.DAT without ranks
  create_calendar_tables(run);
  count_scanned_lines(run.store, list);
  set_scan_counters(run.store);

  bool completed = false;
  try {
    collate_and_report(run);
    completed = true;
  } catch (const Failure& f) {
    error_exit(run, f.code);
  }
  if (completed) finish_run(run);

  auto bulletin = fp.fs.contents("\\BBS\\BULLET1.BBS");
  fuzz::require(bulletin.has_value(), "the bulletin is gone");
  if (completed) {
    fuzz::require(fuzz::is_complete_bulletin(*bulletin), "a completed run left an incomplete bulletin");
  } else {
    fuzz::require(*bulletin == old_bulletin, "a failed run changed the old bulletin");
  }
  fuzz::require(!fp.fs.exists("\\BBS\\BULLET1.$$$"), "the temporary bulletin was left behind");
  fuzz::require(*fp.fs.contents("\\PLUMO\\LOG3.LST") == list, "the passes changed the event list");
  return 0;
}
