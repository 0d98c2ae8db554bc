// Position tests on the bytes of a log line, in place: positions count from 1 and a
// position beyond the end of the line holds no character, so a test that would reach
// past the end fails instead of reading outside the line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The first byte c in [p, end), or end. Lines are short: 16 bytes at a time in place,
// without a library call per line.
inline const char* find_byte(const char* p, const char* end, char c) {
#ifdef __SSE2__
  const __m128i vc = _mm_set1_epi8(c);
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, vc));
    if (m != 0) return p + std::countr_zero(static_cast<unsigned>(m));
  }
#endif
  for (; p < end; ++p) {
    if (*p == c) return p;
  }
  return end;
}

// The index (from 0) of the first occurrence of t in s, or npos; t is not empty. The
// search goes by the last byte of t, which in the texts searched for here ("baud",
// "Time Logged:", "using", ...) is rare in the lines that do not hold them.
inline size_t find_text(std::string_view s, std::string_view t) {
  if (t.size() > s.size()) return std::string_view::npos;
  const size_t k = t.size() - 1;
  const char* d = s.data();
  const char* end = d + s.size();
  for (const char* h = find_byte(d + k, end, t[k]); h < end; h = find_byte(h + 1, end, t[k])) {
    if (std::memcmp(h - k, t.data(), k) == 0) return static_cast<size_t>(h - k - d);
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
