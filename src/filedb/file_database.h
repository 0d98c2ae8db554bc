// The BBS file database: its files ranked by all-time downloads into \PLUMO\HF.DAT.
#pragma once

#include <string>

#include "core/table.h"
#include "platform/file_system.h"

namespace vortalux {

// Reads bbs_path\FILEINFO.DAT twice, ranks its files and writes \PLUMO\HF.DAT, whose
// rule line under the ranks is file_rule.
void read_file_database(FileSystem& fs, const std::string& bbs_path, const std::string& file_rule);
// The diminishing-gap exchange sort, descending by count, on entries 1 to n.
void rank_files(Table<std::string>& names, Table<int16_t>& counts, long long n);

}  // namespace vortalux
