#include "report/report.h"

namespace vortalux {

void write_header_section(RunState&) {}  // placeholder

}  // namespace vortalux
