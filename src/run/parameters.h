// The parameter file \PLUMO\QZ.PRM read into the settings.
#pragma once

#include "run/run_state.h"

namespace vortalux {

// Reads the items in their fixed order. A failure (a missing file, a file cut short, a
// number out of range) throws; the settings read before it keep their values.
void read_parameters(RunState& run);

// The settings that become part of a file's path must not hold what DOS refuses there:
// bulletin_number, which goes into the bulletin's name, may hold no path separator, no
// "..", no control byte and none of * ? " < > | :, and bbs_path, the folder of the board's
// files, no control byte and none of * ? " < > | (nor a colon but after a drive letter).
// Otherwise the run ends with 75 and a line naming the setting, before anything is written.
void check_file_name_settings(const Settings& s);

}  // namespace vortalux
