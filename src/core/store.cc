#include "core/store.h"

#include <array>
#include <bit>
#include <type_traits>

#include "core/int16.h"

namespace vortalux {

namespace {

// EventCounts seen as the Counts it is made of, in their order.
constexpr size_t count_fields = sizeof(EventCounts) / sizeof(Count);
using CountArray = std::array<Count, count_fields>;
// No padding and nothing but Counts: a field of another type makes these fail.
static_assert(std::has_unique_object_representations_v<EventCounts>);
static_assert(sizeof(EventCounts) == sizeof(CountArray) && alignof(EventCounts) == alignof(Count));

}  // namespace

void add_counts(EventCounts& to, const EventCounts& later) {
  const Count seen = to.weekday_seen != 0 || later.weekday_seen != 0 ? 1 : 0;
  CountArray sum = std::bit_cast<CountArray>(to);
  const CountArray add = std::bit_cast<CountArray>(later);
  for (size_t k = 0; k < count_fields; ++k) add16(sum[k], add[k]);
  to = std::bit_cast<EventCounts>(sum);
  to.weekday_seen = seen;
}

}  // namespace vortalux
