// The BBS file database: its files ranked by all-time downloads, and the ten at the top
// written as \PLUMO\HF.DAT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/table.h"
#include "platform/file_system.h"

namespace vortalux {

struct PopularFile {
  std::string name;  // as the record holds it, at most 255 bytes
  int16_t downloads = 0;
};
// The most downloaded files, most first; up to ten.
struct PopularFiles {
  std::vector<PopularFile> top;
};

// Reads bbs_path\FILEINFO.DAT twice and ranks its files. A missing database has no files.
PopularFiles rank_file_database(FileSystem& fs, const std::string& bbs_path);
// Writes \PLUMO\HF.DAT: the ranks, then the rule line file_rule.
void write_popular_files(FileSystem& fs, const std::string& file_rule, const PopularFiles& ranks);
// The diminishing-gap exchange sort, descending by count, on entries 1 to n.
void rank_files(Table<std::string>& names, Table<int16_t>& counts, long long n);

}  // namespace vortalux
