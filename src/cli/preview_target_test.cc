/*
 * Checks which existing files a --preview may replace, on a fake platform whose files live in
 * memory. Each case parses real arguments, passes the result through RefusePreviewOverOthersFile
 * and compares the action and the full message. The accepted previews come from the program's own
 * writer, so a change to the marks that reaches just the writer or just the check fails here.
 */
#include "cli/preview_target.h"

#include <gtest/gtest.h>

#include <string>

#include "os/platform-fake.h"
#include "preview/preview.h"

namespace pixtrace {
namespace {

// A preview as the program writes it, of a small script.
std::string OwnPreview(const std::string& name) {
  // A platform of its own keeps the script and the preview written here out of the files that the
  // test case sets up.
  FakePlatform fake;
  fake.files["T.SCR"] = "GRID MIL;\nLAYER 16;\nRECT (0 0) (3 2);\n";
  PreviewRequest request;
  request.scriptPath = "T.SCR";
  // The format appears to the caller through the name alone: the cases ask for t.svg and t.png.
  request.previewPath = name;
  request.quiet = true;
  EXPECT_EQ(WritePreview(fake, request), 0) << fake.diagnostics;
  return fake.files[name];
}

// One command line, the state of the file at the preview's path, and the outcome. A case with
// unreadable set must also name an existing file, because that name is the key of the open error.
struct TargetCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* existing;  // the file at the preview's path, nullptr for none
  std::string contents;
  bool unreadable;
  std::string refusal;  // "" when the line passes
};

class PreviewTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(PreviewTarget, ReplacesOnlyTheProgramsOwnPreviewUnlessForced) {
  const TargetCase& c = GetParam();
  FakePlatform fake;
  if (c.existing != nullptr) fake.files[c.existing] = c.contents;
  // The file stays in the fake's list, so it is still found at its path and just the opening
  // fails.
  if (c.unreadable) fake.openErrors[c.existing] = ErrorNumber::pathFileAccessError;
  const CommandLine parsed = ParseCommandLine(c.arguments);
  // Stops here if the parser itself refuses the line; otherwise its error could be taken for the
  // refusal under test.
  ASSERT_NE(parsed.action, CommandLine::Action::usageError) << parsed.usageError;
  const CommandLine line = RefusePreviewOverOthersFile(fake, parsed);
  if (c.refusal.empty()) {
    EXPECT_EQ(line.action, parsed.action) << line.usageError;
  } else {
    EXPECT_EQ(line.action, CommandLine::Action::usageError);
    EXPECT_EQ(line.usageError, c.refusal);
  }
}

// A well-formed SVG without the program's marks: neither the extension nor the format may be
// enough to have it replaced.
const char kArtwork[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
    "width=\"64pt\" height=\"32pt\" viewBox=\"0 0 64 32\">\n<rect width=\"64\" height=\"32\"/>\n"
    "</svg>\n";
const char kRefusedSvg[] =
    "pixtrace: --preview 'logo.svg' is a file that is not a preview this program wrote: it is "
    "kept (give another name, or --force to replace it)";

// The first field becomes part of the test's name, so it must be unique and hold just letters and
// digits. EmptyFile can be read but has no marks, so it gets the message for a foreign file.
// Unreadable holds a genuine preview and is refused all the same, since its marks cannot be seen.
// UnreadableForced passes because --force is tested before the file is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewTarget,
    testing::Values(
        TargetCase{"NoFileThere", {"--preview", "logo.svg", "logo.bmp"}, nullptr, "", false, ""},
        TargetCase{"OwnSvg",
                   {"--preview", "logo.svg", "logo.bmp"},
                   "logo.svg",
                   OwnPreview("t.svg"),
                   false,
                   ""},
        TargetCase{"OwnPng",
                   {"--preview", "logo.png", "logo.bmp"},
                   "logo.png",
                   OwnPreview("t.png"),
                   false,
                   ""},
        TargetCase{"Artwork",
                   {"--preview", "logo.svg", "logo.bmp"},
                   "logo.svg",
                   kArtwork,
                   false,
                   kRefusedSvg},
        TargetCase{"ArtworkWithView",
                   {"--view", "BMP.SCR", "--preview", "logo.svg"},
                   "logo.svg",
                   kArtwork,
                   false,
                   kRefusedSvg},
        TargetCase{"ArtworkForced",
                   {"--force", "--preview", "logo.svg", "logo.bmp"},
                   "logo.svg",
                   kArtwork,
                   false,
                   ""},
        TargetCase{"EmptyFile",
                   {"--preview", "logo.png", "logo.bmp"},
                   "logo.png",
                   "",
                   false,
                   "pixtrace: --preview 'logo.png' is a file that is not a preview this program "
                   "wrote: it is kept (give another name, or --force to replace it)"},
        TargetCase{"Unreadable",
                   {"--preview", "logo.png", "logo.bmp"},
                   "logo.png",
                   OwnPreview("t.png"),
                   true,
                   "pixtrace: --preview 'logo.png' exists and cannot be read to tell whether it is "
                   "a preview this program wrote: it is kept (--force replaces it)"},
        TargetCase{"UnreadableForced",
                   {"--preview", "logo.png", "--force", "logo.bmp"},
                   "logo.png",
                   "",
                   true,
                   ""}),
    [](const testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// This refusal comes from ParseCommandLine, before the preview's path is looked at.
TEST(PreviewTarget, ForceGoesOnlyWithAPreview) {
  const CommandLine line = ParseCommandLine({"--force", "logo.bmp"});
  EXPECT_EQ(line.action, CommandLine::Action::usageError);
  EXPECT_EQ(line.usageError, "pixtrace: --force goes only with --preview");
}

}  // namespace
}  // namespace pixtrace
