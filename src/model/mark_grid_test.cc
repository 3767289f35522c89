#include "model/mark_grid.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "base/run_error.h"

// The sanitizers' allocator ends the process rather than return null, and
// reserves far more address space than any limit a test could set.
#if defined(__SANITIZE_ADDRESS__)
#define PIXTRACE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PIXTRACE_ASAN 1
#endif
#endif

namespace pixtrace {
namespace {

int ErrorOf(void (*action)(MarkGrid&), MarkGrid& grid) {
  try {
    action(grid);
  } catch (const RunError& e) {
    return e.number;
  }
  return 0;
}

TEST(MarkGrid, BoundsOutside0To32767AreError9) {
  struct Case {
    int32_t lastRow, lastColumn;
    int error;
  };
  for (Case c : std::vector<Case>{{0, 0, 0},
                                  {32767, 0, 0},
                                  {0, 32767, 0},
                                  {32768, 0, 9},
                                  {0, 32768, 9},
                                  {-1, 10, 9},
                                  {10, -1, 9},
                                  {INT32_MAX, INT32_MAX, 9}}) {
    SCOPED_TRACE(::testing::Message() << c.lastRow << ", " << c.lastColumn);
    MarkGrid grid;
    int error = 0;
    try {
      grid.Create(c.lastRow, c.lastColumn);
    } catch (const RunError& e) {
      error = e.number;
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(grid.exists(), c.error == 0);
  }
}

TEST(MarkGrid, NewGridIsZeroAndReplacesTheEarlierOne) {
  MarkGrid grid;
  EXPECT_FALSE(grid.exists());
  grid.Create(2, 3);
  EXPECT_EQ(grid.lastRow(), 2);
  EXPECT_EQ(grid.lastColumn(), 3);
  grid.Set(2, 3, 7);
  grid.Increment(1, 1);
  EXPECT_EQ(grid.Get(2, 3), 7);
  EXPECT_EQ(grid.Get(1, 1), 1);
  grid.Create(0, 5);
  EXPECT_EQ(grid.lastRow(), 0);
  EXPECT_EQ(grid.lastColumn(), 5);
  for (int32_t c = 0; c <= 5; ++c) EXPECT_EQ(grid.Get(0, c), 0);
}

TEST(MarkGrid, EveryAccessOutsideIsError9) {
  MarkGrid grid;
  grid.Create(2, 3);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(3, 0); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(0, 4); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Set(-1, 0, 1); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Increment(0, -1); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.RowData(3); }, grid), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(0, 0); }, grid), 0);
  MarkGrid none;
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.Get(0, 0); }, none), 9);
  EXPECT_EQ(ErrorOf([](MarkGrid& g) { g.RowData(0); }, none), 9);
}

TEST(MarkGrid, LargestGridCostsNothingUntilUsed) {
  // 32768 x 32768 cells; only the touched pages are ever made.
  MarkGrid grid;
  grid.Create(32767, 32767);
  EXPECT_EQ(grid.Get(32767, 32767), 0);
  grid.Set(16000, 123, 1);
  EXPECT_EQ(grid.Get(16000, 123), 1);
  EXPECT_EQ(grid.RowData(16000)[123], 1);
  grid.Create(1, 1);  // the large one is released
  EXPECT_EQ(grid.Get(1, 1), 0);
}

TEST(MarkGrid, MemoryThatCannotBeHadIsError7) {
#ifdef PIXTRACE_ASAN
  GTEST_SKIP() << "the sanitizer's allocator does not return null";
#else
  EXPECT_EXIT(
      {
        // Room for the process as it is and 256 MB more, not for 1 GB of cells.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                         (256u << 20);
        setrlimit(RLIMIT_AS, &limit);
        MarkGrid grid;
        int number = 0;
        try {
          grid.Create(32767, 32767);
        } catch (const RunError& e) {
          number = grid.exists() ? 100 : e.number;
        }
        std::_Exit(number);
      },
      ::testing::ExitedWithCode(7), "");
#endif
}

}  // namespace
}  // namespace pixtrace
