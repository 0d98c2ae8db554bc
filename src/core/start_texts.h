// The texts drawn by several phases, the same in every run: the title on the screen's
// first row and in the bulletin's header, the screen's rule of box-drawing lines, and the
// rule line of the files.
#pragma once

#include <string>

namespace vortalux::start_texts {

const std::string& title_line();
const std::string& file_rule();    // 76 dashes
const std::string& screen_rule();  // 76 box-drawing lines (code page 437)

}  // namespace vortalux::start_texts
