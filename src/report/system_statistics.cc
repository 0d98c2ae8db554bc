#include "report/report.h"

namespace vortalux {

void write_system_statistics(RunState&) {}  // placeholder

}  // namespace vortalux
