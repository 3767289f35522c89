#include "preview/preview.h"

#include <gtest/gtest.h>

#include <string>

#include "os/platform-fake.h"
#include "preview/raster.h"
#include "support/png_decode.h"

namespace pixtrace {
namespace {

const char kScript[] =
    "Grid Mil ;\r\n"
    "Grid      1.000000 ON;\r\n"
    "CHANGE LAYER  16 ;\r\n"
    "RECT (    -0.500000      0.500000) (     1.500000       1.500000);\r\n"
    "RECT (     2.500000      0.500000) (     3.500000       2.500000);\r\n"
    "LAYER 199 Contour;\r\n"
    "CHANGE WIDTH 0;\r\n"
    "CIRCLE (     0.000000      1.000000) (     0.000000      1.500000);\r\n"
    "WINDOW FIT;\r\n";

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Preview(FakePlatform& fake, const std::string& preview,
                int64_t mostSvgShapes = kMostSvgShapes) {
  PreviewRequest request;
  request.scriptPath = "T.SCR";
  request.previewPath = preview;
  request.mostSvgShapes = mostSvgShapes;
  const int status = WritePreview(fake, request);
  return {status, fake.output, fake.diagnostics};
}

TEST(WritePreview, SvgWithItsSummary) {
  FakePlatform fake;
  fake.files["T.SCR"] = kScript;
  const Outcome run = Preview(fake, "t.svg");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      run.out,
      "t.svg: 0.10 x 0.05 mm (0.004 x 0.002 in); layer 16: 2 rectangles; layer 199: 1 circle\n");
  EXPECT_NE(fake.files["t.svg"].find("<desc>0.10 x 0.05 mm (0.004 x 0.002 in); layer 16: 2 "
                                     "rectangles; layer 199: 1 circle</desc>"),
            std::string::npos);
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("t.svg")), 0u);
}

TEST(WritePreview, PngWithItsPixelsInTheSummary) {
  FakePlatform fake;
  fake.files["T.SCR"] = kScript;
  const Outcome run = Preview(fake, "t.PNG");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "t.PNG: 4 x 2 pixels, 0.10 x 0.05 mm (0.004 x 0.002 in); layer 16: 2 rectangles; "
            "layer 199: 1 circle\n");
  const test::DecodedPng png = test::DecodePng(fake.files["t.PNG"]);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 4u);
  EXPECT_EQ(png.text.at("Title"), "pixtrace preview of T.SCR");
  EXPECT_EQ(png.text.at("Description"),
            "0.10 x 0.05 mm (0.004 x 0.002 in); layer 16: 2 rectangles; layer 199: 1 circle");
}

TEST(WritePreview, NamesTheSkippedCommandsInOneLine) {
  FakePlatform fake;
  fake.files["T.SCR"] =
      std::string(kScript) + "MOVE (0 0) (1 1);\nADD R1 (1 1);\nMOVE (0 0) (1 1);\n";
  const Outcome run = Preview(fake, "t.png");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "pixtrace: T.SCR: skipped 3 commands that draw nothing here: MOVE 2, ADD 1\n");
}

// A command the reader does not know is skipped and named like the others.
TEST(WritePreview, SkipsAndNamesCommandsItDoesNotKnow) {
  FakePlatform fake;
  fake.files["T.SCR"] = std::string(kScript) + "FOO;\nMOVE (0 0) (1 1);\nfoo 'a;b' (1 1);\n";
  const Outcome run = Preview(fake, "t.png");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "pixtrace: T.SCR: skipped 3 commands that draw nothing here: FOO 2, MOVE 1\n");
  EXPECT_EQ(test::DecodePng(fake.files["t.png"]).width, 4u);
}

