/*
 * Tests the byte grid of marks through its public calls: the bounds it accepts, what a new grid
 * holds, and the errors for access outside it and for memory that cannot be had. A refused Create
 * or CreateOneRow must leave no grid behind. The memory test limits the address space of its
 * process, so it does its work in a child process, and it is skipped under AddressSanitizer.
 */
#include "model/mark_grid.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "support/error_of.h"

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

using test::ErrorOf;

TEST(MarkGrid, BoundsOutside0To32767AreError9) {
  struct Case {
    int32_t lastRow, lastColumn;
    std::optional<ErrorNumber> error;
  };
  constexpr ErrorNumber kOutOfRange = ErrorNumber::subscriptOutOfRange;
  for (Case c : std::vector<Case>{{0, 0, std::nullopt},
                                  {32767, 0, std::nullopt},
                                  {0, 32767, std::nullopt},
                                  {32768, 0, kOutOfRange},
                                  {0, 32768, kOutOfRange},
                                  {-1, 10, kOutOfRange},
                                  {10, -1, kOutOfRange},
                                  {INT32_MAX, INT32_MAX, kOutOfRange}}) {
    SCOPED_TRACE(::testing::Message() << c.lastRow << ", " << c.lastColumn);
    MarkGrid grid;
    EXPECT_EQ(ErrorOf([&] { grid.Create(c.lastRow, c.lastColumn); }), c.error);
    // A refused bound must leave the grid empty, not half made: the sizes are set only after the
    // memory has been had.
    EXPECT_EQ(grid.exists(), !c.error);
  }
}

TEST(MarkGrid, OneRowTakesAnyWidthAndAnyOtherRowIsError9) {
  MarkGrid grid;
  grid.Create(5, 5);
  // This width is far above the 32767 that Create accepts; CreateOneRow checks only that the bound
  // is not negative.
  grid.CreateOneRow(16777215);
  EXPECT_EQ(grid.lastRow(), 0);
  EXPECT_EQ(grid.lastColumn(), 16777215);
  EXPECT_EQ(grid.Get(0, 16777215), 0);
  EXPECT_EQ(ErrorOf([&] { grid.Get(1, 0); }), ErrorNumber::subscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { grid.CreateOneRow(-1); }), ErrorNumber::subscriptOutOfRange);
  // The wide row was given up before the bound was checked, so the failed call does not bring it
  // back.
  EXPECT_FALSE(grid.exists());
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
  // The old cell (1, 1) lay at index 1 * 4 + 1 = 5, which is column 5 of the new row 0, so memory
  // reused without zeroing would show its 1 there.
  grid.Create(0, 5);
  EXPECT_EQ(grid.lastRow(), 0);
  EXPECT_EQ(grid.lastColumn(), 5);
  for (int32_t c = 0; c <= 5; ++c) EXPECT_EQ(grid.Get(0, c), 0);
}

TEST(MarkGrid, EveryAccessOutsideIsError9) {
  MarkGrid grid;
  grid.Create(2, 3);
  constexpr ErrorNumber kOutOfRange = ErrorNumber::subscriptOutOfRange;
  EXPECT_EQ(ErrorOf([&] { grid.Get(3, 0); }), kOutOfRange);
  EXPECT_EQ(ErrorOf([&] { grid.Get(0, 4); }), kOutOfRange);
  EXPECT_EQ(ErrorOf([&] { grid.Set(-1, 0, 1); }), kOutOfRange);
  EXPECT_EQ(ErrorOf([&] { grid.Increment(0, -1); }), kOutOfRange);
  EXPECT_EQ(ErrorOf([&] { grid.RowData(3); }), kOutOfRange);
  EXPECT_EQ(ErrorOf([&] { grid.Get(0, 0); }), std::nullopt);
  // A grid that was never created has no rows and no columns, so even cell (0, 0) lies outside and
  // no null memory is read.
  MarkGrid none;
  EXPECT_EQ(ErrorOf([&] { none.Get(0, 0); }), kOutOfRange);
  EXPECT_EQ(ErrorOf([&] { none.RowData(0); }), kOutOfRange);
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
  // The lowered limit would stay in force for the tests that follow, so it is set in the child
  // process that EXPECT_EXIT runs. The child reports its result as its exit code.
  EXPECT_EXIT(
      {
        // Room for the process as it is and 256 MB more, not for 1 GB of cells.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
        setrlimit(RLIMIT_AS, &limit);
        MarkGrid grid;
        int number = 0;
        try {
          // 32768 * 32768 cells of one byte are 1 GB, more than the 256 MB left. If the call
          // returned all the same, the exit code would stay 0 and the test would fail.
          grid.Create(32767, 32767);
        } catch (const RunError& e) {
          // The expected code is the error's own number, 7; 100 tells apart a grid that still
          // claims to exist after the failure.
          number = grid.exists() ? 100 : static_cast<int>(e.number);
        }
        std::_Exit(number);
      },
      ::testing::ExitedWithCode(7), "");
#endif
}

}  // namespace
}  // namespace pixtrace
