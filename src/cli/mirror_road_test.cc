// A mirrored layer drawn alone on the one layer's road, its rows mirrored
// as they are read, and on the road by layers: the palette bitmaps (1, 4
// and 8 bits at widths about a byte's and a word's edges, run-length
// compressed, cut short, on a failing disk) and the pictures of other
// formats give the same script, exit status and messages both ways, in both
// memory modes, on several bottom layers.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/conversion_outcome.h"
#include "support/fixture_files.h"
#include "support/random_bitmaps.h"

namespace pixtrace {
namespace {

using testing::ConvertOnRoad;
using testing::kLineByLine;
using testing::kWholeImage;

// Converts the picture by both roads, once for each layer and memory mode, and compares the
// outcomes. One call makes 3 layers x 2 modes = 6 comparisons, so 12 conversions. Both runs of a
// pair get the same options, write limit and old script text, so a difference can come only from
// the road.
void ExpectSameBothWays(const std::string& picture, const std::vector<std::string>& chosen,
                        long writeFailsAfter = -1) {
  for (const char* layer : {"16", "22", "30"}) {
    std::vector<std::string> options = {"--scale", "1", "--layer", layer, "-o", "out.scr"};
    options.insert(options.end(), chosen.begin(), chosen.end());
    for (double memory : {kWholeImage, kLineByLine}) {
      SCOPED_TRACE(::testing::Message()
                   << "layer " << layer << ", " << (memory == kWholeImage ? "whole" : "by line"));
      const char* old = "the old script\r\n";
      testing::ExpectSameOutcome(
          ConvertOnRoad(picture, options, memory, GridRoad::packedWhereItFits, writeFailsAfter,
                        old),
          ConvertOnRoad(picture, options, memory, GridRoad::mirrorByLayers, writeFailsAfter, old));
    }
  }
}

// The empty entry is a run without a selection of its own. Value 7 is more than a 1-bit picture
// can hold, so that pairing compares how both roads deal with a value outside the picture.
const std::vector<std::vector<std::string>> kSelections = {
    {"--value", "0"},
    {"--value", "1"},
    {"--value", "7"},
    {},
    {"--invert"},
    {"--threshold", "30%"},
    {"--value", "1", "--merge"},
    {"--value", "0", "--contour", "none"},
    {"--value", "0", "--contour", "wires"},
    {"--value", "1", "--strict"},
    {"--value", "0", "--origin", "center"},
    {"--value", "1", "--merge", "--origin", "-99999.5,1e5"}};

TEST(MirrorRoad, PaletteBitmapsGiveTheSameBytes) {
  // The fixed seed makes each run draw the same pictures, so the picture number in a failure's
  // trace can be looked up again.
  std::mt19937 random(29);
  std::vector<std::string> pictures;
  // One bit a pixel: width 8 fills a byte and 64 fills eight, while 9 leaves seven unused bits at
  // the row's end, which mirroring must not bring in as pixels.
  for (int width : {1, 7, 8, 9, 63, 64, 65, 127, 129})
    pictures.push_back(testing::RandomBitmap(random, width, 9, 1, 0.5));
  // Two pixels share a byte here, so an odd width ends in half a byte; 16 pixels are 64 bits.
  for (int width : {1, 2, 3, 15, 16, 17, 33})
    pictures.push_back(testing::RandomValueBitmap(random, width, 8, 4, 0.4, 7));
  for (int width : {1, 5, 8, 9, 64, 70})
    pictures.push_back(testing::RandomValueBitmap(random, width, 7, 8, 0.4, 7));
  pictures.push_back(testing::RandomCompressedBitmap(random, 90, 20, 8, 7));
  pictures.push_back(testing::RandomCompressedBitmap(random, 90, 20, 4, 7));
  for (const char* fixture :
       {"gm_p8.bmp", "im_p4_default.bmp", "pal256_19x11_h124.bmp", "pbm_os2_p4.bmp", "ff_pal8.bmp"})
    pictures.push_back(test::ReadFixture(fixture));
  // 29 pictures by 12 selections give 348 calls.
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    for (std::size_t s = 0; s < kSelections.size(); ++s) {
      SCOPED_TRACE(::testing::Message() << "picture " << p << ", selection " << s);
      ExpectSameBothWays(pictures[p], kSelections[s]);
    }
  }
}

TEST(MirrorRoad, CutAndFailingDisksGiveTheSameBytes) {
  std::mt19937 random(290);
  const std::vector<std::string> pictures = {
      testing::RandomBitmap(random, 75, 6, 1, 0.5),
      testing::RandomValueBitmap(random, 70, 6, 8, 0.5, 7),
      testing::RandomValueBitmap(random, 71, 6, 4, 0.5, 7),
      testing::RandomCompressedBitmap(random, 40, 6, 8, 7),
  };
  for (const std::string& picture : pictures) {
    // The cuts run from an empty file up to just short of the whole one. Steps of 11 taken modulo
    // the 12 selections give 0, 11, 10, 9 and so on, so twelve cuts in a row use each selection
    // once.
    for (std::size_t size = 0; size < picture.size(); size += 11) {
      SCOPED_TRACE(::testing::Message() << size << " of " << picture.size() << " bytes");
      ExpectSameBothWays(picture.substr(0, size), kSelections[size % kSelections.size()]);
    }
    for (long after : {0L, 50L, 500L, 5000L, 20000L}) {
      SCOPED_TRACE(::testing::Message() << "the disk fails after " << after << " bytes");
      ExpectSameBothWays(picture, {"--value", "1"}, after);
    }
  }
}

TEST(MirrorRoad, PicturesOfOtherFormatsGiveTheSameBytes) {
  for (const char* fixture :
       {"pictures/im_palette.png", "pictures/pil_colour.jpg", "pictures/nb_raw.pgm",
        "pictures/gm_rgb24.bmp", "pictures/py_topdown24.bmp"}) {
    SCOPED_TRACE(fixture);
    const std::string picture = test::ReadFixture(fixture);
    ExpectSameBothWays(picture, {});
    ExpectSameBothWays(picture, {"--invert"});
  }
}

}  // namespace
}  // namespace pixtrace
