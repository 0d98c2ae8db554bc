// The exclusion list over any bytes: the first two bytes give excluded_user_count, the
// rest is DELOG3.LST. A short fixed log is then scanned, so that every caller is looked up.
#include "fuzz_support.h"
#include "logscan/calendar.h"
#include "logscan/scanner.h"
#include "platform/failure.h"
#include "logscan/test_scan_context.h"

using namespace vortalux;

namespace {

// The three calls fall on 11/01/26 to 11/03/26, inside the period that board_settings gives. Two
// end with a normal log-off and one with a dropped carrier.
const char* const log_text =
    "-- This callers log was created on 10/31/26\r\n"
    "----------------------------------------\r\n"
    "09:15  MARY JONES at 1200 baud on Sun, 11/01/26\r\n"
    "      * Bulletin #1 read.\r\n"
    "09:41 Signed off NORMALLY.  Time Logged: 26 with 34 minutes remaining.\r\n"
    "----------------------------------------\r\n"
    "20:12  RAY DUNMORE at 2400 baud on Mon, 11/02/26\r\n"
    "      * 12 line message left in \"General\"\r\n"
    "20:31 Off by DROPPING CARRIER.  Time Logged: 19 with 41 minutes remaining.\r\n"
    "----------------------------------------\r\n"
    "22:46  ANN LEE at 9600 baud on Tue, 11/03/26\r\n"
    "      * File [GAME.ZIP] downloaded from area [A] using Ymodem\r\n"
    "23:01 Signed off NORMALLY.  Time Logged: 15 with 45 minutes remaining.\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both count bytes must be there; an input of exactly two bytes gives an empty exclusion list.
  if (size < 2) return 0;
  TestScanContext t;
  FakePlatform& fp = t.fp;
  Settings& settings = t.settings;
  StatsStore& store = t.store;
  ScanContext& ctx = t.ctx;
  fp.fs.add_file("\\PLUMO\\DELOG3.LST", fuzz::bytes(data + 2, size - 2));
  fp.fs.add_file("\\BBS\\ACTIVITY.LOG", log_text);
  settings = fuzz::board_settings();
  // Low byte first: 03 00 gives 3, and FF FF gives 65535, which the cast turns into -1. This must
  // follow the assignment of board_settings, which replaces the whole settings, and come before
  // the list is loaded.
  settings.excluded_user_count = static_cast<int16_t>(data[0] | data[1] << 8);
  create_calendar_tables(store);
  try {
    load_exclusion_list(ctx);
  } catch (const Failure&) {
    // The file was added above, so no count, even a negative one or one beyond the lines of the
    // list, may make the load fail.
    fuzz::finding("reading an existing exclusion list failed");
  }
  const long long count = settings.excluded_user_count;
  // A zero or negative count allows no entries at all; for -1 the limit is 0.
  fuzz::require(store.excluded_users.upper() <= (count > 0 ? count : 0),
                "the exclusion list table is larger than excluded_user_count");
  for (long long k = 1; k <= store.excluded_users.upper(); ++k) {
    fuzz::require(store.excluded_users[k].size() <= 255, "an excluded name longer than a line");
  }
  try {
    // A failure of the scan is accepted here, since the target only asks that a scan with such a
    // list ends in an orderly way.
    scan_activity_log(ctx);
  } catch (const Failure&) {
  }
  return 0;
}