// Whatever fails, the file at the preview's place stays as it was and no
// temporary file is left.
TEST(WritePreview, FailuresLeaveThePreviewAsItWas) {
  struct Case {
    const char* name;
    std::string script;
    std::string preview;
    std::string err;
    int64_t mostSvgShapes = kMostSvgShapes;
    bool withoutLibpng = false;
  };
  const Case cases[] = {
      {"a bad line", "Grid Mil ;\r\nRECT (1 1) (2 2)\r\n", "old.svg",
       "pixtrace: T.SCR:2: the command has no ';' at its end\n"},
      {"an empty script", "", "old.png", "pixtrace: T.SCR:1: the script is empty\n"},
      {"not a picture format", kScript, "old.jpg",
       "pixtrace: old.jpg: a preview is a .svg or a .png file\n"},
      {"too many shapes for an SVG", kScript, "old.svg",
       "pixtrace: old.svg: 3 shapes are too many for an SVG (at most 2); write a .png preview "
       "instead\n",
       2},
      {"a PNG without libpng", kScript, "old.png",
       "pixtrace: old.png: PNG previews are written by libpng16.so.16, which is not installed or "
       "too old: install the package libpng16-16\n",
       kMostSvgShapes, true},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    if (c.withoutLibpng) fake.missingLibraries = {"libpng16.so.16"};
    fake.files["T.SCR"] = c.script;
    fake.files[c.preview] = "old";
    const Outcome run = Preview(fake, c.preview, c.mostSvgShapes);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(fake.files[c.preview], "old") << c.name;
    EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf(c.preview)), 0u) << c.name;
  }
}

TEST(WritePreview, AFailedWriteLeavesThePreviewAsItWas) {
  for (const char* preview : {"old.svg", "old.png"}) {
    FakePlatform fake;
    fake.files["T.SCR"] = kScript;
    fake.files[preview] = "old";
    fake.failingOutputPath = preview;
    fake.writeFailsAfter = 100;
    const Outcome run = Preview(fake, preview);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pixtrace: " + std::string(preview) + ": Disk full\n");
    EXPECT_EQ(fake.files[preview], "old");
    EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf(preview)), 0u);
  }
}

// Everything a PNG preview takes is counted before anything is taken: a
// picture whose one row does not fit beside the buffers is refused, the
// old file kept.
TEST(WritePreview, APictureTooLargeForTheMemoryIsRefused) {
  RasterGeometry geometry;
  geometry.width = 4;
  geometry.height = 2;
  const double oneRow =
      static_cast<double>(kPreviewTemporaries + 2 * geometry.width + BandBytes(geometry, 2, 1));
  FakePlatform fake;
  fake.files["T.SCR"] = kScript;
  fake.files["t.png"] = "old";
  fake.freeMemory = oneRow - 1;
  const Outcome run = Preview(fake, "t.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(
      run.err,
      "pixtrace: t.png: not enough memory for the picture (a smaller --preview-size helps)\n");
  EXPECT_EQ(fake.files["t.png"], "old");
  EXPECT_EQ(fake.files.count(FakePlatform::TemporaryOf("t.png")), 0u);
  fake.freeMemory = oneRow;
  fake.diagnostics.clear();
  EXPECT_EQ(Preview(fake, "t.png").status, 0) << fake.diagnostics;
}

// A picture larger than its memory is drawn in bands: the same file as in
// one band, also where its pixels are averages of several picture pixels
// (the palette chosen from every band first). The first band's reading
// keeps the shapes for the other bands, and the rows are kept while the
// palette is chosen; where either is not kept (no memory for it, not
// asked to, or wires), each band is read again, and where the rows are
// not kept, each band is drawn once more for them.
TEST(WritePreview, APictureInBandsIsTheSameAsInOne) {
  const std::string script =
      std::string(kScript) + "LAYER 1;\nRECT (0.1 0.2) (3.3 1.7);\nCIRCLE 0.5 (20 10) (28 14);\n";
  // The kept roads draw their bands on threads, or on none, or on more
  // than there are bands.
  enum Road {
    oneBand,
    kept,
    keptOnNoThread,
    keptOnManyThreads,
    rowsKept,
    shapesKept,
    noRoomToKeep,
    notKept,
    withWires,
    roads
  };
  struct Case {
    int32_t longestSide;
    int32_t width;
    int reads[roads];
    std::string size;
  };
  const Case cases[] = {
      {15,
       15,
       {2, 2, 2, 2, 1 + 10, 2, 1 + 2 * 10, 1 + 2 * 10, 1 + 10},
       "15 x 10 pixels (reduced 2:1), "},
      {100, 30, {2, 2, 2, 2, 1 + 19, 2, 1 + 19, 1 + 19, 1 + 19}, "30 x 19 pixels, "}};
  for (const Case& c : cases) {
    RasterGeometry geometry;
    geometry.width = c.width;
    std::string files[roads];
    for (int road = oneBand; road < roads; ++road) {
      FakePlatform fake;
      // A wire of no length draws one pixel, under the circle's.
      fake.files["T.SCR"] = road == withWires ? script + "WIRE 0 (24 12) (24 12);\n" : script;
      int reads = 0;
      fake.onOpenInput = [&](const std::string&) { ++reads; };
      PreviewRequest request;
      request.scriptPath = "T.SCR";
      request.previewPath = "t.png";
      request.longestSide = c.longestSide;
      if (road != oneBand) request.memoryBudget = BandBytes(geometry, 3, 1);  // one row a band
      // Free memory for one band and the other buffers, none to keep.
      if (road == noRoomToKeep)
        fake.freeMemory =
            static_cast<double>(request.memoryBudget + kPreviewTemporaries) + 2.0 * c.width + 1;
      request.keepRows = road != shapesKept && road != notKept;
      request.keepShapes = road != rowsKept && road != notKept;
      if (road == keptOnNoThread) request.bandThreads = request.deflateThreads = 0;
      if (road == keptOnManyThreads) request.bandThreads = request.deflateThreads = 40;
      ASSERT_EQ(WritePreview(fake, request), 0) << fake.diagnostics;
      EXPECT_EQ(fake.output.substr(0, 7 + c.size.size()), "t.png: " + c.size);
      EXPECT_EQ(reads, c.reads[road]) << c.size << " " << road;
      files[road] = fake.files["t.png"];
    }
    for (int road = kept; road < withWires; ++road)
      EXPECT_EQ(files[road], files[oneBand]) << c.size << " " << road;
  }
}

