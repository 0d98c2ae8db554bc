#include "report/bulletin_file.h"

#include "platform/failure.h"
#include "report/output.h"
#include "report/report_json.h"
#include "report/report_page.h"

#include <memory>
#include <vector>

namespace vortalux {

namespace {

// The printed copy's spool file, beside the bulletin; used only for a copy too long to be
// kept in memory.
std::string print_spool_name(const Settings& s) { return s.bbs_path + "\\BULLET" + s.bulletin_number + ".$PR"; }

void probe_printer(ReportContext& ctx) {
  ctx.handling = Handling::printer;
  try {
    ctx.printer.probe();
  } catch (const Failure& f) {
    if (!is_printer_code(f.code)) throw;
    ctx.settings.print_copy = 0;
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
  return s.bbs_path + "\\BULLET" + s.bulletin_number + ".BBS";
}

void open_bulletin(ReportContext& ctx) {
  ReportOutput& out = ctx.output;
  out.bulletin_path = bulletin_file_name(ctx.settings);
  // The old bulletin is replaced only when the new one is complete. What the deletion
  // of the old one would have refused is refused here, before anything is written.
  switch (ctx.fs.kind(out.bulletin_path)) {
    case PathKind::missing:
    case PathKind::file:
      break;
    case PathKind::read_only_file:
    case PathKind::directory:
      fail(code::path_file_access_error);
  }
  // The temporary name is kept only once the file exists, so that a failed creation
  // never has the discard delete a file of that name that this run did not make.
  std::string temp = ctx.settings.bbs_path + "\\BULLET" + ctx.settings.bulletin_number + ".$$$";
  out.bulletin = ctx.fs.create(temp);
  out.bulletin_temp_path = temp;
}

void open_bulletin_files(ReportContext& ctx) {
  // The old bulletin is not deleted here but checked: the new one goes to a temporary
  // file that takes the old one's place only when the report is complete, so a failed
  // run leaves the board its bulletin. An old bulletin that could not have been deleted
  // (read-only, or a directory) ends the run with 75 before anything is written; a
  // missing one is fine.
  open_bulletin(ctx);
  if (ctx.settings.print_copy) probe_printer(ctx);

  show_at(ctx.screen, 7, 1, "Collating User data ");
  if (ctx.settings.show_details) {
    show_at(ctx.screen, 5, 42, "Calls   Msgs   U/L   D/L   CXR");
    show_at(ctx.screen, 6, 1, ctx.screen_rule);
    show_at(ctx.screen, 8, 1, ctx.screen_rule);
  }
}

void commit_bulletin(ReportContext& ctx) {
  ReportOutput& out = ctx.output;
  if (!out.bulletin) return;
  out.bulletin->close();
  out.bulletin.reset();
  // The page and the JSON are written whole before anything is put in place, so a
  // failure there keeps the old bulletin, page and JSON alike; the staged files delete
  // themselves when the run fails.
  std::vector<std::unique_ptr<StagedFile>> staged;
  ReportOutput::Exports& ex = out.exports;
  auto stage = [&](const std::string& path, const std::string& bytes) {
    try {
      staged.push_back(ex.files->stage(path, bytes));
    } catch (const Failure&) {
      ex.failed_path = path;
      throw;
    }
  };
  if (ex.wanted() && ex.files) {
    if (!ex.html_path.empty()) stage(ex.html_path, report_page(out.figures));
    if (!ex.json_path.empty()) stage(ex.json_path, report_json(out.figures));
  }
  ctx.fs.rename(out.bulletin_temp_path, out.bulletin_path);
  out.bulletin_temp_path.clear();
  // A rename that fails now, after the bulletin's, is as unlikely as the bulletin's own;
  // the run then fails with the new bulletin in place.
  for (auto& file : staged) file->commit();
}

void discard_bulletin(ReportOutput& out, FileSystem& fs) noexcept {
  out.bulletin.reset();
  if (out.bulletin_temp_path.empty()) return;
  try {
    fs.remove(out.bulletin_temp_path);
  } catch (...) {
  }
  out.bulletin_temp_path.clear();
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
  if (!hand_over_printed_copy(ctx.output, ctx.printer)) ctx.settings.print_copy = 0;
}

void close_report_output(ReportOutput& out, FileSystem& fs, Printer& printer) {
  discard_bulletin(out, fs);
  hand_over_printed_copy(out, printer);
}

}  // namespace vortalux
