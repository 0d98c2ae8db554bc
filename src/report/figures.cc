/*
 * Cuts full sums to 16 bits with a wrap flag, and sorts bulletins by leading number.
 */
#include "report/figures.h"

#include <algorithm>

#include "core/int16.h"
#include "core/line_text.h"

namespace vortalux {

FigureCount figure_of_sum(long long sum) {
  Count kept = wrap16(sum);
  // A sum of 65536 is kept as 0, which the first comparison alone can flag.
  return {kept, kept != sum || kept < 0};
}

std::vector<NamedCount> in_bulletin_number_order(std::vector<NamedCount> reads) {
  std::stable_sort(reads.begin(), reads.end(), [](const NamedCount& a, const NamedCount& b) {
    return leading_number(a.name) < leading_number(b.name);
  });
  return reads;
}

}  // namespace vortalux