// The script is read twice; one that is not the same the second time (a
// pipe, a file being written) is named so.
TEST(WritePreview, AScriptThatChangesBetweenTheReadingsIsRefused) {
  for (const std::string& later : {std::string(""), std::string(kScript) + "RECT (0 0) (1 1);\n"}) {
    FakePlatform fake;
    fake.files["T.SCR"] = kScript;
    int opens = 0;
    fake.onOpenInput = [&](const std::string& path) {
      if (path == "T.SCR" && ++opens == 2) fake.files["T.SCR"] = later;
    };
    const Outcome run = Preview(fake, "t.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "pixtrace: T.SCR: the script changed, or cannot be read twice (a pipe?), while "
              "the preview was drawn\n");
    EXPECT_EQ(fake.files.count("t.png"), 0u);
  }
}

// A script read ahead on threads, as a conversion's echo is, gives the
// same picture, summary and faults as one read on the preview's own
// thread: drawn on planes, reduced, with wires, as an SVG, or refused.
TEST(WritePreview, AScriptReadAheadIsDrawnAsOneReadPlainly) {
  const std::string program =
      std::string(kScript) + "LAYER 1;\r\n" +
      "RECT (     0.500000      0.500000) (     2.500000       1.500000);\r\n";
  const std::string scripts[] = {
      kScript,
      program,
      program + "WIRE 0 (0 0) (3 2);\r\n",
      program + "CIRCLE 0.5 (20 10) (28 14);\n" + "MOVE (1 1);\n",
      program + "RECT (1 1) (2 2)\r\n",
      program + std::string(70000, 'A'),
      "",
  };
  for (const std::string& script : scripts) {
    for (const char* preview : {"t.png", "t.svg"}) {
      for (int32_t longestSide : {8192, 3}) {
        std::string files[2];
        Outcome runs[2];
        for (bool readAhead : {false, true}) {
          FakePlatform fake;
          fake.files["T.SCR"] = script;
          PreviewRequest request;
          request.scriptPath = "T.SCR";
          request.previewPath = preview;
          request.longestSide = longestSide;
          request.readAhead = readAhead;
          runs[readAhead] = {WritePreview(fake, request), fake.output, fake.diagnostics};
          files[readAhead] = fake.files[preview];
        }
        const std::string name = script.substr(0, 300) + " " + preview;
        EXPECT_EQ(runs[1].status, runs[0].status) << name;
        EXPECT_EQ(runs[1].out, runs[0].out) << name;
        EXPECT_EQ(runs[1].err, runs[0].err) << name;
        EXPECT_EQ(files[1], files[0]) << name;
      }
    }
  }
}

TEST(WritePreview, AMissingScriptIsNamed) {
  FakePlatform fake;
  const Outcome run = Preview(fake, "t.svg");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "pixtrace: T.SCR: File not found\n");
  EXPECT_EQ(fake.files.count("t.svg"), 0u);
}

}  // namespace
}  // namespace pixtrace
