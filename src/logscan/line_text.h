// Position tests on the bytes of a log line, in place: positions count from 1 and a
// position beyond the end of the line holds no character, so a test that would reach
// past the end fails instead of reading outside the line.
#pragma once

#include <cstddef>
#include <string_view>

namespace vortalux {

inline constexpr int no_char = -1;

// The byte at position pos (from 1) as 0..255, or no_char beyond the end.
inline int char_at(std::string_view s, size_t pos) {
  if (pos < 1 || pos > s.size()) return no_char;
  return static_cast<unsigned char>(s[pos - 1]);
}

// True when the characters from position pos on begin with t.
inline bool text_at(std::string_view s, size_t pos, std::string_view t) {
  return pos >= 1 && pos - 1 <= s.size() && s.size() - (pos - 1) >= t.size() &&
         s.compare(pos - 1, t.size(), t) == 0;
}

inline bool is_digit_char(int c) { return c >= '0' && c <= '9'; }

// Up to len characters from position pos (from 1); empty when pos lies beyond the end.
inline std::string_view mid(std::string_view s, size_t pos, size_t len = std::string_view::npos) {
  if (pos < 1 || pos > s.size()) return {};
  return s.substr(pos - 1, len);
}

// The last len characters, or the whole text when it is shorter.
inline std::string_view right(std::string_view s, size_t len) {
  return s.size() <= len ? s : s.substr(s.size() - len);
}

// The number a text begins with: leading blanks passed over, an optional sign, digits
// with an optional decimal point; reading stops at the first character that cannot
// continue the number, and no number reads as 0.
double leading_number(std::string_view s);

}  // namespace vortalux
