// The state of one run, shared by all its phases: the outside services, the settings,
// the statistics store, the error handling in force and the report's output state.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "core/handling.h"
#include "core/settings.h"
#include "core/store.h"
#include "logscan/scan_context.h"
#include "stats/tally_feed.h"

namespace vortalux {

struct RunState {
  explicit RunState(const Platform& p) : platform(p) {}

  Platform platform;
  Settings settings;
  StatsStore store;
  Handling handling = Handling::common_exit;

  // Built at start-up.
  std::string title_line;
  std::string file_rule;
  std::string screen_rule;

  // Report output state.
  std::string report_line;
  int16_t fmt_value = 0;
  int16_t fmt_base = 0;
  int16_t fmt_mode = 0;
  int chart_label_flag = 0;

  // The bulletin being written: a temporary file beside the old bulletin, put in its
  // place only when the report is complete.
  std::unique_ptr<OutputFile> bulletin;
  std::string bulletin_path;       // bbs_path\BULLETn.BBS
  std::string bulletin_temp_path;  // bbs_path\BULLETn.$$$ while it is being written
  bool printing = false;           // a printed copy has been started

  // The event list, open from the opening of the bulletin files to the end of the
  // second collation pass.
  std::unique_ptr<InputFile> event_list;
  // The collation's counts, gathered from the event list while the scan writes it; the
  // collation takes them over as its first pass begins.
  std::unique_ptr<TallyFeed> event_feed;
  // With show_details, a second tally beside it keeps the display, on a thread of its own.
  std::unique_ptr<TallyFeed> display_feed;
  EventTally event_tally;

  // How the scan divides a long period among threads; tests make the stretches small.
  ScanAheadOptions scan_ahead;
  // The scan's totals, as it added them to the store.
  ScanTotals scan_totals;
};

}  // namespace vortalux
