#include "report/bulletin_file.h"

#include "core/board_files.h"
#include "core/start_texts.h"
#include "platform/failure.h"
#include "report/output.h"
#include "report/report_json.h"
#include "report/report_page.h"

#include <memory>
#include <utility>
#include <vector>

namespace vortalux {

namespace {

// The printed copy's spool file, beside the bulletin; used only for a copy too long to be
// kept in memory.
std::string print_spool_name(const Settings& s) { return board_files::print_spool(s.bbs_path, s.bulletin_number); }

void probe_printer(ReportContext& ctx) {
  try {
    ctx.printer.probe();
  } catch (const Failure& f) {
    if (!is_printer_code(f.code)) throw;
    ctx.output.printing = false;
    return;
  }
  ctx.output.print_job = std::make_unique<PrintJob>(ctx.fs, print_spool_name(ctx.settings));
  // The copy begins with a line holding one blank, as the printer check always sent.
  printer_write(ctx, " ");
  printer_write(ctx, "\r\n");
}

void show_at(Screen& s, int row, int col, const std::string& text) {
  s.locate(row, col);
  s.write(text);
}

}  // namespace

std::string bulletin_file_name(const Settings& s) {
  return board_files::bulletin(s.bbs_path, s.bulletin_number);
}

void open_bulletin(ReportContext& ctx) {
  ReportOutput& out = ctx.output;
  out.bulletin_path = bulletin_file_name(ctx.settings);
  // The old bulletin is replaced only when the new one is complete. What the deletion
  // of the old one would have refused (a read-only bulletin, a directory of that name)
  // is refused by the replacement before anything is written.
  out.bulletin = ctx.fs.replace(out.bulletin_path);
}

void open_bulletin_files(ReportContext& ctx) {
  // The old bulletin is not deleted here but checked: the new one goes to a temporary
  // file that takes the old one's place only when the report is complete, so a failed
  // run leaves the board its bulletin. An old bulletin that could not have been deleted
  // (read-only, or a directory) ends the run with 75 before anything is written; a
  // missing one is fine.
  open_bulletin(ctx);
  ctx.output.printing = ctx.settings.print_copy != 0;
  if (ctx.output.printing) probe_printer(ctx);

  show_at(ctx.screen, 7, 1, "Collating User data ");
  if (ctx.settings.show_details) {
    show_at(ctx.screen, 5, 42, "Calls   Msgs   U/L   D/L   CXR");
    show_at(ctx.screen, 6, 1, start_texts::screen_rule());
    show_at(ctx.screen, 8, 1, start_texts::screen_rule());
  }
}

void finish_bulletin(ReportContext& ctx) {
  ReportOutput& out = ctx.output;
  if (!out.bulletin) return;
  // The page and the JSON are written in full before anything is put in place, so that a
  // page or JSON whose folder is missing or refuses files fails the run with the old
  // bulletin, page and JSON all kept. The staged files delete themselves when the run
  // fails before they are put in place.
  ReportOutput::Exports& ex = out.exports;
  auto stage = [&](const std::string& path, const std::string& bytes) {
    try {
      ex.staged.emplace_back(path, ex.files->stage(path, bytes));
    } catch (const Failure& f) {
      throw ExportFailure(f, path);
    }
  };
  if (ex.wanted() && ex.files) {
    if (!ex.html_path.empty()) stage(ex.html_path, report_page(out.figures));
    if (!ex.json_path.empty()) stage(ex.json_path, report_json(out.figures));
  }
  out.bulletin->commit();
  out.bulletin.reset();
}

void settle_exports(ReportOutput& out) {
  for (auto& [path, file] : out.exports.staged) {
    try {
      file->settle();
    } catch (const Failure& f) {
      throw ExportFailure(f, path);
    }
  }
}

std::vector<std::string> put_exports_in_place(ReportOutput& out) {
  std::vector<std::string> unflushed;
  auto& staged = out.exports.staged;
  while (!staged.empty()) {
    try {
      if (!staged.front().second->commit()) unflushed.push_back(staged.front().first);
    } catch (const Failure& f) {
      throw ExportFailure(f, staged.front().first);
    }
    staged.erase(staged.begin());
  }
  return unflushed;
}

void discard_bulletin(ReportOutput& out) noexcept {
  out.bulletin.reset();
  out.exports.staged.clear();
}

bool hand_over_printed_copy(ReportOutput& out, Printer& printer) {
  if (!out.print_job) return true;
  std::unique_ptr<PrintJob> job = std::move(out.print_job);
  PrintOutcome outcome = printer.submit(*job);
  if (outcome.accepted) return true;
  std::string queue = printer.destination().empty() ? "the default print queue" : "print queue " + printer.destination();
  out.printer_message = "vortalux: " + queue + " refused the printed copy (" + outcome.message + "); printing is off";
  return false;
}

void finish_printed_copy(ReportContext& ctx) {
  if (!hand_over_printed_copy(ctx.output, ctx.printer)) ctx.output.printing = false;
}

void close_report_output(ReportOutput& out, Printer& printer) {
  discard_bulletin(out);
  hand_over_printed_copy(out, printer);
}

}  // namespace vortalux
