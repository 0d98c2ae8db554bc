#include "report/bulletin_file.h"

#include "core/board_files.h"
#include "core/start_texts.h"
#include "platform/failure.h"
#include "report/history.h"
#include "report/output.h"
#include "report/print_pages.h"
#include "report/report_json.h"
#include "report/report_page.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace vortalux {

namespace {

// The printed copy's spool file, beside the bulletin; used only for a copy too long to be
// kept in memory.
std::string print_spool_name(const Settings& s) { return board_files::print_spool(s.bbs_path, s.bulletin_number); }

std::string queue_name(const Printer& printer) {
  return printer.destination().empty() ? "the default print queue" : "print queue " + printer.destination();
}

void probe_printer(ReportContext& ctx) {
  try {
    ctx.printer.probe();
  } catch (const Failure& f) {
    if (!is_printer_code(f.code)) throw;
    ctx.output.printing = false;
    std::string why = ctx.printer.unavailable();
    ctx.output.printer_message = "vortalux: warning: the printed copy is not printed: " +
                                 (why.empty() ? "there is no print queue" : why);
    return;
  }
  ctx.output.print_job = std::make_unique<PrintJob>(ctx.fs, print_spool_name(ctx.settings));
  ctx.output.print_job->set_title(print_job_title(ctx.settings));
  // The copy begins with a line holding one blank, as the printer check always sent.
  printer_write(ctx, " ");
  printer_write(ctx, "\r\n");
}

void show_at(Screen& s, int row, int col, const std::string& text) {
  s.locate(row, col);
  s.write(text);
}

}  // namespace

std::string print_job_title(const Settings& s) {
  return "BULLET" + s.bulletin_number + ".BBS " + s.period_start + "-" + s.period_end;
}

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
    std::string json = report_json(out.figures);
    // The history is read before the page is made, which shows its periods.
    std::optional<std::string> history_path;
    if (!ex.history_dir.empty()) {
      HistoryUpdate history =
          read_history(*ex.files, ex.history_dir, ex.period_start, ex.period_end, json, out.figures);
      for (std::string& w : history.warnings) out.warnings.push_back("vortalux: warning: " + w);
      history_path = history.path;
    }
    if (!ex.html_path.empty()) stage(ex.html_path, report_page(out.figures));
    if (!ex.json_path.empty()) stage(ex.json_path, json);
    if (history_path) stage(*history_path, json);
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

void lay_out_printed_copy(PrintJob& job, int page_lines) {
  std::vector<LineShape> shapes;
  std::string line;
  bool cr = false;
  job.read([&](std::string_view piece) {
    for (char ch : piece) {
      if (ch == '\n' && cr) {
        line.pop_back();
        shapes.push_back(shape_of_line(line));
        line.clear();
        cr = false;
        continue;
      }
      line.push_back(ch);
      cr = ch == '\r';
    }
  });
  if (!line.empty()) shapes.push_back(shape_of_line(line));
  job.set_pages(lay_out_pages(shapes, page_lines), std::clamp(page_lines, min_page_lines, max_page_lines));
}

bool hand_over_printed_copy(ReportOutput& out, Printer& printer) {
  if (!out.print_job) return true;
  std::unique_ptr<PrintJob> job = std::move(out.print_job);
  PrintOutcome outcome;
  try {
    if (printer.lays_out_pages()) lay_out_printed_copy(*job, out.page_lines);
    outcome = printer.submit(*job);
  } catch (const Failure& f) {
    // The spooled copy could not be read back.
    outcome = PrintOutcome{false, "the spooled copy could not be read (error " + std::to_string(f.code) + ")"};
  }
  if (outcome.accepted) return true;
  out.printer_message =
      "vortalux: warning: " + queue_name(printer) + " refused the printed copy (" + outcome.message + "); printing is off";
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
