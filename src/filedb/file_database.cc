#include "filedb/file_database.h"

namespace vortalux {

void read_file_database(RunState&) {}  // placeholder
void rank_files(Table<std::string>&, Table<int16_t>&, long long) {}

}  // namespace vortalux
