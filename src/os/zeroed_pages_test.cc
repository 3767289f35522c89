/*
 * Checks ZeroedPages through its public interface: blocks arrive zeroed and writable, large ones
 * are aligned, sizes that cannot be mapped give an empty block, and a move hands over the memory.
 */
#include "os/zeroed_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace pixtrace {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool AllZero(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // A step of 997 bytes is shorter than a 4096-byte page, so no whole page is stepped over; the
  // last byte is read apart.
  for (std::size_t i = 0; i < size; i += 997) {
    if (bytes[i] != 0) return false;
  }
  return bytes[size - 1] == 0;
}

TEST(ZeroedPages, SmallAndLargeBlocksAreZeroedAndWritable) {
  // One page, just over one page, and a size past the huge-page threshold that rounds up to four
  // huge pages.
  for (const std::size_t size : {std::size_t{1}, std::size_t{4097}, 3 * kHugePage + 12345}) {
    ZeroedPages block = ZeroedPages::Allocate(size);
    ASSERT_TRUE(block) << size;
    EXPECT_TRUE(AllZero(block.data(), size)) << size;
    std::memset(block.data(), 0xA5, size);
    EXPECT_EQ(static_cast<unsigned char*>(block.data())[size - 1], 0xA5);
  }
}

TEST(ZeroedPages, LargeBlockStartsOnAHugePageBoundary) {
  ZeroedPages block = ZeroedPages::Allocate(5 * kHugePage);
  ASSERT_TRUE(block);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % kHugePage, 0u);
}

TEST(ZeroedPages, SizeBeyondTheAddressSpaceGivesAnEmptyBlock) {
  EXPECT_FALSE(ZeroedPages::Allocate(SIZE_MAX));
  // Half of SIZE_MAX passes Allocate's own overflow check, so here the refusal comes from mmap.
  EXPECT_FALSE(ZeroedPages::Allocate(SIZE_MAX / 2));
}

TEST(ZeroedPages, MovedBlockKeepsItsMemoryAndReplacingFreesTheOld) {
  ZeroedPages first = ZeroedPages::Allocate(3 * kHugePage);
  ASSERT_TRUE(first);
  static_cast<unsigned char*>(first.data())[7] = 42;
  ZeroedPages second = std::move(first);
  EXPECT_FALSE(first);
  EXPECT_EQ(static_cast<unsigned char*>(second.data())[7], 42);
  second = ZeroedPages::Allocate(10);
  ASSERT_TRUE(second);
  EXPECT_EQ(static_cast<unsigned char*>(second.data())[7], 0);
}

}  // namespace
}  // namespace pixtrace
