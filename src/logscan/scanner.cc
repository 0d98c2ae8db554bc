#include "logscan/scanner.h"

#include "platform/failure.h"

namespace vortalux {

void load_exclusion_list(RunState&) {}             // placeholder
void scan_activity_log(RunState&) { throw QuietExit(); }  // placeholder

}  // namespace vortalux
