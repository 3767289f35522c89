/*
 * Checks the counts of one sample script, read whole and in small pieces, and that a percent sign
 * in a number field sets the overflow mark.
 */
#include "io/line_tally.h"

#include <gtest/gtest.h>

#include <string>

namespace pixtrace {
namespace {

// CHANGE, WINDOW and the bare W and WI lines begin like counted kinds but must not count, which
// leaves two RECT, one CIRCLE and one WIRE.
const std::string kScript =
    "Grid INCH;\r\nCHANGE LAYER 16;\r\nRECT (1 2) (3 4);\r\nRECT (5 6) (7 8);\r\n"
    "WINDOW FIT;\r\nCHANGE LAYER 199;\r\nCIRCLE 0 (1 2) (3 4);\r\n"
    "WIRE 0 (0 0) (1 0) (1 1) (0 0);\r\nW\r\nWI\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";

TEST(LineTally, CountsTheLinesByTheirFirstLetters) {
  LineTally tally;
  tally.Count(kScript.data(), kScript.size());
  EXPECT_EQ(tally.rectLines, 2);
  EXPECT_EQ(tally.circleLines, 1);
  EXPECT_EQ(tally.wireLines, 1);
  EXPECT_EQ(tally.bytes, static_cast<int64_t>(kScript.size()));
}

// Blocks end anywhere, even between a line's first two letters.
TEST(LineTally, PiecesOfAnySizeCountTheSame) {
  // With pieces of one byte, each state of the scan has to carry over from one call to the next.
  for (std::size_t piece : {1u, 2u, 3u, 7u, 19u}) {
    LineTally tally;
    for (std::size_t at = 0; at < kScript.size(); at += piece)
      tally.Count(kScript.data() + at, std::min(piece, kScript.size() - at));
    EXPECT_EQ(tally.rectLines, 2) << piece;
    EXPECT_EQ(tally.circleLines, 1) << piece;
    EXPECT_EQ(tally.wireLines, 1) << piece;
    EXPECT_EQ(tally.bytes, static_cast<int64_t>(kScript.size()));
  }
}

TEST(LineTally, MarksAnOverflowedField) {
  LineTally tally;
  tally.Count(kScript.data(), kScript.size());
  EXPECT_FALSE(tally.overflowedField);
  const std::string overflowed = "RECT (%1000000.500000      0.500000) (1 2);\r\n";
  tally.Count(overflowed.data(), overflowed.size());
  EXPECT_TRUE(tally.overflowedField);
}

}  // namespace
}  // namespace pixtrace
