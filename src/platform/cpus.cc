#include "platform/cpus.h"

#include <thread>

#if defined(__linux__)
#include <sched.h>

#include <cerrno>
#include <vector>
#endif

namespace vortalux {

unsigned usable_cpu_count() {
#if defined(__linux__)
  // The mask may be larger than cpu_set_t on machines with very many processors: the set
  // grows until the call accepts it.
  for (size_t cpus = CPU_SETSIZE; cpus <= (1u << 20); cpus *= 2) {
    std::vector<unsigned char> storage(CPU_ALLOC_SIZE(cpus));
    auto* set = reinterpret_cast<cpu_set_t*>(storage.data());
    if (sched_getaffinity(0, storage.size(), set) == 0) {
      const int n = CPU_COUNT_S(storage.size(), set);
      return n > 0 ? static_cast<unsigned>(n) : 1;
    }
    if (errno != EINVAL) break;
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace vortalux
