/*
 * Checks the exact screen text shown for refused bitmap headers. A test opens a file in a rig;
 * ShownFor runs the scan, catches the refusal it throws and passes it on with the path and
 * geometry held in the rig's state. The screen is compared as one string, so line breaks and the
 * order of the lines count too. Two suites run over case tables from the support code, and two
 * single tests cover a long path and text already on the screen.
 */
#include "session/header_refusal.h"

#include <gtest/gtest.h>

#include <string>

#include "base/run_error.h"
#include "support/bitmap_test_support.h"
#include "support/header_refusal_cases.h"

namespace pixtrace {
namespace {

using bitmaptest::CompressionCase;
using bitmaptest::ExitCase;
using bitmaptest::Rig;

// The scan of `rig`'s file up to its refusal, and the dialog's lines for it.
std::string ShownFor(Rig& rig) {
  try {
    rig.Scan();
  } catch (const RunRefused& refused) {
    ShowHeaderRefusal(rig.state->console, rig.state->bitmapPath, refused.refusal,
                      rig.state->geometry);
    return rig.Screen();
  }
  // Reached only when the scan accepts the file: the test fails here, and the screen is still
  // returned for the caller's comparison.
  ADD_FAILURE() << "no refusal";
  return rig.Screen();
}

class RefusalLines : public ::testing::TestWithParam<ExitCase> {};

TEST_P(RefusalLines, AreTheDialogsOwn) {
  const ExitCase& c = GetParam();
  Rig rig;
  rig.Open(c.file);
  EXPECT_EQ(ShownFor(rig), c.screen);
}

INSTANTIATE_TEST_SUITE_P(HeaderRefusal, RefusalLines, ::testing::ValuesIn(bitmaptest::ExitCases()),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(HeaderRefusal, NotABitmapQuotesThePathAsTypedEachPieceFitted) {
  Rig rig;
  const std::string path(70, 'p');
  rig.Open("bm", path);
  // The sentences do not fit behind the long path and start a new line.
  EXPECT_EQ(ShownFor(rig),
            "\"" + path + "\"\n ist keine BMP Datei.\n\"" + path + "\"\n is not a Bitmap.\n");
}

TEST(HeaderRefusal, TooManyColoursClearsTheScreenFirst) {
  Rig rig;
  // A depth of 24 bits means more than 256 colours, which the scan refuses.
  rig.Open(bitmaptest::WithByte(bitmaptest::kBitsAt, 24));
  rig.state->console.Put("typed");
  EXPECT_EQ(ShownFor(rig), "typed\n" + bitmaptest::kTooManyColors);
}

class CompressionLines : public ::testing::TestWithParam<CompressionCase> {};

TEST_P(CompressionLines, NameTheCompressionAndTheDepth) {
  const CompressionCase& c = GetParam();
  // A case without a German name is one the scan accepts; ShownFor would report it as a failure
  // for want of a refusal.
  if (c.german == nullptr) GTEST_SKIP() << "accepted";
  Rig rig;
  rig.Open(bitmaptest::FileOf(c));
  const std::string bits = std::to_string(c.bits);
  EXPECT_EQ(ShownFor(rig), "\"pic.bmp\" ist komprimiert (" + std::string(c.german) + ", " + bits +
                               " Bit) und nicht lesbar.\n"
                               "\"pic.bmp\" is compressed (" +
                               c.english + ", " + bits +
                               " bits) and cannot be read.\n"
                               "Speichern Sie die BMP-Datei unkomprimiert / save the BMP file "
                               "uncompressed\n");
}

INSTANTIATE_TEST_SUITE_P(HeaderRefusal, CompressionLines,
                         ::testing::ValuesIn(bitmaptest::CompressionCases()),
                         [](const ::testing::TestParamInfo<CompressionCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace pixtrace
