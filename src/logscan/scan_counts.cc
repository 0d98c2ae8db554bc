/*
 * Gathers the results of separately scanned stretches and adds them to the store. As each stretch
 * is taken, its closed days are judged and its counts merged; the two add_to methods then carry
 * the sums and records into StatsStore.
 */
#include "logscan/scan_counts.h"


#include "core/int16.h"

namespace vortalux {

namespace {

template <size_t N>
void add_array(std::array<Count, N>& to, const std::array<Count, N>& later) {
  for (size_t k = 0; k < N; ++k) add16(to[k], later[k]);
}

}  // namespace

void ScanCounts::merge(const ScanCounts& later) {
  add_counts(*this, later);
  add_array(functions, later.functions);
  add_array(calls_by_hour, later.calls_by_hour);
  add_array(calls_by_weekday, later.calls_by_weekday);
}

void ScanCounts::add_to(StatsStore& st) const {
  add_counts(st, *this);
  // Slot 0 is left out, as are function codes above last_scan_counted.
  for (int e = 1; e <= fn::last_scan_counted; ++e) add16(st.function_counts[e], functions[static_cast<size_t>(e)]);
  for (int h = 1; h <= 24; ++h) add16(st.calls_by_hour[h], calls_by_hour[static_cast<size_t>(h)]);
  for (int d = 1; d <= 7; ++d) add16(st.calls_by_weekday[d], calls_by_weekday[static_cast<size_t>(d)]);
}

void DayRecords::judge(const ClosedDay& d) {
  // A tie keeps the day judged first, so days must come in log order: calls of 40, 55, 55 leave
  // the second day as busiest.
  if (busiest_day_calls < d.calls) {
    busiest_day_calls = d.calls;
    busiest_day = d.day;
  }
  if (peak_day_minutes < d.minutes) {
    peak_day_minutes = d.minutes;
    peak_day = d.day;
  }
  if (is_weekend(d.weekday)) add16(weekend_day_count);
  if (is_weekday(d.weekday)) add16(weekday_day_count);
}

// Records replace the store's only when greater, but the day counts are added, so a second call
// would count the same days twice.
void DayRecords::add_to(StatsStore& st) const {
  // The store's records are those of this scan alone: it judged no day before.
  if (st.busiest_day_calls < busiest_day_calls) {
    st.busiest_day_calls = busiest_day_calls;
    st.busiest_day = busiest_day;
  }
  if (st.peak_day_minutes < peak_day_minutes) {
    st.peak_day_minutes = peak_day_minutes;
    st.peak_day = peak_day;
  }
  add16(st.weekend_day_count, weekend_day_count);
  add16(st.weekday_day_count, weekday_day_count);
}

}  // namespace vortalux
