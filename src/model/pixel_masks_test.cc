/*
 * Tests the stored slot lists, their copying into the working lists and the rule that follows. The
 * working lists carry over from one SelectSlotLists call to the next on the same PixelMasks, so
 * the order of the calls within a test is part of what it checks.
 */
#include "model/pixel_masks.h"

#include <gtest/gtest.h>

#include <vector>

namespace pixtrace {
namespace {

TEST(PixelMasks, StoredListsForOneFourAndEightBits) {
  struct Case {
    int bits;
    std::vector<int32_t> masks, divisors;
  };
  for (const Case& c :
       std::vector<Case>{{1, {128, 64, 32, 16, 8, 4, 2, 1}, {128, 64, 32, 16, 8, 4, 2, 1}},
                         {4, {240, 15}, {16, 1}},
                         {8, {255}, {1}}}) {
    SCOPED_TRACE(c.bits);
    const StoredSlotList* list = FindStoredSlotList(c.bits);
    // These two checks end the test when they fail, because the loop below reads through the
    // pointer and uses the slot count to index the case's vectors.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->slots, static_cast<int32_t>(c.masks.size()));
    for (int i = 0; i < list->slots; ++i) {
      EXPECT_EQ(list->mask[i], c.masks[static_cast<std::size_t>(i)]);
      EXPECT_EQ(list->divisor[i], c.divisors[static_cast<std::size_t>(i)]);
    }
  }
  for (int bits : {0, 2, 3, 5, 6, 7, 9, 16, 24}) EXPECT_EQ(FindStoredSlotList(bits), nullptr);
}

TEST(PixelMasks, SelectCopiesTheSlotsAndOtherDepthsKeepEarlierValues) {
  PixelMasks masks;
  BitmapGeometry geometry;
  geometry.bitsPerPixel = 3;  // a fresh run: nothing to copy, all stays 0
  geometry.pixelsPerByte = 3;
  SelectSlotLists(masks, geometry);
  for (int i = 0; i < PixelMasks::kMaxSlots; ++i) EXPECT_EQ(masks.slotDivisor[i], 0);

  geometry.bitsPerPixel = 1;
  geometry.pixelsPerByte = 8;
  SelectSlotLists(masks, geometry);
  geometry.bitsPerPixel = 4;
  geometry.pixelsPerByte = 2;
  SelectSlotLists(masks, geometry);  // slots 0 and 1 only
  // Slots 0 and 1 come from the 4-bit list, slots 2 to 7 from the 1-bit list selected before it.
  const int32_t expectedMasks[] = {240, 15, 32, 16, 8, 4, 2, 1};
  const int32_t expectedDivisors[] = {16, 1, 32, 16, 8, 4, 2, 1};
  // None of these depths has a stored list, so even slot 0, which pixelsPerByte would allow, must
  // keep its 240 and 16.
  for (int depth : {2, 3, 5, 6, 7}) {
    geometry.bitsPerPixel = depth;
    geometry.pixelsPerByte = 1;
    SelectSlotLists(masks, geometry);
  }
  for (int i = 0; i < PixelMasks::kMaxSlots; ++i) {
    EXPECT_EQ(masks.slotMask[i], expectedMasks[i]) << i;
    EXPECT_EQ(masks.slotDivisor[i], expectedDivisors[i]) << i;
  }
}

// The rule follows the lists an attempt leaves for its own slots per byte:
// a depth without a list is read by a stored list's fast road only where
// the earlier attempt's list fits its bytes slot for slot.
TEST(PixelMasks, RuleIsDecidedWhenTheListsAreSelected) {
  // Indexed by the depth; entry 0 is a filler, as an earlierBits of 0 skips the first selection. 8
  // / 5 = 1.6 rounds to 2, while 8 / 6 and 8 / 7 both round to 1.
  constexpr int32_t kPixelsPerByte[] = {0, 8, 4, 3, 2, 2, 1, 1, 1};  // round(8 / bits)
  struct Case {
    int earlierBits;  // 0: the first attempt
    int bits;
    SlotRule rule;
  };
  // In {4, 5} the 2 slots of a 5-bit byte still hold 240 and 15, so the rule is fourBits. In {1,
  // 5} they hold 128 and 64, which is no complete stored list, so the rule stays slotBySlot.
  for (const Case& c : std::vector<Case>{{0, 1, SlotRule::oneBit},
                                         {0, 4, SlotRule::fourBits},
                                         {0, 8, SlotRule::eightBits},
                                         {0, 2, SlotRule::slotBySlot},
                                         {0, 5, SlotRule::slotBySlot},
                                         {0, 7, SlotRule::slotBySlot},
                                         {4, 5, SlotRule::fourBits},
                                         {8, 6, SlotRule::eightBits},
                                         {8, 7, SlotRule::eightBits},
                                         {1, 2, SlotRule::slotBySlot},
                                         {1, 3, SlotRule::slotBySlot},
                                         {4, 8, SlotRule::eightBits},
                                         {8, 1, SlotRule::oneBit},
                                         {1, 6, SlotRule::slotBySlot},
                                         {4, 1, SlotRule::oneBit},
                                         {1, 5, SlotRule::slotBySlot}}) {
    SCOPED_TRACE(::testing::Message() << c.earlierBits << " then " << c.bits);
    // New masks for each case, so that only the earlier depth named in the case can leave values
    // behind.
    PixelMasks masks;
    BitmapGeometry geometry;
    if (c.earlierBits != 0) {
      geometry.bitsPerPixel = c.earlierBits;
      geometry.pixelsPerByte = kPixelsPerByte[c.earlierBits];
      SelectSlotLists(masks, geometry);
    }
    geometry.bitsPerPixel = c.bits;
    geometry.pixelsPerByte = kPixelsPerByte[c.bits];
    SelectSlotLists(masks, geometry);
    EXPECT_EQ(masks.rule, c.rule);
    // SlotsOfRule gives 0 for slotBySlot and no case has 0 pixels per byte, so the two sides agree
    // only if each stored rule splits a byte into exactly the picture's slots.
    EXPECT_EQ(SlotsOfRule(masks.rule) == geometry.pixelsPerByte,
              masks.rule != SlotRule::slotBySlot);
  }
}

}  // namespace
}  // namespace pixtrace
