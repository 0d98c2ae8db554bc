// The reporting period of --period, from today's date on the clock, and the test of a
// period's dates that --check and the messages make.
#pragma once

#include <string>
#include <string_view>

#include "platform/devices.h"

namespace vortalux {

struct PeriodChoice {
  std::string start, end;  // MM/DD/YY, as the parameter file writes them
  std::string error;       // what is wrong with the text, for a usage error
};

// last-month, this-month, yesterday, last-week (Sunday to Saturday of the week before
// this one) or MM/DD/YY-MM/DD/YY.
PeriodChoice choose_period(std::string_view when, CalendarDate today);

// Whether the text is a real date written MM/DD/YY (YY 80 to 99 being 19YY).
bool is_real_date(std::string_view mmddyy);
// What is wrong with a period's dates for a scan, or empty: a bound that is no real
// MM/DD/YY date, or an end before the start.
std::string period_problem(std::string_view start, std::string_view end);

}  // namespace vortalux
