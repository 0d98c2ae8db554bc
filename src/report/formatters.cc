/*
 * Turns a count and its base into the short number texts of the bulletin. The format_ functions
 * settle their special cases, divide, and pass the result to formatted_value, which has value_text
 * cut the digits and then sets the width for the mode. A zero base that reaches divide ends in a
 * failure.
 */
#include "report/formatters.h"

#include "report/fields.h"
#include "report/number_text.h"
#include "core/int16.h"

namespace vortalux {

std::string value_text(double v) {
  std::string t = number_text(v);
  if (t.find('E') != std::string::npos) return "0";
  std::string s = t.substr(1);
  // Positions count from 1; past the end it gives a zero character, so short texts need no length
  // test. It reads s by reference and therefore sees the cut text further down.
  auto at = [&](size_t pos) { return pos <= s.size() ? s[pos - 1] : '\0'; };
  // Digits are cut, not rounded: 33.38 becomes 33.3 and 100.05 becomes 100. With the point in the
  // fifth place or later nothing is cut.
  if (at(1) == '.') {
    s = first_chars(s, 2);
  } else if (at(2) == '.' || at(4) == '.') {
    s = first_chars(s, 3);
  } else if (at(3) == '.') {
    s = first_chars(s, 4);
  }
  if (at(1) == '.' && at(2) == '0') s = "0";
  // 5.05 was cut to 5.0 and becomes 5, while 25.0 keeps its zero because its point is in the third
  // place.
  if (at(2) == '.' && !s.empty() && s.back() == '0') s = s.substr(0, 1);
  return s;
}

std::string formatted_value(double v, int mode) {
  std::string s = value_text(v);
  if (mode > 0) return s;
  if (mode == -1) return " " + first_chars(s + "%" + "     ", 5) + "   ";
  // Five characters from the right, so 1000.05 loses its leading digits and gives "00.05%".
  return last_chars("     " + s, 5) + "%";
}

std::string format_average(Count value, Count base, int mode) {
  // The 0.05 makes the later cut round to one decimal: 2.55 for 10 of 4 shows 2.5, and 66.7166 for
  // 2 of 3 in percent shows 66.7.
  return formatted_value(divide(value, base) + 0.05, mode);
}

std::string format_percent(Count value, Count base, int mode) {
  return formatted_value(divide(value, base) * 100 + 0.05, mode);
}

std::string format_percent_baud(Count value, Count base, int mode) {
  // Returned before the division, so a base of 0 does no harm here; the width is nine whatever the
  // mode.
  if (value == 0) return " 0%      ";
  return format_percent(value, base, mode);
}

std::string format_percent_or_zero(Count value, Count base, int mode) {
  if (value == 0 || base == 0) return "    0%";
  return format_percent(value, base, mode);
}

std::string format_day_share(Count value, Count base, int mode) {
  // Without the 0.05 the share is cut down: 10 minutes in one day are .694 percent and show as .6.
  return formatted_value(divide(value, base) / 1440 * 100, mode);
}

std::string format_weekday_share(const StatsStore& st, Count value, Count base, int mode) {
  // The minutes decide, not the base: with minutes counted and a base of 0 the division still
  // fails.
  if (st.weekday_minutes == 0) return " (N/A)";
  return format_day_share(value, base, mode);
}

std::string format_weekend_share(const StatsStore& st, Count value, Count base, int mode) {
  if (st.weekend_minutes == 0) return " (N/A)";
  return format_day_share(value, base, mode);
}

}  // namespace vortalux
