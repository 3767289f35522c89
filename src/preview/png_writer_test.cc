#include "preview/png_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "os/platform-fake.h"
#include "picture/picture_fault.h"
#include "preview/raster.h"
#include "support/png_decode.h"

namespace pixtrace {
namespace {

// A 3 x 2 picture: a layer-16 rectangle over the bottom row and a filled
// circle in the top left cell, pitch 1.
struct Picture {
  Picture() {
    const ScriptRect rect = {-0.5, 0.5, 2.5, 1.5, 16};
    const ScriptCircle circle = {0, 2, 0.5, 0, 199};
    bounds.Rect(rect);
    bounds.Circle(circle);
    raster = std::make_unique<Raster>(PlanRaster(bounds, kDefaultLongestSide), bounds.Layers());
    raster->Rect(rect);
    raster->Circle(circle);
  }
  // The raster as one band.
  PalettePicture Png() {
    PalettePicture png;
    png.width = raster->Geometry().width;
    png.height = raster->Geometry().height;
    png.palette = raster->MakePalette();
    png.row = [this](int32_t y, uint8_t* indices) { raster->IndexRow(y, indices); };
    return png;
  }
  PictureBounds bounds;
  std::unique_ptr<Raster> raster;
};

TEST(WritePng, WritesAPaletteImageWithTextAndPixelSize) {
  Picture picture;
  FakePlatform fake;
  ErrorNumber error{};
  auto out = fake.CreateOutput("P.PNG", nullptr, error);
  ASSERT_EQ(
      WritePng(fake, *out, picture.Png(), 0.0254, {{"Title", "Preview"}, {"Software", "pixtrace"}}),
      std::nullopt);
  out->Close();
  const test::DecodedPng png = test::DecodePng(fake.files["P.PNG"]);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 3u);
  EXPECT_EQ(png.height, 2u);
  EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png.bitDepth, 2);  // three colours
  EXPECT_EQ(png.paletteSize, 3);
  EXPECT_EQ(png.pixelsPerMetreX, 39370u);  // 1000 dpi
  EXPECT_EQ(png.text.at("Title"), "Preview");
  EXPECT_EQ(png.text.at("Software"), "pixtrace");
  const Rgb expected[2][3] = {{LayerColor(199), kBackground, kBackground},
                              {LayerColor(16), LayerColor(16), LayerColor(16)}};
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 3; ++x) {
      const uint8_t* p = png.At(x, y);
      EXPECT_EQ((Rgb{p[0], p[1], p[2]}), expected[y][x]) << x << "," << y;
    }
  }
}

// Rows of one index a pixel are packed into the palette's bits, for
// every depth and any width: the PNG decodes to the pixels given.
TEST(WritePng, PacksRowsOfIndicesIntoThePalettesBits) {
  for (const int colors : {2, 3, 16, 200}) {
    for (const int32_t width : {1, 3, 7, 9, 17}) {
      PalettePicture picture;
      picture.width = width;
      picture.height = 3;
      for (int c = 0; c < colors; ++c)
        picture.palette.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c), 7});
      auto index = [&](int32_t x, int32_t y) {
        return static_cast<uint8_t>((x * 5 + y * 3) % colors);
      };
      picture.row = [&](int32_t y, uint8_t* indices) {
        for (int32_t x = 0; x < width; ++x) indices[x] = index(x, y);
      };
      FakePlatform fake;
      ErrorNumber error{};
      auto out = fake.CreateOutput("P.PNG", nullptr, error);
      ASSERT_EQ(WritePng(fake, *out, picture, 0, {}), std::nullopt);
      out->Close();
      const test::DecodedPng png = test::DecodePng(fake.files["P.PNG"]);
      ASSERT_TRUE(png.ok);
      EXPECT_EQ(png.bitDepth, PngBitDepth(static_cast<std::size_t>(colors)));
      for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          const uint8_t* p = png.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
          EXPECT_EQ(p[0], index(x, y))
              << colors << " colours, " << width << " wide, " << x << "," << y;
        }
      }
    }
  }
}

