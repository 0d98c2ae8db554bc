// The texts made once at start-up and drawn by several phases: the title on the screen's
// first row and in the bulletin's header, the screen's rule of box-drawing lines, and the
// rule line of the files.
#pragma once

#include <string>

namespace vortalux {

std::string make_title_line();
inline std::string make_file_rule() { return std::string(76, '-'); }
inline std::string make_screen_rule() { return std::string(76, static_cast<char>(196)); }

}  // namespace vortalux
