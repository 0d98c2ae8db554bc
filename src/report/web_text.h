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
// A header line as HTML: its ANSI colour sequences (ESC [ n;...m: 0 reset, 1 bold, 5
// blink, 22 and 25 their ends, 30-37 and 39 the text colour, 40-47 and 49 the background)
// drawn as spans of the 16 PC colours, bold as the bright colours and blink as bold; every
// other control byte, and an ESC that begins no such sequence, is '?' as elsewhere.
// `coloured` is set when the line held a colour sequence.
std::string ansi_line_html(std::string_view bytes, bool& coloured);
// The line's text without its colour sequences.
std::string without_ansi(std::string_view bytes);

// A date of the log's form MM/DD/YY as ISO 8601 (YYYY-MM-DD, years 80 to 99 in the 1900s
// and 00 to 79 in the 2000s, as the scan reads them); nothing for a text that is no such
// date.
std::optional<std::string> iso_date(std::string_view mmddyy);
// A shown value with the zero before its decimal point that the bulletin leaves out
// (".1" as "0.1", "-.5%" as "-0.5%"), without its blanks.
std::string with_leading_zero(std::string_view shown);
// The text without its leading and trailing blanks.
std::string trimmed_text(std::string_view text);

}  // namespace vortalux
