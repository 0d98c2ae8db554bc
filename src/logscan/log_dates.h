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

#include <string_view>

namespace vortalux {

// A date line ends in a date: its last three characters (the whole line when shorter)
// begin with "/" and a digit.
bool is_date_line(std::string_view line);

// YYYYMMDD for an MM/DD/YY text of digits, or -1 for any other text.
int calendar_key(std::string_view date);

// a earlier than b; as texts unless both are calendar dates.
bool date_before(std::string_view a, std::string_view b);

// The end test of the scan: date lies past period_end. As texts: greater, and its year
// (last two characters) not less than period_end's.
bool past_period_end(std::string_view date, std::string_view period_end);

// At the end of a log that ran out: whether period_end moves back to the last date seen.
// As texts: the day of the month (characters 4 and 5) is less than period_end's.
bool log_ended_before(std::string_view last_date, std::string_view period_end);

}  // namespace vortalux
