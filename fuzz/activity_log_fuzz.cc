// The activity log line loop over a log of any bytes, with the board's settings and one
// excluded caller.
#include "fuzz_support.h"
#include "logscan/calendar.h"
#include "logscan/scanner.h"
#include "platform/failure.h"
#include "platform/fake_platform.h"
#include "run/control.h"

using namespace vortalux;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FakePlatform fp;
  fp.fs.add_file("\\BBS\\ACTIVITY.LOG", fuzz::bytes(data, size));
  fp.fs.add_file("\\PLUMO\\DELOG3.LST", "RAY DUNMORE\r\n");
  RunState run(fp.platform());
  run.settings = fuzz::board_settings();
  build_start_texts(run);
  create_calendar_tables(run);
  load_exclusion_list(run);
  bool ended = false;
  try {
    scan_activity_log(run);
    ended = true;
  } catch (const Failure&) {
  } catch (const QuietExit&) {
  }
  const StatsStore& st = run.store;
  if (ended) {
    fuzz::require(st.busiest_day_calls != 0, "a scan without calls went on to the collation");
    fuzz::require(fp.fs.contents("\\PLUMO\\LOG3.LST").has_value(), "no event list after a scan");
  }
  // The scan writes the event list and nothing else.
  for (const auto& f : fp.fs.files()) {
    fuzz::require(f == "BBS\\ACTIVITY.LOG" || f == "PLUMO\\DELOG3.LST" || f == "PLUMO\\LOG3.LST",
                  "the scan wrote a file other than the event list");
  }
  fuzz::require(fp.fs.contents("\\BBS\\ACTIVITY.LOG")->size() == size, "the scan changed the log");
  return 0;
}
