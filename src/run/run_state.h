// The state of one run, shared by all its phases: the outside services, the settings,
// the statistics store, the error handling in force and the report's output state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/staging_file_system.h"
#include "core/handling.h"
#include "core/settings.h"
#include "core/store.h"
#include "logscan/scan_context.h"
#include "report/report_context.h"
#include "run/options.h"
#include "stats/gathered_tally.h"

namespace vortalux {

struct RunState {
  explicit RunState(const Platform& p, RunOptions o = {})
      : staging(p.fs),
        platform{staging, p.screen, p.sound, p.clock, p.printer, p.programs, p.lock, p.host_files},
        options(std::move(o)) {}

  // The drive as the phases see it: every file the run writes is held back under its
  // temporary name, and read back from there, until the run puts them all in place at
  // once after its last point of failure.
  StagingFileSystem staging;
  Platform platform;
  RunOptions options;
  Settings settings;
  StatsStore store;
  Handling handling = Handling::common_exit;

  // The warnings noted so far, as whole lines (see warn()).
  std::vector<std::string> warnings;
  // How the activity log's lines end, read after the scan: "", "lf" (LF alone) or "empty".
  std::string log_ends;
  // Set once the report is complete and the normal end is reached.
  bool completed = false;

  // The report's output: the bulletin being written, the print job, the chart labels.
  ReportOutput report_output;

  // The collation's counts, gathered from the event list while the scan writes it; the
  // collation takes them over as its first pass begins.
  GatheredTally gathered;

  // How the scan divides a long period among threads; tests make the stretches small.
  ScanAheadOptions scan_ahead;
  // Every new file of the run has taken its old one's place.
  bool files_in_place = false;
};

// What the report is given of the run.
inline ReportContext report_context(RunState& run) {
  return ReportContext{.settings = run.settings,
                       .store = run.store,
                       .fs = run.platform.fs,
                       .screen = run.platform.screen,
                       .printer = run.platform.printer,
                       .output = run.report_output};
}

}  // namespace vortalux
