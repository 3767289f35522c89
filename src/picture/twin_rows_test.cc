#include "picture/twin_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "picture/brightness.h"

namespace pixtrace {
namespace {

// A picture of colours whose pixel (x, y) is dark where (x * 3 + y * 7) % 5
// < 2, rows top first or bottom first.
class PatternReader : public PictureReader {
 public:
  PatternReader(int32_t width, int32_t height, bool topDown) {
    facts_.width = width;
    facts_.height = height;
    facts_.topDown = topDown;
  }
  void ReadRow(PixelRow& row) override {
    // The picture's row from the top that this file row holds.
    const int32_t y = facts_.topDown ? next_ : facts_.height - 1 - next_;
    ++next_;
    row.rgb.resize(static_cast<std::size_t>(facts_.width));
    for (int32_t x = 0; x < facts_.width; ++x)
      row.rgb[static_cast<std::size_t>(x)] = (x * 3 + y * 7) % 5 < 2 ? Grey(20) : Grey(230);
  }

 private:
  int32_t next_ = 0;
};

// All stored rows of the twin, as the pixel phase reads them.
std::string TwinBytes(int32_t width, int32_t height, bool topDown, std::size_t bandBytes,
                      int* opens = nullptr) {
  TwinRows twin(
      [=] {
        if (opens != nullptr) ++*opens;
        return std::make_unique<PatternReader>(width, height, topDown);
      },
      bandBytes);
  twin.SetRule(ResolveSelection(Selection::Dark(), {}, {}).rule);
  std::string bytes;
  for (;;) {
    const std::span<const unsigned char> piece = twin.ReadRowBytes(5);
    if (piece.empty()) break;
    bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
  }
  EXPECT_EQ(twin.tally().pixels, int64_t{width} * height);
  return bytes;
}

// The twin's first stored row is the picture's bottom row, bit 1 a dark
// pixel, each row padded to 4 bytes.
TEST(TwinRows, TheBottomRowFirstPaddedToFourBytes) {
  const std::string bytes = TwinBytes(37, 3, true, 1 << 20);
  ASSERT_EQ(bytes.size(), 3u * 8);
  for (int32_t stored = 0; stored < 3; ++stored) {
    const int32_t y = 2 - stored;
    for (int32_t x = 0; x < 64; ++x) {
      const bool bit =
          (static_cast<unsigned char>(bytes[static_cast<std::size_t>(stored * 8 + x / 8)]) >>
           (7 - x % 8)) &
          1;
      EXPECT_EQ(bit, x < 37 && (x * 3 + y * 7) % 5 < 2) << x << ", " << y;
    }
  }
}

// Whatever the band, and whichever way the file stores its rows, the same
// bytes; a top-down picture is read once per band, from its top.
TEST(TwinRows, EveryBandGivesTheSameRows) {
  int opens = 0;
  const std::string whole = TwinBytes(50, 41, true, 1 << 20, &opens);
  EXPECT_EQ(opens, 2);  // the facts, and one pass
  for (const std::size_t band :
       {std::size_t{1}, std::size_t{8}, std::size_t{24}, std::size_t{100}}) {
    EXPECT_EQ(TwinBytes(50, 41, true, band), whole) << band;
    EXPECT_EQ(TwinBytes(50, 41, false, band), whole) << band;
  }
  opens = 0;
  TwinBytes(50, 41, true, 8 * 10, &opens);
  EXPECT_EQ(opens, 1 + 5);  // ten rows a band: five passes
  opens = 0;
  TwinBytes(50, 41, false, 8 * 10, &opens);
  EXPECT_EQ(opens, 1);  // bottom first: the first pass reads on
}

}  // namespace
}  // namespace pixtrace
