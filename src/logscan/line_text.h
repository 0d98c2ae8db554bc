// Position tests on the bytes of a log line, in place: positions count from 1 and a
// position beyond the end of the line holds no character, so a test that would reach
// past the end fails instead of reading outside the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
  if (pos < 1 || pos - 1 > s.size() || s.size() - (pos - 1) < t.size()) return false;
  if (t.empty()) return true;
  // Most tests fail at the first byte: no compare call for those.
  const char* p = s.data() + pos - 1;
  return p[0] == t[0] && std::memcmp(p + 1, t.data() + 1, t.size() - 1) == 0;
}

// The index (from 0) of the first occurrence of t in s, or npos; t is not empty. The
// library searches for the last byte of t, which in the texts searched for here
// ("baud", "Time Logged:", "using", ...) is rare in the lines that do not hold them.
inline size_t find_text(std::string_view s, std::string_view t) {
  if (t.size() > s.size()) return std::string_view::npos;
  const size_t k = t.size() - 1;
  const char* d = s.data();
  const char* end = d + s.size();
  for (const char* at = d + k; at < end;) {
    const void* hit = std::memchr(at, t[k], static_cast<size_t>(end - at));
    if (hit == nullptr) break;
    const char* h = static_cast<const char*>(hit);
    if (std::memcmp(h - k, t.data(), k) == 0) return static_cast<size_t>(h - k - d);
    at = h + 1;
  }
  return std::string_view::npos;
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
