// The formatters of averages, percentages and shares of a day: each takes a value, the
// base it is divided by and the form (mode), and returns the text.
#pragma once

#include <string>

#include "core/store.h"

namespace vortalux {

// The value text of a computed value: one decimal below 100, none from 100 on, ".0"
// dropped after a single digit, "0" for values in exponent form.
std::string value_text(double v);
// value_text in the form that mode selects (positive: bare; -1: 9 characters, left;
// other: 6 characters, right-aligned before "%").
std::string formatted_value(double v, int mode);

// value / base + 0.05.
std::string format_average(Count value, Count base, int mode);
// value / base * 100 + 0.05.
std::string format_percent(Count value, Count base, int mode);
// " 0%" padded to 9 for a value of 0 (the nine-character form of a baud class with no
// calls), else format_percent.
std::string format_percent_baud(Count value, Count base, int mode);
// "    0%" when value or base is 0, else format_percent.
std::string format_percent_or_zero(Count value, Count base, int mode);
// value / base as a share of a day's 1440 minutes, in percent.
std::string format_day_share(Count value, Count base, int mode);
// " (N/A)" when the store counted no week-day (weekend) minutes, else format_day_share.
std::string format_weekday_share(const StatsStore& st, Count value, Count base, int mode);
std::string format_weekend_share(const StatsStore& st, Count value, Count base, int mode);

}  // namespace vortalux
