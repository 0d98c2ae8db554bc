#include "logscan/scan_counts.h"

#include <bit>
#include <type_traits>

#include "core/int16.h"

namespace vortalux {

namespace {

// ScanCounts seen as the Counts it is made of, in their order.
constexpr size_t count_fields = sizeof(ScanCounts) / sizeof(Count);
using CountArray = std::array<Count, count_fields>;
// No padding and nothing but Counts: a field of another type makes these fail.
static_assert(std::has_unique_object_representations_v<ScanCounts>);
static_assert(sizeof(ScanCounts) == sizeof(CountArray) && alignof(ScanCounts) == alignof(Count));

}  // namespace

void ScanCounts::merge(const ScanCounts& later) {
  const Count seen = weekday_seen != 0 || later.weekday_seen != 0 ? 1 : 0;
  CountArray sum = std::bit_cast<CountArray>(*this);
  const CountArray add = std::bit_cast<CountArray>(later);
  for (size_t k = 0; k < count_fields; ++k) add16(sum[k], add[k]);
  *this = std::bit_cast<ScanCounts>(sum);
  weekday_seen = seen;
}

void ScanCounts::add_to(StatsStore& st) const {
  for (int e = 1; e <= fn::last_scan_counted; ++e) add16(st.function_counts[e], functions[static_cast<size_t>(e)]);
  for (int h = 1; h <= 24; ++h) add16(st.calls_by_hour[h], calls_by_hour[static_cast<size_t>(h)]);
  for (int d = 1; d <= 7; ++d) add16(st.calls_by_weekday[d], calls_by_weekday[static_cast<size_t>(d)]);
  if (weekday_seen != 0) st.weekday_seen = weekday_seen;
  for (auto [to, from] : {std::pair{&st.day_count, day_count},
                          {&st.total_minutes, total_minutes},
                          {&st.daytime_minutes, daytime_minutes},
                          {&st.nighttime_minutes, nighttime_minutes},
                          {&st.weekend_minutes, weekend_minutes},
                          {&st.weekday_minutes, weekday_minutes},
                          {&st.message_length_total, message_length_total},
                          {&st.message_length_count, message_length_count},
                          {&st.new_user_count, new_user_count},
                          {&st.forced_off_count, forced_off_count},
                          {&st.time_limit_count, time_limit_count},
                          {&st.inactivity_count, inactivity_count},
                          {&st.sysop_attempt_count, sysop_attempt_count},
                          {&st.illegal_logon_count, illegal_logon_count}}) {
    add16(*to, from);
  }
}

void DayRecords::judge(const ClosedDay& d) {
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
