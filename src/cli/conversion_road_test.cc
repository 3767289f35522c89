// The conversion by options on the packed roads and on the byte grid: the
// palette bitmaps (by their own values or remapped by a selection, plain
// and run-length compressed, cut short, on a failing disk) and the pictures
// of other formats (drawn as their 1-bit twins) give the same script, exit
// status and messages both ways, in both memory modes.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/conversion_outcome.h"
#include "support/fixture_files.h"
#include "support/random_bitmaps.h"

namespace pixtrace {
namespace {

using testing::ConvertOnRoad;
using testing::kLineByLine;
using testing::kWholeImage;

void ExpectSameBothWays(const std::string& picture, std::vector<std::string> options,
                        long writeFailsAfter = -1) {
  // Layer 16 unmirrored: one layer, not the road by layers.
  for (const char* option : {"--scale", "1", "--layer", "16", "--no-mirror", "-o", "out.scr"})
    options.push_back(option);
  for (double memory : {kWholeImage, kLineByLine}) {
    SCOPED_TRACE(memory == kWholeImage ? "whole image" : "line by line");
    testing::ExpectSameOutcome(
        ConvertOnRoad(picture, options, memory, GridRoad::packedWhereItFits, writeFailsAfter),
        ConvertOnRoad(picture, options, memory, GridRoad::bytesOnly, writeFailsAfter));
  }
}

const std::vector<std::vector<std::string>> kSelections = {
    {"--value", "0"}, {"--value", "7"}, {}, {"--invert"}, {"--threshold", "30%"}};

TEST(ConversionRoad, PaletteBitmapsGiveTheSameBytes) {
  std::mt19937 random(48);
  std::vector<std::string> pictures = {
      testing::RandomValueBitmap(random, 130, 40, 8, 0.4, 7),
      testing::RandomValueBitmap(random, 67, 20, 4, 0.4, 7),
      testing::RandomBitmap(random, 100, 30, 1, 0.5),
      testing::RandomCompressedBitmap(random, 90, 20, 8, 7),
      testing::RandomCompressedBitmap(random, 90, 20, 4, 7),
  };
  for (const char* fixture :
       {"gm_p8.bmp", "im_p4_default.bmp", "pal256_19x11_h124.bmp", "pbm_os2_p4.bmp", "ff_pal8.bmp"})
    pictures.push_back(test::ReadFixture(fixture));
  for (std::size_t p = 0; p < pictures.size(); ++p) {
    for (const std::vector<std::string>& selection : kSelections) {
      SCOPED_TRACE(::testing::Message() << "picture " << p << ", selection "
                                        << (selection.empty() ? "none" : selection[0]));
      ExpectSameBothWays(pictures[p], selection);
    }
  }
}

TEST(ConversionRoad, CutAndFailingDisksGiveTheSameBytes) {
  std::mt19937 random(480);
  const std::string eight = testing::RandomValueBitmap(random, 70, 6, 8, 0.5, 7);
  const std::string four = testing::RandomValueBitmap(random, 70, 6, 4, 0.5, 7);
  for (const std::string* picture : {&eight, &four}) {
    for (std::size_t size = 0; size < picture->size(); size += 23) {
      SCOPED_TRACE(::testing::Message() << size << " of " << picture->size() << " bytes");
      ExpectSameBothWays(picture->substr(0, size), kSelections[size % kSelections.size()]);
    }
    for (long after : {0L, 50L, 500L, 5000L, 20000L}) {
      SCOPED_TRACE(::testing::Message() << "the disk fails after " << after << " bytes");
      ExpectSameBothWays(*picture, {"--value", "7"}, after);
    }
  }
}

// Logo-like pictures, a ring and bands of rows like the one before (whose
// RECT lines and checks are taken from the runs of that row) at widths on
// and beside word ends, 1- and 8-bit, also cut short and on failing disks:
// the bytes of the byte grid's road.
TEST(ConversionRoad, LogoLikePicturesGiveTheSameBytes) {
  for (const int width : {64, 127, 200, 256}) {
    const auto logo = [width](int c, int r) {
      const int dx = c - width / 2, dy = r - 40;
      const int d2 = dx * dx + dy * dy;
      const bool ring = d2 < 30 * 30 && d2 > 20 * 20;
      const bool band = r >= 5 && r < 15 && (c / 6) % 3 != 1;
      const bool block = r >= 60 && r < 75 && c > width / 3 && c < width / 2;
      return ring || band || block ? 0 : 1;
    };
    for (const int bits : {1, 8}) {
      const std::string picture = testing::MakeBitmap({width, 80, bits, logo});
      SCOPED_TRACE(::testing::Message() << width << " columns, " << bits << " bits");
      ExpectSameBothWays(picture, {"--value", "0"});
      ExpectSameBothWays(picture, {"--value", "1", "--min-gap", "0.5"});
      for (std::size_t size : {picture.size() / 2, picture.size() - 3})
        ExpectSameBothWays(picture.substr(0, size), {"--value", "0"});
      for (long after : {0L, 700L, 5000L}) ExpectSameBothWays(picture, {"--value", "0"}, after);
    }
  }
}

TEST(ConversionRoad, PicturesOfOtherFormatsGiveTheSameBytes) {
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
