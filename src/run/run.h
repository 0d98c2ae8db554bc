// The whole run, from the header to the hand-off.
#pragma once

#include "platform/platform.h"
#include "run/control.h"

namespace vortalux {

RunResult run(const Platform& platform);

}  // namespace vortalux
