// The preview of a converted bitmap, checked by other programs' eyes: the
// PNG decoded by libpng and the SVG rendered by rsvg-convert (librsvg) at
// the picture's pixel pitch must show exactly the bitmap's pixels of the
// chosen value, not mirrored, with the contour circles on the outline cells;
// the SVG must be well-formed XML (xmllint).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/platform-fake.h"
#include "preview/layer_colors.h"
#include "preview/preview.h"
#include "session/run_sequence.h"
#include "support/fixture_files.h"
#include "support/png_decode.h"

namespace pixtrace {
namespace {

struct RenderCase {
  const char* fixture;
  int value;
  const char* answers;  // after the value: the dialog's mode answers
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.fixture << " value " << c.value; }

// What each pixel of the bitmap should look like in the preview.
enum class Look { background, drawn, contour };

// The cells of `value`, and which of them are outline cells: on the
// picture's edge or beside (diagonals too) a cell not drawn. Top row first.
std::vector<std::vector<Look>> Expected(const test::Indices& indices, int value) {
  const int w = indices.width, h = indices.height;
  auto drawn = [&](int x, int y) {
    return indices.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == value;
  };
  std::vector<std::vector<Look>> looks(static_cast<std::size_t>(h),
                                       std::vector<Look>(static_cast<std::size_t>(w)));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!drawn(x, y)) continue;
      bool outline = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      for (int dy = -1; dy <= 1 && !outline; ++dy)
        for (int dx = -1; dx <= 1 && !outline; ++dx) outline = !drawn(x + dx, y + dy);
      looks[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
          outline ? Look::contour : Look::drawn;
    }
  }
  return looks;
}

// The looks cut to the bounding box of what is drawn.
std::vector<std::vector<Look>> Cropped(const std::vector<std::vector<Look>>& looks) {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  for (int y = 0; y < static_cast<int>(looks.size()); ++y) {
    for (int x = 0; x < static_cast<int>(looks[0].size()); ++x) {
      if (looks[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == Look::background)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  std::vector<std::vector<Look>> box;
  for (int y = top; y <= bottom; ++y)
    box.emplace_back(looks[static_cast<std::size_t>(y)].begin() + left,
                     looks[static_cast<std::size_t>(y)].begin() + right + 1);
  return box;
}

// The nearest of the three colours a pixel can have.
Look LookOf(const uint8_t* p, int layer) {
  const Rgb colors[3] = {kBackground, LayerColor(layer), LayerColor(199)};
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 3; ++i) {
    const long dr = p[0] - colors[i].r, dg = p[1] - colors[i].g, db = p[2] - colors[i].b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<Look>(best);
}

void ExpectLooks(const test::DecodedPng& png, const std::vector<std::vector<Look>>& box, int layer,
                 const char* what) {
  ASSERT_TRUE(png.ok) << what;
  ASSERT_EQ(png.height, box.size()) << what;
  ASSERT_EQ(png.width, box[0].size()) << what;
  for (uint32_t y = 0; y < png.height; ++y)
    for (uint32_t x = 0; x < png.width; ++x)
      ASSERT_EQ(LookOf(png.At(x, y), layer), box[y][x]) << what << " pixel " << x << "," << y;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

class PreviewRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(PreviewRender, ShowsTheBitmapsPixelsOfTheValue) {
  const RenderCase& c = GetParam();
  const std::string name = c.fixture;
  const test::Indices indices = test::ReadIndices(name + ".idx.pgm");
  const auto box = Cropped(Expected(indices, c.value));
  ASSERT_FALSE(box.empty());

  FakePlatform fake;
  fake.files["pic.bmp"] = test::ReadFixture(name + ".bmp");
  char value[8];
  std::snprintf(value, sizeof value, "%X", c.value);
  fake.Type(std::string("pic.bmp\n") + c.answers + "16\n" + value + "\n");
  ASSERT_EQ(RunProgram(fake), 0);
  ASSERT_EQ(fake.diagnostics, "");
  for (const char* preview : {"p.png", "p.svg"}) {
    PreviewRequest request;
    request.scriptPath = "BMP.SCR";
    request.previewPath = preview;
    ASSERT_EQ(WritePreview(fake, request), 0) << fake.diagnostics;
  }
  ExpectLooks(test::DecodePng(fake.files["p.png"]), box, 16, "PNG");

  const std::string dir = testing::TempDir();
  const std::string svg = dir + "/preview-" + name + "-" + value + ".svg";
  const std::string rendered = svg + ".png";
  std::ofstream(svg, std::ios::binary) << fake.files["p.svg"];
  EXPECT_EQ(std::system(("xmllint --noout '" + svg + "'").c_str()), 0);
  // At the picture's pixel pitch: the resolutions that make the SVG's true
  // width and height (in mm) the bitmap's pixels. rsvg-convert rounds a
  // size up, so a hair less.
  const std::string& text = fake.files["p.svg"];
  auto resolution = [&](const char* attribute, std::size_t pixels) {
    const std::size_t at = text.find(attribute);
    EXPECT_NE(at, std::string::npos) << attribute;
    const double millimetres = std::stod(text.substr(at + std::strlen(attribute)));
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%.12g",
                  static_cast<double>(pixels) * 25.4 / millimetres * (1 - 1e-7));
    return std::string(dpi);
  };
  const std::string render = "rsvg-convert -d " + resolution(" width=\"", box[0].size()) + " -p " +
                             resolution(" height=\"", box.size()) + " -o '" + rendered + "' '" +
                             svg + "'";
  ASSERT_EQ(std::system(render.c_str()), 0) << render;
  ExpectLooks(test::DecodePng(ReadFile(rendered)), box, 16, "SVG rendered by rsvg-convert");
  std::remove(svg.c_str());
  std::remove(rendered.c_str());
}

// D600: 1/600 inch written with six decimals, so the rows' heights differ
// in their last place; scale factors of 1 or 0.5 mm, or 2 mil, are exact.
INSTANTIATE_TEST_SUITE_P(Fixtures, PreviewRender,
                         ::testing::Values(RenderCase{"mono37x23_h40", 0, "D600\n"},
                                           RenderCase{"mono37x23_h40", 1, "SN21\n1\n"},
                                           RenderCase{"pil_1bit_29x5_h40", 1, "D600\n"},
                                           RenderCase{"pal16_21x9_h108", 3, "D300\n"},
                                           RenderCase{"pal16_21x9_h108", 0, "SN20.5\n0.5\n"},
                                           RenderCase{"pal256_19x11_h124", 7, "D1200\n"},
                                           RenderCase{"pil_p8_13x7_h40", 2, "D600\n"},
                                           RenderCase{"pil_p8_13x7_h40", 0, "SJ2\n2\n"}));

}  // namespace
}  // namespace pixtrace
