// Dates of the activity log (MM/DD/YY): which lines carry one, and how the scan compares
// them with the reporting period.
//
// Dates are compared in calendar order whenever both sides are MM/DD/YY texts of digits,
// with YY 80 to 99 read as 19YY and 00 to 79 as 20YY. Comparing them as plain texts, and
// taking only years 80 to 89 for dates, made a log written after 1989 yield no call at
// all and started a period at the end of a long log in an earlier year. When either side
// is not such a text (an empty period bound, no log-on line read yet) the text rules
// below still apply.
#pragma once

#include <string>
#include <string_view>

namespace vortalux {

// A date line ends in a date: its last three characters (the whole line when shorter)
// begin with "/" and a digit. Any year, not only 80 to 89: a log written after 1989 has
// dates too.
inline bool is_date_line(std::string_view line) {
  const size_t n = line.size();
  if (n < 2) return false;
  const size_t at = n >= 3 ? n - 3 : 0;
  return line[at] == '/' && line[at + 1] >= '0' && line[at + 1] <= '9';
}

// YYYYMMDD for an MM/DD/YY text of digits, or -1 for any other text.
inline int calendar_key(std::string_view d) {
  auto digit = [&](size_t i) { return d[i] >= '0' && d[i] <= '9'; };
  if (d.size() != 8 || d[2] != '/' || d[5] != '/') return -1;
  if (!digit(0) || !digit(1) || !digit(3) || !digit(4) || !digit(6) || !digit(7)) return -1;
  auto two = [&](size_t i) { return (d[i] - '0') * 10 + (d[i + 1] - '0'); };
  int yy = two(6);
  int year = yy >= 80 ? 1900 + yy : 2000 + yy;
  return year * 10000 + two(0) * 100 + two(3);
}

// a earlier than b; as texts unless both are calendar dates.
bool date_before(std::string_view a, std::string_view b);

// The end test of the scan: date lies past period_end. As texts: greater, and its year
// (last two characters) not less than period_end's.
bool past_period_end(std::string_view date, std::string_view period_end);

// The reporting period's bounds with their calendar keys worked out once, for the start
// and end tests that the scan makes at every log-on line: the same results as date_before
// and past_period_end, given the date's own calendar_key.
class PeriodBounds {
 public:
  PeriodBounds(std::string_view start, std::string_view end);
  bool before_start(std::string_view date, int date_key) const {
    if (date_key >= 0 && start_key_ >= 0) return date_key < start_key_;
    return date < start_;
  }
  bool past_end(std::string_view date, int date_key) const {
    if (date_key >= 0 && end_key_ >= 0) return date_key > end_key_;
    return past_by_text(date);
  }
  int start_key() const { return start_key_; }
  int end_key() const { return end_key_; }

 private:
  bool past_by_text(std::string_view date) const;

  std::string start_, end_;
  int start_key_, end_key_;
};

// At the end of a log that ran out: whether period_end moves back to the last date seen.
// As texts: the day of the month (characters 4 and 5) is less than period_end's.
bool log_ended_before(std::string_view last_date, std::string_view period_end);

}  // namespace vortalux
