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

// A text from the board's files (a DOS path, a value of the parameter file) as it stands
// inside a message line, which is UTF-8: control bytes as '?', the bytes from 128 up as
// their glyphs. Host names (folders, queues, a print queue's own words) are UTF-8 already
// and go into the line as they are.
std::string cp437_message_text(std::string_view text);

// A message line (UTF-8) as it is written to standard error: every control byte as '?',
// so that the line stays one line and sends the terminal no control of its own; every
// other byte as it is, so that the host's names read as the host spells them.
std::string message_line_bytes(std::string_view line);

}  // namespace vortalux
