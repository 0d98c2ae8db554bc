#include "report/report.h"

namespace vortalux {

void write_averages_section(RunState&) {}  // placeholder

}  // namespace vortalux
