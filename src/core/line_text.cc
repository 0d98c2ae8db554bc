/*
 * Sums a field's leading digits into a real value, then rounds that to 16 bits for fields the
 * header's integer path hands on.
 */
#include "core/line_text.h"

#include "core/int16.h"

namespace vortalux {

double leading_number(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  double value = 0;
  while (i < s.size() && is_digit_char(s[i])) value = value * 10 + (s[i++] - '0');
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    // "2.25" adds 2 * 0.1, then 5 * 0.01.
    for (++i; i < s.size() && is_digit_char(s[i]); ++i, scale /= 10) value += (s[i] - '0') * scale;
  }
  // "- 5" stops at the blank and gives -0, stored as 0.
  return negative ? -value : value;
}

int16_t rounded_real_number(std::string_view s) { return store16(leading_number(s)); }

}  // namespace vortalux
