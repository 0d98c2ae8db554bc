#include "report/report.h"

namespace vortalux {

void write_user_statistics(RunState&) {}  // placeholder

}  // namespace vortalux
