// What the scan's phases are given: the settings, the store, the file system, the screen
// for the progress row, the status display, where the event list's bytes go besides the
// file, and how the scan divides a long period among threads. The run owns all of it.
// What the scan found comes back as a ScanResult.
#pragma once

#include <cstddef>

#include "core/event_sink.h"
#include "core/settings.h"
#include "core/status_display.h"
#include "core/store.h"
#include "logscan/scan_counts.h"
#include "platform/file_system.h"
#include "platform/screen.h"

namespace vortalux {

// How the scan divides a long period among threads: how many (-1: as many as the machine
// has cores to spare, 0: none), the size of the stretches they take, and how long a
// stretch may grow while no caller's log-on line comes to begin the next one. Tests make
// them small.
struct ScanAheadOptions {
  int workers = -1;
  size_t stretch_bytes = 1 << 18;
  size_t longest_stretch = 1 << 22;
};

// What a scan found.
struct ScanResult {
  // The period's end as the scan took it: period_end, or the last date of a log that ran
  // out before it (that date stands in the bulletin's header).
  std::string period_end;
  // The whole period lies before the log ("START DATE PRIOR TO ACTIVITY LOG!" shown).
  bool period_before_log = false;
  // The scan's counts and days, as they were added to the store.
  ScanTotals totals;
  // A period without a call ends the run without a bulletin.
  bool no_calls() const { return period_before_log || totals.days.busiest_day_calls == 0; }
};

struct ScanContext {
  const Settings& settings;
  // The calendar tables and the exclusion list; the scan's totals are added at its end.
  StatsStore& store;
  FileSystem& fs;
  Screen& screen;  // row 3: the working header and the progress display
  StatusDisplay& status;
  // Gets every byte of the event list as it is written, when given.
  EventSink* event_sink = nullptr;
  ScanAheadOptions scan_ahead = {};
};

}  // namespace vortalux
