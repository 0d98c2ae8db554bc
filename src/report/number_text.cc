/*
 * Turns a double into the report's number text by picking one of three forms: whole numbers below
 * 2^52 in full, other values from 0.1 up to 2^52 with a point, and the rest with an exponent. All
 * but the first are built from one rounding to 16 digits.
 */
#include "report/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/failure.h"

namespace vortalux {

namespace {

// Gives an empty string for all zeros, which tells the callers to leave out the point as well.
std::string trim_zeros(std::string digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

}  // namespace

std::string number_text(double v) {
  // Only a division by zero could give these, and divide() refuses it first.
  if (!std::isfinite(v)) fail(code::overflow);
  // The test against 0 gives negative zero a blank instead of a minus.
  std::string out = std::signbit(v) && v != 0 ? "-" : " ";
  double a = std::fabs(v);
  if (a == std::floor(a) && a < 4503599627370496.0) {  // whole and below 2^52
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", a);
    return out + buf;
  }
  // Round to 16 significant digits: d.ddddddddddddddde+XX
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15e", a);
  std::string s(buf);
  size_t e = s.find('e');
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // 16 digits
  // Read from the rounded text, since rounding can carry into a higher power of ten.
  int exp = std::atoi(s.c_str() + e + 1);
  if (a >= 4503599627370496.0) {
    std::string rest = trim_zeros(digits.substr(1));
    std::string t = digits.substr(0, 1);
    if (!rest.empty()) t += "." + rest;
    char eb[16];
    std::snprintf(eb, sizeof eb, "E+%03d", exp);
    return out + t + eb;
  }
  if (exp >= -1) {  // magnitude at least 0.1 after rounding
    std::string t;
    if (exp >= 0) {
      // For 12.55 the exponent is 1, so two digits form the whole part and the trimmed rest is 55.
      std::string whole = digits.substr(0, static_cast<size_t>(exp) + 1);
      std::string frac = trim_zeros(digits.substr(static_cast<size_t>(exp) + 1));
      t = whole;
      if (!frac.empty()) t += "." + frac;
    } else {
      std::string frac = trim_zeros(digits);
      t = "." + frac;
    }
    return out + t;
  }
  std::string rest = trim_zeros(digits.substr(1));
  std::string t = digits.substr(0, 1);
  if (!rest.empty()) t += "." + rest;
  char eb[16];
  std::snprintf(eb, sizeof eb, "E-%03d", -exp);
  return out + t + eb;
}

std::string plain_number_text(double v) { return number_text(v).substr(1); }

}  // namespace vortalux
