#include "logscan/log_dates.h"

#include "logscan/line_text.h"

namespace vortalux {

// Any year, not only 80 to 89: a log written after 1989 has dates too.
bool is_date_line(std::string_view line) {
  std::string_view end = right(line, 3);
  return end.size() >= 2 && end[0] == '/' && is_digit_char(end[1]);
}

int calendar_key(std::string_view d) {
  if (d.size() != 8 || d[2] != '/' || d[5] != '/') return -1;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (!is_digit_char(d[i])) return -1;
  }
  auto two = [&](size_t i) { return (d[i] - '0') * 10 + (d[i + 1] - '0'); };
  int yy = two(6);
  int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  return year * 10000 + two(0) * 100 + two(3);
}

bool date_before(std::string_view a, std::string_view b) {
  int ka = calendar_key(a), kb = calendar_key(b);
  if (ka >= 0 && kb >= 0) return ka < kb;
  return a < b;
}

bool past_period_end(std::string_view date, std::string_view period_end) {
  int kd = calendar_key(date), ke = calendar_key(period_end);
  if (kd >= 0 && ke >= 0) return kd > ke;
  return date > period_end && !(right(date, 2) < right(period_end, 2));
}

bool log_ended_before(std::string_view last_date, std::string_view period_end) {
  int kl = calendar_key(last_date), ke = calendar_key(period_end);
  if (kl >= 0 && ke >= 0) return kl < ke;
  return mid(last_date, 4, 2) < mid(period_end, 4, 2);
}

}  // namespace vortalux
