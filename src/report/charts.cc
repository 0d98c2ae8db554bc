#include "report/report.h"

namespace vortalux {

void draw_functions_chart(RunState&) {}  // placeholder

}  // namespace vortalux
