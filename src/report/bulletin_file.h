// The bulletin file: written to a temporary file beside the old bulletin and put in its
// place in one step only when the report is complete, so a failed run keeps the old one.
#pragma once

#include <string>
#include <vector>

#include "platform/failure.h"

#include "report/report_context.h"

namespace vortalux {

std::string bulletin_file_name(const Settings& s);  // bbs_path\BULLETn.BBS
// The printed copy's name in the print queue: "BULLETn.BBS mm/dd/yy-mm/dd/yy".
std::string print_job_title(const Settings& s);
// Reads the copy's lines and gives it its pages of page_lines printed lines.
void lay_out_printed_copy(PrintJob& job, int page_lines);

// A failure of the web page or the JSON as it was staged or put in place: the failure's
// code with the host path of the file, for the run's line.
struct ExportFailure : Failure {
  ExportFailure(const Failure& f, std::string host) : Failure(f), host_path(std::move(host)) {}
  std::string host_path;
};
// Begins the bulletin's replacement: fails with 75 when an old bulletin is there that
// could not be replaced (read-only, or a directory of that name); a missing old bulletin
// is fine. Then creates the temporary file.
void open_bulletin(ReportContext& ctx);
// The bulletin opened as open_bulletin does, then, with print_copy, the printer probed
// under the printer handling: the printed copy begun with a blank line, or print_copy
// switched off when no copy can be printed (out.printer_message then says why). Then the
// collation's heading on the screen.
void open_bulletin_files(ReportContext& ctx);
// Ends the bulletin (ReplacementFile::commit) and writes the page and the JSON, when asked
// for, to temporary files beside their targets (Exports::staged). On a drive that holds
// replacements back (StagingFileSystem) nothing is in place yet: put_exports_in_place and
// the drive's own put_in_place do that.
void finish_bulletin(ReportContext& ctx);
// Waits until the staged page and JSON are on the disk; a failure names the file.
void settle_exports(ReportOutput& out);
// Puts the staged page and JSON in place. Gives the paths whose folder could not be
// flushed after the rename.
std::vector<std::string> put_exports_in_place(ReportOutput& out);
// Drops the bulletin being written: its temporary file is deleted, quietly; the old
// bulletin stays as it was.
void discard_bulletin(ReportOutput& out) noexcept;
// Hands the printed copy collected so far (if any) to the print queue and forgets it,
// laid out in pages first unless the queue takes the bulletin's bytes. False when the
// queue refused it; out.printer_message then holds the warning for standard error,
// naming the queue and its words.
bool hand_over_printed_copy(ReportOutput& out, Printer& printer);
// The complete report's copy handed over; a refused one switches print_copy off. The run
// goes on either way: a queue that refuses a copy must not cost the board its bulletin.
void finish_printed_copy(ReportContext& ctx);
// For the run's exits: the bulletin being written discarded, the copy printed until then
// handed over.
void close_report_output(ReportOutput& out, Printer& printer);

}  // namespace vortalux
