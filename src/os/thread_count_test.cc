#include "os/thread_count.h"

#include <gtest/gtest.h>

namespace pixtrace {
namespace {

TEST(ThreadsForIdleCores, IdleCoresOnly) {
  struct Case {
    int cores;
    const char* loadavg;
    int threads;
  };
  const Case cases[] = {
      {15, "0.00 0.01 0.05 1/300 4242\n", 15},   // only this thread runs
      {15, "3.10 2.00 1.00 5/300 4242\n", 11},   // four others
      {15, "60.0 50.0 40.0 94/619 13626\n", 1},  // a crowded machine
      {1, "0.00 0.00 0.00 1/10 1\n", 1},         // one core
      {0, "0.00 0.00 0.00 1/10 1\n", 1},         // a machine that does not say
      {8, "", 8},                                // nothing to read
      {8, "0.1 0.1 0.1", 8},
      {8, "0.1 0.1 0.1 x/20 5", 8},
      {8, "0.1 0.1 0.1 0/20 5", 8},
      {8, "0.1 0.1 0.1 -4/20 5", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loadavg);
    EXPECT_EQ(ThreadsForIdleCores(c.cores, c.loadavg), c.threads);
  }
}

}  // namespace
}  // namespace pixtrace
