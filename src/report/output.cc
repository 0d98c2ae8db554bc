/*
 * Sends report text to the bulletin, the screen and the printed copy, all reached through
 * ReportContext. The bulletin goes first, so a failure there leaves the other two without that
 * piece. The larger emit functions are built from the smaller ones, and line ends are written
 * separately for each output.
 */
#include "report/output.h"

#include "platform/failure.h"
#include "core/int16.h"
#include "core/start_texts.h"

namespace vortalux {

void bulletin_write(ReportContext& ctx, std::string_view bytes) {
  if (!ctx.output.bulletin) fail(code::bad_file_mode);
  ctx.output.bulletin->write(bytes);
}

void printer_write(ReportContext& ctx, std::string_view bytes) {
  // Printing that is off, or has no job, is passed over quietly, while a missing bulletin is a
  // failure.
  if (!ctx.output.printing || !ctx.output.print_job) return;
  ctx.output.print_job->append(bytes);
}

void screen_rule_line(ReportContext& ctx) {
  ctx.screen.write(start_texts::screen_rule());
  ctx.screen.line_end();
}

void emit_text(ReportContext& ctx, std::string_view text) {
  bulletin_write(ctx, text);
  ctx.screen.write(text);
  printer_write(ctx, text);
}

void emit_line(ReportContext& ctx, std::string_view text) {
  bulletin_write(ctx, text);
  bulletin_write(ctx, "\r\n");
  ctx.screen.write(text);
  ctx.screen.line_end();
  printer_write(ctx, text);
  printer_write(ctx, "\r\n");
}

void emit_rule(ReportContext& ctx) {
  bulletin_write(ctx, start_texts::file_rule());
  bulletin_write(ctx, "\r\n");
  screen_rule_line(ctx);
  printer_write(ctx, start_texts::file_rule());
  printer_write(ctx, "\r\n");
}

void emit_line_ruled(ReportContext& ctx, std::string_view text) {
  emit_line(ctx, text);
  emit_rule(ctx);
}

std::string centred_text(std::string_view text) {
  long long len = static_cast<long long>(text.size());
  // Halves go to the even number: 61 characters give 7.5, so 8 blanks. 77 give -0.5, which rounds
  // to zero and passes; 78 give -1 and fail.
  double n = round_even((76.0 - static_cast<double>(len)) / 2.0);
  if (n < 0) fail(code::illegal_argument);
  return std::string(static_cast<size_t>(n), ' ') + std::string(text);
}

void emit_centred_ruled(ReportContext& ctx, std::string_view text) { emit_line_ruled(ctx, centred_text(text)); }

}  // namespace vortalux
