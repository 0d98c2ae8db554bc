// Texts that come from the board's files (caller names, file names, dates and bulletin
// numbers of the log, file names of the file database) as the bulletin, the screen and
// the printout show them.
#pragma once

#include <string>
#include <string_view>

namespace vortalux {

// Whether the byte is a control character: 0x00 to 0x1F and 0x7F.
inline bool is_control_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 || b == 0x7F;
}

// The text with every control byte shown as '?'. Anyone who can call the board can put
// bytes into these texts (an uploaded file's name, a caller's name), and callers read
// the bulletin through their terminals: an ESC or BEL shown as it stands would be a
// terminal control sent to all of them. Every other byte stays, and so does the length,
// so that every field keeps its width. Texts the sysop writes (header lines, labels, the
// sysop's name) do not go through this: a sysop may colour a bulletin on purpose.
inline std::string shown_text(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) {
    if (is_control_byte(c)) c = '?';
  }
  return shown;
}

}  // namespace vortalux
