#include "report/number_value.h"

#include <cstdlib>
#include <string>

namespace vortalux {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double number_value(std::string_view text) {
  size_t i = 0;
  auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
  while (at(i) == ' ') ++i;
  // The number is rebuilt in the form strtod reads, so that it parses no more than
  // these rules allow (no hexadecimal, no "inf", no blanks inside).
  std::string n;
  if (at(i) == '+' || at(i) == '-') n += text[i++];
  bool any_digit = false;
  while (is_digit(at(i))) {
    n += text[i++];
    any_digit = true;
  }
  if (at(i) == '.') {
    n += text[i++];
    while (is_digit(at(i))) {
      n += text[i++];
      any_digit = true;
    }
  }
  if (!any_digit) return 0;
  char e = at(i);
  if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
    size_t k = i + 1;
    std::string exp = "e";
    if (at(k) == '+' || at(k) == '-') exp += text[k++];
    bool exp_digit = false;
    while (is_digit(at(k))) {
      exp += text[k++];
      exp_digit = true;
    }
    if (exp_digit) n += exp;
  }
  return std::strtod(n.c_str(), nullptr);
}

}  // namespace vortalux
