// The preview as a command: --view of an existing script into an SVG or a
// PNG, and the failures a user meets, through pipes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

const char kScript[] =
    "Grid MM  ;\r\n"
    "CHANGE LAYER  16 ;\r\n"
    "RECT (    -0.500000      0.500000) (     1.500000       1.500000);\r\n"
    "LAYER 199 Contour;\r\n"
    "CHANGE WIDTH 0;\r\n"
    "CIRCLE (     0.000000      1.000000) (     0.000000      1.500000);\r\n";

TEST(PreviewCommand, ViewsAScriptAsSvgAndPng) {
  TempFolder folder;
  folder.Write("logo.scr", kScript);
  RunResult svg = RunCommand(folder, {"--view", "logo.scr", "--preview", "logo.svg"});
  EXPECT_EQ(svg.exitStatus, 0) << svg.err;
  EXPECT_EQ(
      svg.out,
      "logo.svg: 2.00 x 1.00 mm (0.079 x 0.039 in); layer 16: 1 rectangle; layer 199: 1 circle\n");
  EXPECT_EQ(svg.err, "");
  EXPECT_NE(folder.Read("logo.svg").find("width=\"2mm\" height=\"1mm\" viewBox=\"-0.5 -1.5 2 1\""),
            std::string::npos);
  RunResult png =
      RunCommand(folder, {"--view=logo.scr", "--preview=logo.png", "--preview-size", "1", "-q"});
  EXPECT_EQ(png.exitStatus, 0) << png.err;
  EXPECT_EQ(png.out, "");
  EXPECT_EQ(folder.Read("logo.png").substr(1, 3), "PNG");
  EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"logo.png", "logo.scr", "logo.svg"}));
}

// Status 1, one line naming the file (and the line), the old preview kept.
TEST(PreviewCommand, BadInputLeavesThePreviewAsItWas) {
  struct Case {
    const char* name;
    std::string script;  // "" with isFolder: a folder of that name
    bool isFolder;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"binary garbage", std::string("BM\x00\x01\x02", 5), false,
       "pixtrace: in.scr:1: byte 0x00 is not text of a script (is this a script?)\n"},
      {"a line of over 2 MiB", "GRID MM;\n" + std::string(2200000, 'x') + "\n", false,
       "pixtrace: in.scr:2: the line is longer than 2097152 characters\n"},
      {"a number overflowing its field", "GRID MM;\nRECT (%1e+06 0) (1 1);\n", false,
       "pixtrace: in.scr:2: '%1e+06' is a number too wide for its field, not a coordinate\n"},
      {"out of range", "GRID MM;\nRECT (0 0) (300000 1);\n", false,
       "pixtrace: in.scr:2: '300000' mm is beyond the editor's range of 214748 mm\n"},
      {"a missing ;", "GRID MM;\nRECT (0 0) (1 1)\n", false,
       "pixtrace: in.scr:2: the command has no ';' at its end\n"},
      {"an empty file", "", false, "pixtrace: in.scr:1: the script is empty\n"},
      {"a folder", "", true, "pixtrace: in.scr: Path/file access error\n"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    if (c.isFolder) {
      std::string make = "mkdir '" + (folder / "in.scr") + "'";
      ASSERT_EQ(std::system(make.c_str()), 0);
    } else {
      folder.Write("in.scr", c.script);
    }
    folder.Write("old.scr", kScript);
    for (const char* preview : {"out.svg", "out.png"}) {
      // An earlier preview, which a new one may replace.
      ASSERT_EQ(RunCommand(folder, {"--view", "old.scr", "--preview", preview, "-q"}).exitStatus,
                0);
      const std::string old = folder.Read(preview);
      RunResult result = RunCommand(folder, {"--view", "in.scr", "--preview", preview});
      EXPECT_EQ(result.exitStatus, 1) << c.name;
      EXPECT_EQ(result.err, c.err) << c.name;
      EXPECT_EQ(result.out, "") << c.name;
      EXPECT_EQ(folder.Read(preview), old) << c.name;
      const std::vector<std::string> names = FolderContents(folder);
      EXPECT_EQ(std::count_if(names.begin(), names.end(),
                              [](const std::string& name) { return name[0] == '.'; }),
                0)
          << c.name;
    }
  }
}

}  // namespace
}  // namespace pixtrace::testing

