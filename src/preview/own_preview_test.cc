/*
 * Feeds IsOwnPreview the beginnings of various files and checks which ones it takes for the
 * program's own. The program's current previews come from WritePreview and the PNGs with chosen
 * text from WritePng, both on a fake platform, so a writer that changes its marks without the
 * check following fails here. The other heads are spelled out as text.
 */
#include "preview/own_preview.h"

#include <gtest/gtest.h>

#include <string>

#include "os/platform-fake.h"
#include "preview/png_writer.h"
#include "preview/preview.h"

namespace pixtrace {
namespace {

// A preview as the program writes it, of a small script.
std::string OwnPreview(const std::string& name) {
  FakePlatform fake;
  fake.files["T.SCR"] = "GRID MIL;\nLAYER 16;\nRECT (0 0) (3 2);\n";
  PreviewRequest request;
  request.scriptPath = "T.SCR";
  request.previewPath = name;
  request.quiet = true;
  // Shows the diagnostics on failure, since the bytes returned below would then prove nothing
  // about the marks.
  EXPECT_EQ(WritePreview(fake, request), 0) << fake.diagnostics;
  return fake.files[name];
}

// A PNG with these text chunks, by the program's writer.
std::string PngWithText(const std::vector<std::pair<std::string, std::string>>& text) {
  FakePlatform fake;
  ErrorNumber error{};
  auto out = fake.CreateOutput("P.PNG", nullptr, error);
  PalettePicture picture;
  picture.palette = {kBackground};
  // Sets one index per row; a wider picture would need the rest of its row filled too.
  picture.row = [](int32_t, uint8_t* indices) { indices[0] = 0; };
  EXPECT_EQ(WritePng(fake, *out, picture, 1, text), std::nullopt);
  out->Close();
  return fake.files["P.PNG"];
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct HeadCase {
  const char* name;
  std::string head;
  bool own;
};

class OwnPreviewHead : public testing::TestWithParam<HeadCase> {};

TEST_P(OwnPreviewHead, IsKnownByTheProgramsMarks) {
  EXPECT_EQ(IsOwnPreview(GetParam().head), GetParam().own);
}

// Starts with the same bytes as the program's SVG, so what tells it apart is the first element
// inside svg: a rect, not a title.
const std::string kSvgArtwork =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "width=\"10mm\" height=\"10mm\">\n<rect width=\"5\" height=\"5\"/>\n</svg>\n";

// Taking 7 characters off the artwork removes the closing svg tag and its line feed, so the late
// title still lands inside svg. The PNG cut to 20 bytes keeps the signature (8), a chunk's length
// and type (8) and 4 bytes of data, fewer than the 13 its header chunk announces, so the search
// ends there.
INSTANTIATE_TEST_SUITE_P(
    Heads, OwnPreviewHead,
    testing::Values(
        HeadCase{"OwnSvg", OwnPreview("t.svg"), true},
        HeadCase{"OwnPng", OwnPreview("t.png"), true},
        HeadCase{"OwnSvgFirstBytes", OwnPreview("t.svg").substr(0, 300), true},
        HeadCase{"SvgArtwork", kSvgArtwork, false},
        HeadCase{"SvgTitledLikeAPreviewFurtherDown",
                 kSvgArtwork.substr(0, kSvgArtwork.size() - 7) +
                     "<title>pixtrace preview of x</title>\n</svg>\n",
                 false},
        HeadCase{"SvgOfAnOlderTitle",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"x\">\n<title>Preview of "
                 "BMP.SCR</title>\n",
                 false},
        HeadCase{"SvgOfTheProgramsEarlierVersion",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "
                 "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"9mm\" "
                 "height=\"2mm\" viewBox=\"0 0 9 2\">\n<title>Preview of BMP.SCR</title>\n",
                 true},
        HeadCase{"PngOfAnotherProgram", PngWithText({{"Software", "GIMP"}}), false},
        HeadCase{"PngWithoutText", PngWithText({}), false},
        HeadCase{"PngMarkedAfterOtherText",
                 PngWithText({{"Title", std::string(3000, 't')}, {"Software", "pixtrace"}}), true},
        HeadCase{"PngCutInsideItsFirstChunk", OwnPreview("t.png").substr(0, 20), false},
        HeadCase{"Text", "old", false}, HeadCase{"Empty", "", false}),
    [](const testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrace
