// Texts of the report as they leave for the web page and the JSON: the board's bytes
// (code page 437) as UTF-8, HTML-escaped for the page, and the values the bulletin shows
// as text read back as numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vortalux {

// Each byte from 128 up as the UTF-8 of its code page 437 glyph, as the terminal shows it;
// a control byte (below 32, and 127) as '?', as the stderr notices show one.
std::string cp437_to_utf8(std::string_view bytes);
// cp437_to_utf8, with &, <, >, " and ' as character references.
std::string html_text(std::string_view bytes);
// The number a shown value stands for ("22.2%" 22.2, ".1" 0.1, " 0%      " 0); nothing for
// a text that is no number ("(N/A)").
std::optional<double> shown_number(std::string_view text);
// The text without its leading and trailing blanks.
std::string trimmed_text(std::string_view text);

}  // namespace vortalux
