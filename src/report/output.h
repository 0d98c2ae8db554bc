// The way every bulletin line reaches the bulletin file, the screen and the printer,
// in that order.
#pragma once

#include <string>
#include <string_view>

#include "report/report_context.h"

namespace vortalux {

void emit_line(ReportContext& ctx, std::string_view text);           // text and a line end
void emit_text(ReportContext& ctx, std::string_view text);           // text without a line end
void emit_rule(ReportContext& ctx);                                  // the rule line
void emit_line_ruled(ReportContext& ctx, std::string_view text);     // emit_line, then emit_rule
void emit_centred_ruled(ReportContext& ctx, std::string_view text);  // centred_text, then emit_line_ruled

// The text with blanks before it that centre it on a line of 76; a text longer than
// the line is an illegal argument.
std::string centred_text(std::string_view text);

// The pieces, for the few places that write to one output or field by field.
void bulletin_write(ReportContext& ctx, std::string_view bytes);
// Adds to the printed copy while print_copy is on. Nothing is sent yet: the copy goes to
// the print queue whole, so a queue's failure cannot stop the report halfway.
void printer_write(ReportContext& ctx, std::string_view bytes);
// Screen only: screen_rule and a line end.
void screen_rule_line(ReportContext& ctx);

}  // namespace vortalux
