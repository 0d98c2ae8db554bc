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

// Whether the L bytes at p are the L bytes at t, by loads of up to 8 bytes at a time:
// with L and t known where it is called, no compare call and no loop.
template <size_t L>
inline bool same_bytes(const char* p, const char* t) {
  if constexpr (L >= 8) {
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, t, 8);
    return a == b && same_bytes<L - 8>(p + 8, t + 8);
  } else if constexpr (L >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, t, 4);
    return a == b && same_bytes<L - 4>(p + 4, t + 4);
  } else if constexpr (L >= 2) {
    uint16_t a, b;
    std::memcpy(&a, p, 2);
    std::memcpy(&b, t, 2);
    return a == b && same_bytes<L - 2>(p + 2, t + 2);
  } else if constexpr (L == 1) {
    return *p == *t;
  } else {
    return true;
  }
}

// text_at for a text written out in the code, the form every position test of the scan
// takes: the same answer without a compare call.
template <size_t N>
inline bool text_at(std::string_view s, size_t pos, const char (&t)[N]) {
  constexpr size_t len = N - 1;
  if (pos < 1 || pos - 1 > s.size() || s.size() - (pos - 1) < len) return false;
  return same_bytes<len>(s.data() + pos - 1, t);
}

// Whether s ends with the text t written out in the code.
template <size_t N>
inline bool ends_with_text(std::string_view s, const char (&t)[N]) {
  constexpr size_t len = N - 1;
  return s.size() >= len && same_bytes<len>(s.data() + s.size() - len, t);
}

// The first byte c in [p, end), or end, where all of [begin, end) may be read (begin <=
// p). Lines are short: 16 bytes at a time in place, without a library call per line; the
// last few bytes are read with the 16 before end when the text is that long.
inline const char* find_byte(const char* begin, const char* p, const char* end, char c) {
#ifdef __SSE2__
  const __m128i vc = _mm_set1_epi8(c);
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    int m = _mm_movemask_epi8(_mm_cmpeq_epi8(v, vc));
    if (m != 0) return p + std::countr_zero(static_cast<unsigned>(m));
  }
  if (p < end && end - begin >= 16) {
    const char* q = end - 16;
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // The bytes before p were searched already (or lie before the search).
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vc))) >> (p - q);
    return m != 0 ? p + std::countr_zero(m) : end;
  }
#endif
  for (; p < end; ++p) {
    if (*p == c) return p;
  }
  (void)begin;
  return end;
}

inline const char* find_byte(const char* p, const char* end, char c) {
  return find_byte(p, p, end, c);
}

// The index (from 0) of the first occurrence of t in s, or npos; t is not empty. The
// search goes by the last byte of t, which in the texts searched for here ("baud",
// "Time Logged:", "using", ...) is rare in the lines that do not hold them.
inline size_t find_text(std::string_view s, std::string_view t) {
  if (t.size() > s.size()) return std::string_view::npos;
  const size_t k = t.size() - 1;
  const char* d = s.data();
  const char* end = d + s.size();
  for (const char* h = find_byte(d, d + k, end, t[k]); h < end;
       h = find_byte(d, h + 1, end, t[k])) {
    if (std::memcmp(h - k, t.data(), k) == 0) return static_cast<size_t>(h - k - d);
  }
  return std::string_view::npos;
}

// find_text for a text written out in the code, by the same search.
template <size_t N>
inline size_t find_text(std::string_view s, const char (&t)[N]) {
  constexpr size_t k = N - 2;  // the index of t's last byte; t is not empty
  static_assert(N >= 2);
  if (k + 1 > s.size()) return std::string_view::npos;
  const char* d = s.data();
  const char* end = d + s.size();
  for (const char* h = find_byte(d, d + k, end, t[k]); h < end;
       h = find_byte(d, h + 1, end, t[k])) {
    if (same_bytes<k>(h - k, t)) return static_cast<size_t>(h - k - d);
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

// store16(leading_number(s)), the general way of rounded_number.
int16_t rounded_real_number(std::string_view s);

// store16(leading_number(s)): the number rounded to the nearest integer, ties to even,
// failing with code 6 out of range. The fields read this way are a few characters of
// digits and blanks, which need no real arithmetic; anything else goes the general way.
inline int16_t rounded_number(std::string_view s) {
  // Up to four digits stay within range; a sign or a decimal point takes the general way.
  if (s.size() > 4) return rounded_real_number(s);
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t j = i;
  int value = 0;
  for (; j < s.size() && is_digit_char(s[j]); ++j) value = value * 10 + (s[j] - '0');
  if (j < s.size() && (s[j] == '.' || (j == i && (s[j] == '-' || s[j] == '+')))) {
    return rounded_real_number(s);
  }
  return static_cast<int16_t>(value);
}

}  // namespace vortalux
