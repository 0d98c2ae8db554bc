// What the scan's phases are given: the settings, the store, the file system, the screen
// for the progress row, the status display, where the event list's bytes go besides the
// file, and how the scan divides a long period among threads. The run owns all of it.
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

struct ScanContext {
  // period_end moves back when the log runs out before it.
  Settings& settings;
  // The calendar tables and the exclusion list; the scan's totals are added at its end.
  StatsStore& store;
  FileSystem& fs;
  Screen& screen;  // row 3: the working header and the progress display
  StatusDisplay& status;
  // The scan's totals as they were added to the store, for whoever compares scans.
  ScanTotals& totals;
  // Gets every byte of the event list as it is written, when given.
  EventSink* event_sink = nullptr;
  ScanAheadOptions scan_ahead = {};
};

}  // namespace vortalux
