#include "bitmap/rle_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/error_of.h"

namespace pixtrace {
namespace {

using Bytes = std::vector<unsigned char>;

// A stream in memory that counts what was taken from it.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(Bytes bytes) : bytes_(std::move(bytes)) {}
  int NextByte() override {
    if (taken_ >= bytes_.size()) return -1;
    return bytes_[taken_++];
  }
  std::size_t taken() const { return taken_; }

 private:
  Bytes bytes_;
  std::size_t taken_ = 0;
};

struct StreamCase {
  const char* name;
  RleFormat format;
  int32_t width;
  int32_t height;
  Bytes stream;
  // The rows as the unpacking gets them (4-byte rows), first stored row
  // first; empty when the stream is error 5.
  std::vector<Bytes> rows;
};

// Decodes every row into 4-byte rows with a guard byte after each.
std::optional<std::vector<Bytes>> Decode(const StreamCase& c, MemorySource& in) {
  const int32_t bits = c.format == RleFormat::rle8 ? 8 : 4;
  const auto rowBytes = static_cast<std::size_t>((c.width * bits + 31) / 32 * 4);
  RleRows rows(c.format, c.width, c.height);
  std::vector<Bytes> out;
  for (int32_t r = 0; r < c.height; ++r) {
    Bytes row(rowBytes + 1, 0xEE);
    const auto error = test::ErrorOf([&] { rows.NextRow(in, std::span(row).first(rowBytes)); });
    EXPECT_EQ(row.back(), 0xEE) << "written beyond the row";
    if (error == ErrorNumber::illegalFunctionCall) return std::nullopt;
    EXPECT_EQ(error, std::nullopt);
    row.pop_back();
    out.push_back(row);
  }
  return out;
}

class Streams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Streams, DecodeToTheStoredRows) {
  const StreamCase& c = GetParam();
  MemorySource in(c.stream);
  const auto rows = Decode(c, in);
  if (c.rows.empty()) {
    EXPECT_FALSE(rows.has_value());
  } else {
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, c.rows);
  }
}

// A stream cut short at any byte is error 5, unless the cut leaves out
// only what the rows did not need; never a different picture.
TEST_P(Streams, CutAtEveryByte) {
  const StreamCase& c = GetParam();
  if (c.rows.empty()) return;
  MemorySource whole(c.stream);
  ASSERT_TRUE(Decode(c, whole).has_value());
  for (std::size_t length = 0; length < whole.taken(); ++length) {
    SCOPED_TRACE(length);
    MemorySource cut(Bytes(c.stream.begin(), c.stream.begin() + static_cast<long>(length)));
    const auto rows = Decode(c, cut);
    if (rows.has_value()) {
      EXPECT_EQ(*rows, c.rows);
      // Only the end mark after the last row's last pixel may go missing.
      EXPECT_EQ(length, whole.taken() - 2);
    }
  }
}

const RleFormat k8 = RleFormat::rle8;
const RleFormat k4 = RleFormat::rle4;

