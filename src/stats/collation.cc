#include "stats/collation.h"

namespace vortalux {

void read_user_data(RunState&) {}  // placeholders
void open_bulletin_files(RunState&) {}
void collate_user_data(RunState&) {}
void find_category_maximum(RunState&) {}

}  // namespace vortalux
