// The number text: how every number becomes text in the bulletin and on the screen
// (a sign position, no zero before the point, 16 significant digits, exponent form
// below 0.1).
#pragma once

#include <string>

namespace vortalux {

std::string number_text(double v);
// The number text without its sign position (for non-negative values: the digits).
std::string plain_number_text(double v);

}  // namespace vortalux
