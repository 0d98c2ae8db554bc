// --check: the settings as a run would read them, and what the run would meet, without
// writing anything or starting any program.
#pragma once

#include "platform/platform.h"
#include "run/control.h"
#include "run/options.h"

namespace vortalux {

struct CheckResult {
  int status = 0;       // 0 when a run would complete, 1 when it would not
  std::string out;      // each setting (item number, name, value, meaning), then the findings
  std::string message;  // one line per problem, for standard error
};

CheckResult check(const Platform& platform, const RunOptions& options);

}  // namespace vortalux
