// The parameter file \PLUMO\QZ.PRM read into the settings.
#pragma once

#include "run/run_state.h"

namespace vortalux {

// Reads the items in their fixed order. A failure (a missing file, a file cut short, a
// number out of range) throws; the settings read before it keep their values.
void read_parameters(RunState& run);

}  // namespace vortalux
