// The BBS file database: its files ranked by all-time downloads into \PLUMO\HF.DAT.
#pragma once

#include <string>

#include "run/run_state.h"
#include "core/table.h"

namespace vortalux {

// Reads bbs_path\FILEINFO.DAT twice, ranks its files and writes \PLUMO\HF.DAT.
void read_file_database(RunState& run);
// The diminishing-gap exchange sort, descending by count, on entries 1 to n.
void rank_files(Table<std::string>& names, Table<int16_t>& counts, long long n);

}  // namespace vortalux
