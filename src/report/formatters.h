// The formatters that append averages, percentages and shares of a day to report_line,
// reading fmt_value, fmt_base and fmt_mode.
#pragma once

#include <string>

#include "run/run_state.h"

namespace vortalux {

// The value text of a computed value: one decimal below 100, none from 100 on, ".0"
// dropped after a single digit, "0" for values in exponent form.
std::string value_text(double v);
// value_text in the form that fmt_mode selects (positive: bare; -1: 9 characters, left;
// other: 6 characters, right-aligned before "%").
std::string formatted_value(double v, int fmt_mode);

void format_average(RunState& run);
void format_percent(RunState& run);
void format_percent_baud(RunState& run);
void format_percent_or_zero(RunState& run);
void format_day_share(RunState& run);
void format_weekday_share(RunState& run);
void format_weekend_share(RunState& run);

}  // namespace vortalux