namespace pixtrace::testing {
namespace {

// The README's picture is what the program makes of the sample logo with
// the command the README gives, and --view of its script makes it again.
TEST(PreviewCommand, TheReadmePictureIsTheProgramsOwn) {
  TempFolder folder;
  const std::string doc = std::string(PIXTRACE_SOURCE_DIR) + "/doc/";
  folder.Write("sample-logo.bmp", TempFolder::ReadFile(doc + "sample-logo.bmp"));
  const std::string committed = TempFolder::ReadFile(doc + "sample-logo-preview.svg");
  RunResult conversion =
      RunCommand(folder, {"--dpi", "600", "--layer", "16", "--value", "0", "--no-mirror",
                          "--preview", "sample-logo-preview.svg", "sample-logo.bmp"});
  ASSERT_EQ(conversion.exitStatus, 0) << conversion.err;
  EXPECT_EQ(folder.Read("sample-logo-preview.svg"), committed);
  RunResult preview =
      RunCommand(folder, {"--view", "sample-logo.scr", "--preview", "sample-logo-preview.svg"});
  ASSERT_EQ(preview.exitStatus, 0) << preview.err;
  EXPECT_EQ(folder.Read("sample-logo-preview.svg"), committed);
}

}  // namespace
}  // namespace pixtrace::testing

