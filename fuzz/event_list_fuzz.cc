// The three event list passes over a LOG3.LST of any bytes, then the report, with the
// scan's counters as a scan of that list would have left them. The same run is made
// with the counts gathered from the list's bytes as a scan hands them over, in chunks,
// and with the progress display off: the bulletin, and the screen where the display is
// the same, must not differ.
#include "filedb/file_database.h"
#include "fuzz_support.h"
#include "logscan/calendar.h"
#include "platform/failure.h"
#include "testing/fake_platform.h"
#include "report/report.h"
#include "run/control.h"
#include "run/run.h"
#include "stats/collation.h"
#include "core/int16.h"
#include "stats/tally_feed.h"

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

struct Outcome {
  bool completed = false;
  std::string bulletin;
  std::vector<std::string> rows;
};

// One run over the list; chunk, when not 0, hands the list over as a scan would, in
// pieces of that size.
Outcome run_over(const std::string& list, size_t chunk, int show_details) {
  FakePlatform fp;
  fp.fs.add_file("\\PLUMO\\LOG3.LST", list);
  fp.fs.add_file("\\PLUMO\\ZAVIVO.DAT", "\"MARY JONES\",3,1,0,2,0\r\n\"ANN LEE\",1,0,1,0,4\r\n");
  fp.fs.add_file("\\BBS\\BULLET1.BBS", old_bulletin);
  RunState run(fp.platform());
  run.settings = fuzz::board_settings();
  run.settings.show_details = show_details;
  write_popular_files(run.platform.fs, start_texts::file_rule(), rank_file_database(run.platform.fs, run.settings.bbs_path));  // no FILEINFO.DAT: HF.DAT without ranks
  create_calendar_tables(run.store);
  count_scanned_lines(run.store, list);
  set_scan_counters(run.store);
  if (chunk != 0) {
    TallyFeed& feed = run.gathered.start_feed();
    for (size_t at = 0; at < list.size(); at += chunk) feed.take(std::string_view(list).substr(at, chunk));
  }

  Outcome out;
  try {
    collate_and_report(run);
    // The run's new files go in place together once the report is complete.
    put_new_files_in_place(run);
    out.completed = true;
  } catch (const Failure& f) {
    error_exit(run, f.code);
  }
  if (out.completed) finish_run(run);

  auto bulletin = fp.fs.contents("\\BBS\\BULLET1.BBS");
  fuzz::require(bulletin.has_value(), "the bulletin is gone");
  if (out.completed) {
    fuzz::require(fuzz::is_complete_bulletin(*bulletin), "a completed run left an incomplete bulletin");
  } else {
    fuzz::require(*bulletin == old_bulletin, "a failed run changed the old bulletin");
  }
  fuzz::require(!fp.fs.exists("\\BBS\\BULLET1.$$$"), "the temporary bulletin was left behind");
  fuzz::require(*fp.fs.contents("\\PLUMO\\LOG3.LST") == list, "the passes changed the event list");
  out.bulletin = *bulletin;
  for (int r = 1; r <= 25; ++r) out.rows.push_back(fp.screen.row_text(r));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the chunk size; the rest is the list.
  const size_t chunk = 1 + data[0] % 97;
  std::string list = fuzz::bytes(data + 1, size - 1);
  Outcome read_back = run_over(list, 0, 1);
  Outcome gathered = run_over(list, chunk, 1);
  fuzz::require(read_back.completed == gathered.completed, "gathered counts ended the run otherwise");
  fuzz::require(read_back.bulletin == gathered.bulletin, "gathered counts gave another bulletin");
  fuzz::require(read_back.rows == gathered.rows, "gathered counts left another screen");
  Outcome quiet = run_over(list, chunk, 0);
  fuzz::require(read_back.completed == quiet.completed, "the display changed how the run ended");
  fuzz::require(read_back.bulletin == quiet.bulletin, "the display changed the bulletin");
  return 0;
}
