#include "report/report.h"

namespace vortalux {

void write_popular_files_section(RunState&) {}  // placeholder

}  // namespace vortalux
