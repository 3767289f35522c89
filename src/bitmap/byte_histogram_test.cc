#include "bitmap/byte_histogram.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace pixtrace {
namespace {

// The histogram of pieces of every kind the blocks are sorted by (one
// value, values below 16, 8 or 2, any value, and mixtures of them) at every
// length around the 64-byte blocks and every alignment is the plain one.
TEST(ByteHistogram, EveryKindOfPieceCountsAsByteByByte) {
  std::mt19937 random(256);
  struct Kind {
    const char* name;
    int below;  // the values drawn: 0..below-1, offset by `base`
    int base;
    int runChance;  // in 8: how often a byte repeats the one before
  };
  const std::array<Kind, 7> kinds = {{{"OneValue", 1, 0, 0},
                                      {"OneHighValue", 1, 200, 0},
                                      {"BelowTwo", 2, 0, 0},
                                      {"BelowEight", 8, 0, 2},
                                      {"BelowSixteen", 16, 0, 1},
                                      {"AnyValue", 256, 0, 1},
                                      {"SixteenAndAbove", 8, 12, 4}}};
  for (int trial = 0; trial < 1500; ++trial) {
    const std::size_t size =
        trial < 400 ? static_cast<std::size_t>(trial) : static_cast<std::size_t>(random() % 5000);
    const std::size_t offset = random() % 16;
    std::vector<unsigned char> bytes(offset + size);
    // Stretches of one kind each, so that blocks of several kinds meet.
    std::size_t i = offset;
    while (i < bytes.size()) {
      const Kind& kind = kinds[random() % kinds.size()];
      const std::size_t stretch = 1 + random() % (trial % 2 ? 300 : 40);
      for (std::size_t end = std::min(bytes.size(), i + stretch); i < end; ++i) {
        const bool repeat = i > offset && static_cast<int>(random() % 8) < kind.runChance;
        bytes[i] =
            repeat
                ? bytes[i - 1]
                : static_cast<unsigned char>(kind.base + static_cast<int>(random()) % kind.below);
      }
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << size << " bytes");
    std::array<uint32_t, 256> fast{}, plain{};
    for (int b = 0; b < 256; ++b)
      fast[static_cast<std::size_t>(b)] = plain[static_cast<std::size_t>(b)] =
          static_cast<uint32_t>(b % 3);
    AddByteHistogram(fast.data(), bytes.data() + offset, size);
    AddByteHistogramPlain(plain.data(), bytes.data() + offset, size);
    ASSERT_EQ(fast, plain);
  }
}

}  // namespace
}  // namespace pixtrace
