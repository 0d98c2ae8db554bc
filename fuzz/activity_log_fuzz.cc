// The activity log line loop over a log of any bytes, with the board's settings and one
// excluded caller: scanned line by line, and in stretches on other threads, which must
// come to the same event list, counts, days and screen.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "logscan/calendar.h"
#include "logscan/scanner.h"
#include "platform/failure.h"
#include "logscan/test_scan_context.h"

using namespace vortalux;

namespace {

struct Scan : TestScanContext {
  bool ended = false;
  int failure = 0;
  bool quiet = false;
  ScanResult found;
};

std::unique_ptr<Scan> scan(const std::string& log, int workers, size_t stretch, bool details) {
  auto s = std::make_unique<Scan>();
  s->settings = fuzz::board_settings();
  s->fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log);
  s->fp.fs.add_file("\\PLUMO\\DELOG3.LST", "RAY DUNMORE\r\n");
  s->settings.show_details = details ? 1 : 0;
  s->ctx.scan_ahead = ScanAheadOptions{.workers = workers, .stretch_bytes = stretch, .longest_stretch = 4 * stretch};
  create_calendar_tables(s->store);
  load_exclusion_list(s->ctx);
  try {
    s->found = scan_activity_log(s->ctx);
    s->quiet = s->found.no_calls();
    s->ended = !s->quiet;
  } catch (const Failure& f) {
    s->failure = f.code;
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
  const StatsStore& st = whole->store;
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
  fuzz::require(whole->ended == parts->ended && whole->quiet == parts->quiet && whole->failure == parts->failure,
                "the scan in stretches ended otherwise");
  fuzz::require(whole->fp.fs.contents("\\PLUMO\\LOG3.LST") == parts->fp.fs.contents("\\PLUMO\\LOG3.LST"),
                "the scan in stretches wrote another event list");
  fuzz::require(whole->found.period_end == parts->found.period_end,
                "the scan in stretches ended the period elsewhere");
  fuzz::require(whole->found.totals == parts->found.totals, "the scan in stretches counted otherwise");
  fuzz::require(whole->status.messages == parts->status.messages, "the scan in stretches showed other messages");
  for (int r = 1; r <= 25; ++r) {
    fuzz::require(whole->fp.screen.row_text(r) == parts->fp.screen.row_text(r), "the scan in stretches left another screen");
  }
  return 0;
}
