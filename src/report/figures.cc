/*
 * Keeps a full sum in 16 bits and flags it when the kept count differs from the sum or is
 * negative, so -3 is flagged although it fits.
 */
#include "report/figures.h"

#include "core/int16.h"

namespace vortalux {

FigureCount figure_of_sum(long long sum) {
  Count kept = wrap16(sum);
  return {kept, kept != sum || kept < 0};
}

}  // namespace vortalux
