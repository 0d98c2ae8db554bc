#include "report/report.h"

namespace vortalux {

void write_user_profile(RunState&) {}  // placeholder

}  // namespace vortalux
