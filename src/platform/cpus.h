// How many processors this process may run on.
#pragma once

namespace vortalux {

// The processors in the process's CPU affinity mask (so that `taskset -c 0` gives 1), or
// the machine's count where the mask cannot be read; at least 1.
unsigned usable_cpu_count();

}  // namespace vortalux
