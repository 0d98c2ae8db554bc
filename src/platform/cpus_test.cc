#include "platform/cpus.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace vortalux {
namespace {

TEST(UsableCpuCount, FollowsTheAffinityMask) {
#if !defined(__linux__)
  GTEST_SKIP() << "the affinity mask is read on Linux only";
#else
  cpu_set_t mine;
  ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(usable_cpu_count(), static_cast<unsigned>(CPU_COUNT(&mine)));
  int first = 0;
  while (!CPU_ISSET(first, &mine)) ++first;
  // On a thread of its own, so that the test program keeps its processors: as under
  // `taskset -c N`, one processor, so the scan starts no thread of its own.
  unsigned seen = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) seen = usable_cpu_count();
  }).join();
  EXPECT_EQ(seen, 1u);
#endif
}

}  // namespace
}  // namespace vortalux
