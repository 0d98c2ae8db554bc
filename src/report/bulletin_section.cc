#include "report/report.h"

namespace vortalux {

void write_bulletin_section(RunState&) {}  // placeholder

}  // namespace vortalux
