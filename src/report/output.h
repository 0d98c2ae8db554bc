// The way every bulletin line reaches the bulletin file, the screen and the printer,
// in that order.
#pragma once

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace vortalux {

void emit_line(RunState& run);           // report_line and a line end
void emit_text(RunState& run);           // report_line without a line end
void emit_rule(RunState& run);           // the rule line
void emit_line_ruled(RunState& run);     // emit_line, then emit_rule
void emit_centred_ruled(RunState& run);  // centres report_line, then emit_line_ruled

// The same with the text put into report_line first.
void emit_line(RunState& run, std::string text);
void emit_text(RunState& run, std::string text);
void emit_line_ruled(RunState& run, std::string text);
void emit_centred_ruled(RunState& run, std::string text);

// The pieces, for the few places that write to one output or field by field.
void bulletin_write(RunState& run, std::string_view bytes);
// Prints while print_copy is on; a printer failure under the printer handling switches
// printing off and the report goes on.
void printer_write(RunState& run, std::string_view bytes);
// Screen only: screen_rule and a line end.
void screen_rule_line(RunState& run);

}  // namespace vortalux