INSTANTIATE_TEST_SUITE_P(
    Rle, Streams,
    ::testing::Values(
        StreamCase{"EncodedRuns8",
                   k8,
                   6,
                   2,
                   {3, 7, 3, 9, 0, 0, 6, 1, 0, 1},
                   {{7, 7, 7, 9, 9, 9, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0}}},
        // Absolute runs of an odd length carry a pad byte, an even one none.
        StreamCase{"AbsoluteRuns8",
                   k8,
                   7,
                   1,
                   {0, 3, 1, 2, 3, 0xFF, 0, 4, 4, 5, 6, 7, 0, 1},
                   {{1, 2, 3, 4, 5, 6, 7, 0}}},
        StreamCase{"EndOfLineLeavesZeros8",
                   k8,
                   5,
                   3,
                   {2, 4, 0, 0, 0, 0, 1, 8, 0, 1},
                   {{4, 4, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 0, 0, 0}}},
        StreamCase{"EndOfBitmapLeavesZeros8",
                   k8,
                   3,
                   3,
                   {3, 5, 0, 0, 1, 6, 0, 1},
                   {{5, 5, 5, 0}, {6, 0, 0, 0}, {0, 0, 0, 0}}},
        // A delta right in the row, then one up two rows.
        StreamCase{"Delta8",
                   k8,
                   6,
                   4,
                   {1, 3, 0, 2, 2, 0, 1, 4, 0, 2, 0, 2, 2, 5, 0, 1},
                   {{3, 0, 0, 4, 0, 0, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0},
                    {0, 0, 0, 0, 5, 5, 0, 0},
                    {0, 0, 0, 0, 0, 0, 0, 0}}},
        // The last row may end with its last pixel, no end mark after it.
        StreamCase{
            "LastRowWithoutEndMark8", k8, 2, 2, {2, 1, 0, 0, 2, 9}, {{1, 1, 0, 0}, {9, 9, 0, 0}}},
        StreamCase{"EncodedRuns4",
                   k4,
                   7,
                   2,
                   {5, 0x12, 2, 0x30, 0, 0, 7, 0xAB, 0, 1},
                   {{0x12, 0x12, 0x13, 0x00}, {0xAB, 0xAB, 0xAB, 0xA0}}},
        // 5 pixels in 3 bytes and a pad byte; 4 pixels in 2 bytes, no pad.
        StreamCase{"AbsoluteRuns4",
                   k4,
                   9,
                   1,
                   {0, 5, 0x12, 0x34, 0x50, 0xFF, 0, 4, 0x67, 0x89, 0, 1},
                   {{0x12, 0x34, 0x56, 0x78, 0x90, 0, 0, 0}}},
        StreamCase{
            "Delta4", k4, 8, 2, {0, 2, 3, 1, 2, 0xCD, 0, 1}, {{0, 0, 0, 0}, {0x00, 0x0C, 0xD0, 0}}},
        // Runs and moves beyond the picture.
        // Runs may cover the fill slots of the stored row, not beyond it.
        StreamCase{"RunIntoTheFill8", k8, 6, 1, {8, 3, 0, 1}, {{3, 3, 3, 3, 3, 3, 3, 3}}},
        StreamCase{"RunIntoTheFill4", k4, 3, 1, {8, 0x12, 0, 1}, {{0x12, 0x12, 0x12, 0x12}}},
        StreamCase{"RunPastTheRow8", k8, 6, 1, {9, 1, 0, 1}, {}},
        StreamCase{"AbsoluteRunPastTheRow8", k8, 4, 1, {1, 1, 0, 4, 1, 2, 3, 4, 0, 1}, {}},
        StreamCase{"DeltaPastTheRow8", k8, 4, 1, {0, 2, 5, 0, 0, 1}, {}},
        StreamCase{"DeltaPastTheRows8", k8, 4, 2, {0, 2, 0, 2, 0, 1}, {}},
        StreamCase{"RunPastTheRow4", k4, 3, 1, {9, 0x11, 0, 1}, {}},
        StreamCase{"StreamEndsEarly8", k8, 4, 2, {4, 1, 0, 0}, {}},
        StreamCase{"EmptyStream4", k4, 4, 1, {}, {}}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

// A row never takes bytes of the next: each call reads up to the mark that
// ends its row.
TEST(RleRows, ReadsNoFurtherThanTheRowsEnd) {
  MemorySource in({2, 1, 0, 0, 2, 2, 0, 0, 0, 1});
  RleRows rows(RleFormat::rle8, 2, 2);
  Bytes row(4);
  rows.NextRow(in, row);
  EXPECT_EQ(in.taken(), 4u);
  rows.NextRow(in, row);
  EXPECT_EQ(in.taken(), 8u);
}

// A row buffer too short for the width is refused before anything is
// written.
TEST(RleRows, RefusesARowShorterThanTheWidth) {
  MemorySource in({4, 1, 0, 1});
  RleRows rows(RleFormat::rle8, 4, 1);
  Bytes row(3, 0xEE);
  EXPECT_EQ(test::ErrorOf([&] { rows.NextRow(in, row); }), ErrorNumber::illegalFunctionCall);
  EXPECT_EQ(row, Bytes(3, 0xEE));
}

}  // namespace
}  // namespace pixtrace
