// What the report reads and writes: the settings and the store (read only), the drive
// (HF.DAT, ZAVIVO.DAT and the bulletin), the screen, the printer and the report's own output
// state. The run owns all of it and builds the context before the bulletin files are opened.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "core/store.h"
#include "report/figures.h"
#include "platform/devices.h"
#include "platform/file_system.h"
#include "platform/host_files.h"
#include "platform/print_job.h"
#include "platform/screen.h"

namespace vortalux {

// The report's output state, kept by the run so that its error exit can discard a
// bulletin being written and hand over the printed copy collected until then.
struct ReportOutput {
  // The bulletin being written: a temporary file beside the old bulletin, put in its
  // place only when the report is complete, deleted when it is dropped before.
  std::unique_ptr<ReplacementFile> bulletin;
  std::string bulletin_path;  // bbs_path\BULLETn.BBS
  // The printed copy, collected as the report writes it and handed to the print queue
  // whole: when the report is complete, or at an error exit as far as it got.
  std::unique_ptr<PrintJob> print_job;
  // The warning for standard error when the copy cannot be printed: no print queue to
  // take it, or the queue refused it.
  std::string printer_message;
  // The printed lines a page holds; the copy is laid out in pages of that many lines
  // unless the queue takes the bulletin's bytes unchanged.
  int page_lines = 66;
  // Whether a copy is printed: print_copy, switched off for the rest of the run when the
  // printer is missing or its queue refused the copy.
  bool printing = false;
  bool bulletin_replaced = false;  // the new bulletin has taken the old one's place
  // Which of two row-label styles the next chart row takes; it carries on from chart to chart.
  int chart_label_flag = 0;
  // The figures the sections work out, kept for the web page and the JSON.
  ReportFigures figures;
  // Where the page and the JSON go, when the command line asks for them: host paths,
  // written beside the bulletin when it is put in place.
  struct Exports {
    std::string html_path, json_path;
    // --history DIR: the folder that keeps each period's JSON, and the period as the run
    // was asked for it, which names the run's own file there.
    std::string history_dir;
    std::string period_start, period_end;
    HostFiles* files = nullptr;
    bool wanted() const { return !html_path.empty() || !json_path.empty() || !history_dir.empty(); }
    // Written in full and waiting to be put in place, with their paths.
    std::vector<std::pair<std::string, std::unique_ptr<StagedFile>>> staged;
  } exports;
  // Lines for standard error once the screen is left ("vortalux: warning: ..."), each a
  // cause that did not stop the run.
  std::vector<std::string> warnings;
};

struct ReportContext {
  const Settings& settings;
  const StatsStore& store;
  FileSystem& fs;
  Screen& screen;
  Printer& printer;
  ReportOutput& output;
};

}  // namespace vortalux
