#include "report/formatters.h"

#include "report/fields.h"
#include "report/number_text.h"
#include "core/int16.h"

namespace vortalux {

std::string value_text(double v) {
  std::string t = number_text(v);
  if (t.find('E') != std::string::npos) return "0";
  std::string s = t.substr(1);
  auto at = [&](size_t pos) { return pos <= s.size() ? s[pos - 1] : '\0'; };
  if (at(1) == '.') {
    s = first_chars(s, 2);
  } else if (at(2) == '.' || at(4) == '.') {
    s = first_chars(s, 3);
  } else if (at(3) == '.') {
    s = first_chars(s, 4);
  }
  if (at(1) == '.' && at(2) == '0') s = "0";
  if (at(2) == '.' && !s.empty() && s.back() == '0') s = s.substr(0, 1);
  return s;
}

std::string formatted_value(double v, int fmt_mode) {
  std::string s = value_text(v);
  if (fmt_mode > 0) return s;
  if (fmt_mode == -1) return " " + first_chars(s + "%" + "     ", 5) + "   ";
  return last_chars("     " + s, 5) + "%";
}

namespace {

void append(RunState& run, double v) { run.report_line += formatted_value(v, run.fmt_mode); }

double percent(const RunState& run) {
  return divide(run.fmt_value, run.fmt_base) * 100 + 0.05;
}

double day_share(const RunState& run) {
  return divide(run.fmt_value, run.fmt_base) / 1440 * 100;
}

}  // namespace

void format_average(RunState& run) { append(run, divide(run.fmt_value, run.fmt_base) + 0.05); }

void format_percent(RunState& run) { append(run, percent(run)); }

void format_percent_baud(RunState& run) {
  if (run.fmt_value == 0) {
    run.report_line += " 0%      ";
    return;
  }
  format_percent(run);
}

void format_percent_or_zero(RunState& run) {
  if (run.fmt_value == 0 || run.fmt_base == 0) {
    run.report_line += "    0%";
    return;
  }
  format_percent(run);
}

void format_day_share(RunState& run) { append(run, day_share(run)); }

void format_weekday_share(RunState& run) {
  if (run.store.weekday_minutes == 0) {
    run.report_line += " (N/A)";
    return;
  }
  format_day_share(run);
}

void format_weekend_share(RunState& run) {
  if (run.store.weekend_minutes == 0) {
    run.report_line += " (N/A)";
    return;
  }
  format_day_share(run);
}

}  // namespace vortalux
