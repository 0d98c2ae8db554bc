// 16-bit signed arithmetic as the run counts: additions wrap around, and a real value is
// stored rounded to the nearest integer, ties to even, failing with code 6 out of range.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/failure.h"

namespace vortalux {

inline int16_t wrap16(long long v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

inline void add16(int16_t& counter, long long by = 1) { counter = wrap16(counter + by); }

// Rounds to the nearest integer, ties to even.
inline double round_even(double v) { return std::nearbyint(v); }

inline int16_t store16(double v) {
  double r = round_even(v);
  if (!(r >= -32768.0 && r <= 32767.0)) fail(code::overflow);
  return static_cast<int16_t>(r);
}

// A real quotient; a zero divisor fails with code 11.
inline double divide(double a, double b) {
  if (b == 0) fail(code::division_by_zero);
  return a / b;
}

}  // namespace vortalux
