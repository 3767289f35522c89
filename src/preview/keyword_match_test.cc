/*
 * Runs MatchKeyword over one small table of names and compares the index or the failure code it
 * gives for each word.
 */
#include "preview/keyword_match.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace pixtrace {
namespace {

// MIL also begins MILLING, so the cases show a full match winning: MIL gives 4, while MILL fits
// only MILLING and gives 5.
constexpr std::array<std::string_view, 6> kNames = {"GRID", "GROUP", "RECT",
                                                    "REDO", "MIL",   "MILLING"};

TEST(MatchKeyword, TakesAnyCaseAndUniqueBeginnings) {
  struct Case {
    std::string_view word;
    int expected;
  };
  const Case cases[] = {
      {"GRID", 0},
      {"grid", 0},
      {"Gri", 0},
      {"GRO", 1},
      {"G", kAmbiguousKeyword},
      {"GR", kAmbiguousKeyword},
      {"REC", 2},
      {"red", 3},
      {"RE", kAmbiguousKeyword},
      {"MIL", 4},
      {"MILL", 5},
      {"GRIDS", kNoKeyword},
      {"", kNoKeyword},
      {"X", kNoKeyword},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchKeyword(c.word, kNames), c.expected) << c.word;
}

}  // namespace
}  // namespace pixtrace
