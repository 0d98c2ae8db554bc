// The parameter file \PLUMO\QZ.PRM read into the settings, with the command line's
// settings and period put in place of what the file gave.
#pragma once

#include <string>

#include "core/board_files.h"
#include "core/settings.h"
#include "platform/file_system.h"
#include "run/options.h"
#include "run/run_state.h"

namespace vortalux {

// Reads the items in their fixed order. A failure (a missing file, a file cut short, a
// number out of range) throws, naming the file and the item; the settings read before it
// keep their values.
// items_read, when given, counts the items read so far (also when a later one fails).
void read_parameter_file(FileSystem& fs, Settings& s, int* items_read = nullptr);
// The file, then the options' --set values and --period dates; then the settings that
// become part of a path are checked.
void read_parameters(RunState& run);

// A --set value read as the item's kind is read from the file. Empty when it is taken
// into s; otherwise what is wrong with it, for a usage error.
std::string apply_setting(Settings& s, const std::string& name, const std::string& value);
// Each --set of the options in order, then the period; the first problem's text or empty.
std::string apply_options(Settings& s, const RunOptions& o, CalendarDate today);

// The settings that become part of a path must not hold what DOS refuses there:
// bulletin_number, which goes into the bulletin's name, may hold no path separator, no
// "..", no control byte and none of * ? " < > | :, and bbs_path, the folder of the board's
// files, no control byte and none of * ? " < > | (nor a colon but after a drive letter).
// What is wrong with the value of the setting called name, or empty.
std::string file_name_problem(const std::string& name, const std::string& value);
// Fails with 75 on the parameter file, naming the item, when one of them holds such a
// character; read_parameters calls it before anything is written (a --set value is refused
// as a usage error before the run).
void check_file_name_settings(const Settings& s);

}  // namespace vortalux
