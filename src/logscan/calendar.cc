#include "logscan/calendar.h"

namespace vortalux {

void create_calendar_tables(RunState&) {}  // placeholder

}  // namespace vortalux
