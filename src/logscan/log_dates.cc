/*
 * Compares MM/DD/YY dates by their calendar_key and falls back to text rules when either key is
 * -1. The free functions work out both keys at each call, while PeriodBounds keeps those of its
 * two bounds.
 */
#include "logscan/log_dates.h"

#include "core/line_text.h"

namespace vortalux {

namespace {

bool before(std::string_view a, int ka, std::string_view b, int kb) {
  if (ka >= 0 && kb >= 0) return ka < kb;
  return a < b;
}

bool past(std::string_view date, int kd, std::string_view period_end, int ke) {
  if (kd >= 0 && ke >= 0) return kd > ke;
  return date > period_end && !(right(date, 2) < right(period_end, 2));
}

}  // namespace

bool date_before(std::string_view a, std::string_view b) {
  return before(a, calendar_key(a), b, calendar_key(b));
}

bool past_period_end(std::string_view date, std::string_view period_end) {
  return past(date, calendar_key(date), period_end, calendar_key(period_end));
}

PeriodBounds::PeriodBounds(std::string_view start, std::string_view end)
    : start_(start), end_(end), start_key_(calendar_key(start)), end_key_(calendar_key(end)) {}

bool PeriodBounds::past_by_text(std::string_view date) const {
  // past_end comes here only when one of the keys is -1, so past takes its text branch.
  return past(date, calendar_key(date), end_, end_key_);
}

bool log_ended_before(std::string_view last_date, std::string_view period_end) {
  int kl = calendar_key(last_date), ke = calendar_key(period_end);
  if (kl >= 0 && ke >= 0) return kl < ke;
  // An empty last_date gives an empty day, which sorts before "31", so the answer is true.
  return mid(last_date, 4, 2) < mid(period_end, 4, 2);
}

}  // namespace vortalux
