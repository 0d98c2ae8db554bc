// Code page 437, the bulletin's character set, as Unicode: one mapping for everything that
// leaves the program as UTF-8 (the terminal, a print queue that reads text as UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vortalux {

// The UTF-8 text of the glyph that code page 437 shows for byte b; byte 0 is a blank.
// Bytes 1 to 31 and 127 are their PC glyphs too, never control characters.
std::string_view cp437_glyph(uint8_t b);

// Appends text of code page 437 as UTF-8 for a page of paper: CR, LF, form feed and tab
// stay the controls they are, as they lay out the page; every other byte becomes its
// glyph as on the screen, so that no byte of the board's data reaches a printer as a
// control of its own.
void append_printable_utf8(std::string& out, std::string_view text);
// Appends every byte of text as its glyph, controls too: for the lines of a copy laid
// out in pages, whose line and page ends are the layout's own.
void append_glyphs_utf8(std::string& out, std::string_view text);
// The glyph of byte b as one UTF-16 unit (every glyph of the code page is one).
char16_t cp437_char16(uint8_t b);

}  // namespace vortalux
