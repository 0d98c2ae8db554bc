// The diminishing-gap exchange sort that both rankings use (the file database's
// all-time downloads and the period's downloads): descending by count, names moving
// with their counts.
#pragma once

#include <utility>

#include "core/table.h"

namespace vortalux {

// Sorts entries 1 to n. Equal counts are never exchanged with each other, yet the
// exchanges with other entries move them past each other: the order of ties is the one
// that exactly these gaps (n / 2, n / 4, ... 1) and back-steps give, which is why no
// other sort will do.
template <class Name, class Count>
void gap_sort_descending(Table<Name>& names, Table<Count>& counts, long long n) {
  for (long long gap = n / 2; gap > 0; gap /= 2) {
    for (long long i = 1; i <= n - gap; ++i) {
      for (long long j = i; j > 0 && counts[j + gap] > counts[j]; j -= gap) {
        std::swap(names[j], names[j + gap]);
        std::swap(counts[j], counts[j + gap]);
      }
    }
  }
}

}  // namespace vortalux