namespace pixtrace::testing {
namespace {

// A conversion with --preview draws the script it wrote: the same picture
// as --view of that script, after the conversion's own summary.
TEST(PreviewCommand, AConversionDrawsTheScriptItWrote) {
  TempFolder folder;
  folder.Write("logo.bmp",
               TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp"));
  for (const char* preview : {"logo.png", "logo.svg"}) {
    RunResult both = RunCommand(folder, {"--dpi", "600", "--layer", "16", "--value", "0",
                                         "--preview", preview, "-o", "logo.scr", "logo.bmp"});
    ASSERT_EQ(both.exitStatus, 0) << both.err;
    const std::string summary = std::string(preview) + ": ";
    EXPECT_NE(both.out.find("\n" + summary), std::string::npos) << both.out;
    const std::string drawn = folder.Read(preview);
    RunResult view = RunCommand(folder, {"--view", "logo.scr", "--preview", preview, "-q"});
    ASSERT_EQ(view.exitStatus, 0) << view.err;
    EXPECT_EQ(folder.Read(preview), drawn);
  }
}

// The wire contour's outlines are drawn, in the contour layer's colour, by
// a conversion's preview and by --view of its script alike.
TEST(PreviewCommand, DrawsTheWireContour) {
  TempFolder folder;
  folder.Write("logo.bmp",
               TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp"));
  for (const char* preview : {"logo-preview.png", "logo-preview.svg"}) {
    RunResult both = RunCommand(folder, {"--dpi", "600", "--layer", "16", "--value", "0",
                                         "--contour", "wires", "--preview", preview, "logo.bmp"});
    ASSERT_EQ(both.exitStatus, 0) << both.err;
    EXPECT_NE(both.out.find("layer 16: 346 rectangles; layer 199: 14 wires\n"), std::string::npos)
        << both.out;
    EXPECT_EQ(both.err.find("skipped"), std::string::npos) << both.err;
    const std::string drawn = folder.Read(preview);
    RunResult view = RunCommand(folder, {"--view", "logo.scr", "--preview", preview, "-q"});
    ASSERT_EQ(view.exitStatus, 0) << view.err;
    EXPECT_EQ(folder.Read(preview), drawn);
  }
  EXPECT_NE(
      folder.Read("logo-preview.svg").find("<g class=\"wires\" fill=\"none\" stroke=\"#00ff00\""),
      std::string::npos);
  const std::string colours = "cd '" + folder.path() +
                              "' && convert logo-preview.png -unique-colors txt:- | grep -c "
                              "'#00FF00' >/dev/null";
  EXPECT_EQ(std::system(colours.c_str()), 0);
}

// A comb's outline is one WIRE path of some 8000 corners, a line of more
// than 200 KB: the preview draws it, and --view of the script draws the same.
TEST(PreviewCommand, DrawsAWirePathOfManyCorners) {
  TempFolder folder;
  folder.Write("comb.bmp",
               MakeBitmap({4000, 40, 1, [](int c, int r) { return r < 4 || c % 2 == 0 ? 0 : 1; }}));
  for (const char* preview : {"comb-preview.png", "comb-preview.svg"}) {
    const RunResult both =
        RunCommand(folder, {"-q", "--scale", "1", "--layer", "21", "--value", "0", "--contour",
                            "wires", "--preview", preview, "-o", "comb.scr", "comb.bmp"});
    ASSERT_EQ(both.exitStatus, 0) << both.err;
    const std::string script = folder.Read("comb.scr");
    const std::size_t wire = script.find("\nWIRE 0 (");
    ASSERT_NE(wire, std::string::npos);
    EXPECT_GT(script.find('\n', wire + 1) - wire, std::size_t{200000});
    const std::string drawn = folder.Read(preview);
    const RunResult view = RunCommand(folder, {"--view", "comb.scr", "--preview", preview, "-q"});
    ASSERT_EQ(view.exitStatus, 0) << view.err;
    EXPECT_EQ(folder.Read(preview), drawn);
  }
}

// --preview-size bounds a conversion's PNG as it bounds that of --view.
TEST(PreviewCommand, AConversionTakesThePreviewSize) {
  TempFolder folder;
  folder.Write("logo.bmp",
               TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp"));
  RunResult run = RunCommand(folder, {"--preview", "logo.png", "--preview-size", "8", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("\nlogo.png: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(reduced"), std::string::npos) << run.out;
  const std::string png = folder.Read("logo.png");
  ASSERT_GT(png.size(), 24u);
  auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(std::max(word(16), word(20)), 8);  // the header's width and height
}

// A preview over the bitmap or a script of the same run, by its own name or
// through a link, is refused with status 2 before anything is written.
TEST(PreviewCommand, APreviewOverAFileInUseIsRefused) {
  TempFolder folder;
  const std::string bitmap =
      TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp");
  folder.Write("l.png", bitmap);
  folder.Write("out.svg", kScript);
  std::filesystem::create_symlink("out.svg", folder / "link.svg");
  const std::vector<std::vector<std::string>> cases = {
      {"--preview", "out.svg", "-o", "out.svg", "l.png"},
      {"--preview", "link.svg", "-o", "out.svg", "l.png"},
      {"--preview", "new.svg", "-o", "new.svg", "l.png"},
      {"--view", "out.svg", "--preview", "./out.svg"},
      {"--preview", "l.png", "l.png"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    RunResult result = RunCommand(folder, arguments);
    EXPECT_EQ(result.exitStatus, 2) << arguments[1];
    EXPECT_EQ(result.err.find("pixtrace: --preview '"), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(folder.Read("out.svg"), kScript);
    EXPECT_EQ(folder.Read("l.png"), bitmap);
    EXPECT_EQ(FolderContents(folder), (std::vector<std::string>{"l.png", "link.svg", "out.svg"}));
  }
}

// The trap of a guide's two commands: the user's artwork logo.svg (here as
// rsvg-convert writes an SVG), the bitmap made from it, then a preview
// named like the artwork. The preview is refused before anything is
// written and the artwork kept; --force replaces it, and the program's own
// preview is replaced without it.
TEST(PreviewCommand, NeverReplacesTheUsersOwnPicture) {
  TempFolder folder;
  folder.Write("drawing.svg",
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"32\">"
               "<rect x=\"8\" y=\"8\" width=\"48\" height=\"16\"/></svg>\n");
  const std::string make = "cd '" + folder.path() +
                           "' && rsvg-convert -f svg drawing.svg -o logo.svg && rsvg-convert "
                           "logo.svg -o logo.png && convert logo.png -background white -flatten "
                           "-type bilevel BMP3:logo.bmp";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string artwork = folder.Read("logo.svg");
  RunResult trap = RunCommand(folder, {"--dpi", "600", "--preview", "logo.svg", "logo.bmp"});
  EXPECT_EQ(trap.exitStatus, 2);
  EXPECT_EQ(trap.err,
            "pixtrace: --preview 'logo.svg' is a file that is not a preview this program wrote: "
            "it is kept (give another name, or --force to replace it)\n");
  EXPECT_EQ(folder.Read("logo.svg"), artwork);
  EXPECT_EQ(FolderContents(folder),
            (std::vector<std::string>{"drawing.svg", "logo.bmp", "logo.png", "logo.svg"}));

  RunResult forced =
      RunCommand(folder, {"--dpi", "600", "--force", "--preview", "logo.svg", "-q", "logo.bmp"});
  EXPECT_EQ(forced.exitStatus, 0) << forced.err;
  const std::string preview = folder.Read("logo.svg");
  EXPECT_NE(preview.find("<title>pixtrace preview of logo.scr</title>"), std::string::npos);
  RunResult again = RunCommand(folder, {"--view", "logo.scr", "--preview", "logo.svg", "-q"});
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(folder.Read("logo.svg"), preview);
}

}  // namespace
}  // namespace pixtrace::testing

namespace pixtrace::testing {
namespace {

// A conversion draws its PNG preview as it writes the script, so the
// script need not be kept: with -o /dev/null the preview has the pixels
// of the one drawn beside a script on disk.
TEST(PreviewCommand, AConversionToDevNullDrawsItsPreview) {
  TempFolder folder;
  folder.Write("logo.bmp",
               TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp"));
  const std::vector<std::string> options = {"--dpi", "600", "--layer", "16", "--value", "0"};
  auto convert = [&](const std::string& script, const std::string& preview) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"-o", script, "--preview", preview, "logo.bmp"});
    return RunCommand(folder, arguments);
  };
  const RunResult kept = convert("logo.scr", "kept.png");
  ASSERT_EQ(kept.exitStatus, 0) << kept.err;
  const RunResult dropped = convert("/dev/null", "dropped.png");
  ASSERT_EQ(dropped.exitStatus, 0) << dropped.err;
  EXPECT_NE(dropped.out.find("\ndropped.png: "), std::string::npos) << dropped.out;
  const std::string pixels = "cd '" + folder.path() +
                             "' && convert kept.png -depth 8 rgb:kept.rgb && convert dropped.png "
                             "-depth 8 rgb:dropped.rgb";
  ASSERT_EQ(std::system(pixels.c_str()), 0);
  EXPECT_FALSE(folder.Read("kept.rgb").empty());
  EXPECT_EQ(folder.Read("dropped.rgb"), folder.Read("kept.rgb"));
  // A reduced PNG too: it is drawn from the shapes the conversion read.
  auto convertReduced = [&](const std::string& script, const std::string& preview) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(),
                     {"--preview-size", "100", "-o", script, "--preview", preview, "logo.bmp"});
    return RunCommand(folder, arguments);
  };
  const RunResult reduced = convertReduced("logo.scr", "reduced.png");
  ASSERT_EQ(reduced.exitStatus, 0) << reduced.err;
  EXPECT_NE(reduced.out.find("(reduced "), std::string::npos) << reduced.out;
  const RunResult reducedDropped = convertReduced("/dev/null", "reduced-dropped.png");
  ASSERT_EQ(reducedDropped.exitStatus, 0) << reducedDropped.err;
  const std::string reducedPixels =
      "cd '" + folder.path() +
      "' && convert reduced.png -depth 8 rgb:reduced.rgb && convert reduced-dropped.png "
      "-depth 8 rgb:reduced-dropped.rgb";
  ASSERT_EQ(std::system(reducedPixels.c_str()), 0);
  EXPECT_FALSE(folder.Read("reduced.rgb").empty());
  EXPECT_EQ(folder.Read("reduced-dropped.rgb"), folder.Read("reduced.rgb"));
  // An SVG preview is drawn from the file: without one it fails, saying so.
  const RunResult svg = convert("/dev/null", "dropped.svg");
  EXPECT_EQ(svg.exitStatus, 1);
  EXPECT_NE(svg.err.find("pixtrace: dropped.svg: an SVG preview is drawn by reading the script "
                         "back, and /dev/null cannot be read back: write the script to a file\n"),
            std::string::npos)
      << svg.err;
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/dropped.svg"));
}

}  // namespace
}  // namespace pixtrace::testing

namespace pixtrace::testing {
namespace {

// In an address space too tight for a thread's stack (where line-by-line
// mode is forced) a conversion still draws its preview as it writes, on
// its own thread: even without a script on disk it has the pixels of
// --view of the script it writes.
TEST(PreviewCommand, ATightAddressSpaceStillDrawsThePreview) {
#ifdef PIXTRACE_SANITIZED
  GTEST_SKIP() << "an address-space limit cannot be set under the sanitizers";
#endif
  TempFolder folder;
  folder.Write("logo.bmp",
               TempFolder::ReadFile(std::string(PIXTRACE_SOURCE_DIR) + "/doc/sample-logo.bmp"));
  // A PNG of some megabytes of image data, which is deflated in pieces
  // where the threads for them fit.
  folder.Write("disc.bmp", MakeBitmap({4000, 3000, 1, [](int c, int r) {
                                         return (c - 2000) * (c - 2000) + (r - 1500) * (r - 1500) <
                                                1400 * 1400;
                                       }}));
  constexpr long long kTight = 20000LL << 10;
  for (const std::string picture : {"logo", "disc"}) {
    SCOPED_TRACE(picture);
    auto convert = [&](const std::string& script, const std::string& preview) {
      return RunCommand(folder,
                        {"--dpi", "600", "--layer", "16", "--value", "0", "-q", "-o", script,
                         "--preview", preview, picture + ".bmp"},
                        kTight);
    };
    const RunResult kept = convert("logo.scr", "kept.png");
    ASSERT_EQ(kept.exitStatus, 0) << kept.err;
    const RunResult dropped = convert("/dev/null", "dropped.png");
    ASSERT_EQ(dropped.exitStatus, 0) << dropped.err;
    const RunResult view =
        RunCommand(folder, {"--view", "logo.scr", "--preview", "view.png", "-q"});
    ASSERT_EQ(view.exitStatus, 0) << view.err;
    const std::string pixels =
        "cd '" + folder.path() +
        "' && convert view.png -depth 8 rgb:view.rgb && convert kept.png "
        "-depth 8 rgb:kept.rgb && convert dropped.png -depth 8 rgb:dropped.rgb";
    ASSERT_EQ(std::system(pixels.c_str()), 0);
    EXPECT_FALSE(folder.Read("view.rgb").empty());
    EXPECT_EQ(folder.Read("kept.rgb"), folder.Read("view.rgb"));
    EXPECT_EQ(folder.Read("dropped.rgb"), folder.Read("view.rgb"));
  }
}

}  // namespace
}  // namespace pixtrace::testing
