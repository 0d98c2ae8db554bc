// Reading a number from a text: leading blanks are passed over, reading stops at the
// first character that cannot continue the number, and a text without one gives 0.
#pragma once

#include <string_view>

namespace vortalux {

// Sign, digits with one point, and an exponent after E or D ("1.5E2", "-3", ".25").
// A value too large for a double comes back infinite, so storing it fails as an overflow.
double number_value(std::string_view text);

}  // namespace vortalux