// The image data of a picture deflated in pieces on threads (one row a
// piece, several, all in one; on no thread, one, three, eight; its rows
// made on this thread or on those that deflate them) decodes to what
// libpng's own rows give, with the same chunks before it; the file is
// the same on any number of threads, wherever the rows are made.
TEST(WritePng, APictureDeflatedInPiecesIsThePictureWrittenRowByRow) {
  constexpr std::size_t kRowByRow = SIZE_MAX;
  for (const int colors : {2, 16, 200}) {
    for (const int32_t width : {1, 13, 301}) {
      for (const int32_t height : {1, 6, 41}) {
        PalettePicture picture;
        picture.width = width;
        picture.height = height;
        for (int c = 0; c < colors; ++c)
          picture.palette.push_back({static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c), 7});
        // Runs of one index beside changing pixels, as a preview has.
        picture.row = [&](int32_t y, uint8_t* indices) {
          for (int32_t x = 0; x < width; ++x)
            indices[x] = static_cast<uint8_t>(x / 7 % 3 == 0 ? y % colors : (x * y + x) % colors);
        };
        auto write = [&](const PngPieces& pieces, bool rowsOnAnyThread = false) {
          picture.rowsOnAnyThread = rowsOnAnyThread;
          FakePlatform fake;
          ErrorNumber error{};
          auto out = fake.CreateOutput("P.PNG", nullptr, error);
          EXPECT_EQ(WritePng(fake, *out, picture, 0.0254, {{"Title", "T"}}, pieces), std::nullopt);
          out->Close();
          return fake.files["P.PNG"];
        };
        const std::string rowByRow = write({kRowByRow, 0, 0});
        const test::DecodedPng expected = test::DecodePng(rowByRow);
        ASSERT_TRUE(expected.ok);
        const std::size_t head = rowByRow.find("IDAT") - 4;  // before its length
        for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{100}, kRowByRow / 2}) {
          std::string first;
          for (const int threads : {0, 1, 3, 8}) {
            for (const bool anyThread : {false, true}) {
              const std::string file = write({0, pieceBytes, threads}, anyThread);
              const std::string name =
                  std::to_string(colors) + " colours, " + std::to_string(width) + " x " +
                  std::to_string(height) + ", pieces of " + std::to_string(pieceBytes) + ", " +
                  std::to_string(threads) + " threads" + (anyThread ? ", rows on them" : "");
              const test::DecodedPng png = test::DecodePng(file);
              ASSERT_TRUE(png.ok) << name;
              EXPECT_EQ(png.width, expected.width) << name;
              EXPECT_EQ(png.height, expected.height) << name;
              EXPECT_EQ(png.bitDepth, expected.bitDepth) << name;
              EXPECT_EQ(png.paletteSize, expected.paletteSize) << name;
              EXPECT_EQ(png.text, expected.text) << name;
              EXPECT_EQ(png.pixelsPerMetreX, expected.pixelsPerMetreX) << name;
              EXPECT_EQ(png.rgb, expected.rgb) << name;
              EXPECT_EQ(file.substr(0, head), rowByRow.substr(0, head)) << name;
              if (first.empty()) first = file;
              EXPECT_EQ(file, first) << name;
            }
          }
        }
      }
    }
  }
}

// Row by row and in pieces alike, the rows made on this thread or on
// those that deflate them.
const PngPieces kBothWays[] = {{}, {0, 1, 2}};

TEST(WritePng, ReportsTheFailedWrite) {
  for (const PngPieces& pieces : kBothWays) {
    for (const bool anyThread : {false, true}) {
      Picture picture;
      FakePlatform fake;
      fake.failingOutputPath = "P.PNG";
      fake.writeFailsAfter = 10;
      ErrorNumber error{};
      auto out = fake.CreateOutput("P.PNG", nullptr, error);
      PalettePicture png = picture.Png();
      png.rowsOnAnyThread = anyThread;
      EXPECT_EQ(WritePng(fake, *out, png, 1, {}, pieces), ErrorNumber::diskFull);
    }
  }
}

// A row that cannot be drawn ends the picture; what it threw comes out.
TEST(WritePng, ThrowsOnWhatARowThrew) {
  for (const PngPieces& pieces : kBothWays) {
    for (const bool anyThread : {false, true}) {
      Picture picture;
      PalettePicture png = picture.Png();
      png.rowsOnAnyThread = anyThread;
      png.row = [](int32_t y, uint8_t*) {
        if (y == 1) throw std::runtime_error("row 1");
      };
      FakePlatform fake;
      ErrorNumber error{};
      auto out = fake.CreateOutput("P.PNG", nullptr, error);
      EXPECT_THROW(WritePng(fake, *out, png, 1, {}, pieces), std::runtime_error);
    }
  }
}

// Without libpng only the PNG fails, with a line naming its package.
TEST(WritePng, WithoutLibpngNamesItsPackage) {
  Picture picture;
  FakePlatform fake;
  fake.missingLibraries = {"libpng16.so.16"};
  ErrorNumber error{};
  auto out = fake.CreateOutput("P.PNG", nullptr, error);
  try {
    WritePng(fake, *out, picture.Png(), 1, {});
    FAIL() << "written without libpng";
  } catch (const PictureFault& fault) {
    EXPECT_STREQ(fault.what(),
                 "PNG previews are written by libpng16.so.16, which is not installed or too old: "
                 "install the package libpng16-16");
  }
}

}  // namespace
}  // namespace pixtrace
