#include "report/output.h"

#include "platform/failure.h"
#include "core/int16.h"

namespace vortalux {

void bulletin_write(RunState& run, std::string_view bytes) {
  if (!run.bulletin) fail(code::bad_file_mode);
  run.bulletin->write(bytes);
}

void printer_write(RunState& run, std::string_view bytes) {
  if (!run.settings.print_copy) return;
  try {
    run.platform.printer.write(bytes);
  } catch (const Failure& f) {
    if (run.handling == Handling::printer && is_printer_code(f.code)) {
      run.settings.print_copy = 0;
      return;
    }
    throw;
  }
}

void screen_rule_line(RunState& run) {
  run.platform.screen.write(run.screen_rule);
  run.platform.screen.line_end();
}

void emit_text(RunState& run) {
  bulletin_write(run, run.report_line);
  run.platform.screen.write(run.report_line);
  printer_write(run, run.report_line);
}

void emit_line(RunState& run) {
  bulletin_write(run, run.report_line);
  bulletin_write(run, "\r\n");
  run.platform.screen.write(run.report_line);
  run.platform.screen.line_end();
  printer_write(run, run.report_line);
  printer_write(run, "\r\n");
}

void emit_rule(RunState& run) {
  bulletin_write(run, run.file_rule);
  bulletin_write(run, "\r\n");
  screen_rule_line(run);
  printer_write(run, run.file_rule);
  printer_write(run, "\r\n");
}

void emit_line_ruled(RunState& run) {
  emit_line(run);
  emit_rule(run);
}

void emit_centred_ruled(RunState& run) {
  long long len = static_cast<long long>(run.report_line.size());
  double n = round_even((76.0 - static_cast<double>(len)) / 2.0);
  if (n < 0) fail(code::illegal_argument);
  run.report_line.insert(0, static_cast<size_t>(n), ' ');
  emit_line_ruled(run);
}

void emit_line(RunState& run, std::string text) {
  run.report_line = std::move(text);
  emit_line(run);
}

void emit_text(RunState& run, std::string text) {
  run.report_line = std::move(text);
  emit_text(run);
}

void emit_line_ruled(RunState& run, std::string text) {
  run.report_line = std::move(text);
  emit_line_ruled(run);
}

void emit_centred_ruled(RunState& run, std::string text) {
  run.report_line = std::move(text);
  emit_centred_ruled(run);
}

}  // namespace vortalux
