// The bulletin file: written to a temporary file beside the old bulletin and put in its
// place in one step only when the report is complete, so a failed run keeps the old one.
#pragma once

#include "run/run_state.h"

namespace vortalux {

std::string bulletin_file_name(const Settings& s);  // bbs_path\BULLETn.BBS
// Fails with 75 when an old bulletin is there that could not be replaced (read-only, or
// a directory of that name); a missing old bulletin is fine. Then creates the temporary file.
void open_bulletin(RunState& run);
// Closes the temporary file and renames it over the old bulletin.
void commit_bulletin(RunState& run);
// Closes and deletes the temporary file, quietly; the old bulletin stays as it was.
void discard_bulletin(RunState& run) noexcept;

}  // namespace vortalux
