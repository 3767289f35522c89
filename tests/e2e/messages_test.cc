// Every way a conversion by options can fail says so in one English line on
// standard error, "pixtrace: FILE: reason", with the system's own words for
// a file error; never the dialog's texts, a name of its error table or a
// number of it. The old script stays and no temporary is left.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

// 60 x 40, 1 bit: a 62-byte header, rows of 8 bytes.
std::string Logo() {
  return MakeBitmap({60, 40, 1, [](int c, int r) { return (c + r) % 3 == 0; }});
}

std::string Patched(std::string file, std::size_t offset, uint32_t value, int count = 1) {
  for (int i = 0; i < count; ++i) file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return file;
}

struct MessageCase {
  const char* name;
  std::function<void(const TempFolder&)> arrange;  // after logo.bmp and out.scr are written
  std::string output;                              // the -o argument
  std::string message;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

std::function<void(const TempFolder&)> Bitmap(const std::string& contents) {
  return [contents](const TempFolder& f) { f.Write("logo.bmp", contents); };
}

class ConversionMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ConversionMessage, IsOneEnglishLineAndTheOldScriptStays) {
  const MessageCase& c = GetParam();
  TempFolder folder;
  folder.Write("logo.bmp", Logo());
  folder.Write("out.scr", "old script");
  c.arrange(folder);
  const std::vector<std::string> before = FolderContents(folder);
  RunOptions options;
  options.arguments = {"-q", "-o", c.output, "logo.bmp"};
  options.withoutFileOverride = true;
  const RunResult result = RunWithPipes(folder.path(), "", options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, c.message);
  EXPECT_EQ(folder.Read("out.scr"), "old script");
  EXPECT_EQ(FolderContents(folder), before);
}

// RLE8: row 1 of 4 x 3, four pixels of 7 and the end of the line.
const std::string kRle("\x04\x07\x00\x00", 4);

INSTANTIATE_TEST_SUITE_P(
    E2e, ConversionMessage,
    ::testing::Values(
        // The header scan's refusals.
        MessageCase{"NotAPicture", Bitmap("a list of parts\n"), "out.scr",
                    "pixtrace: logo.bmp: not a picture that is read here (BMP, PNG, JPEG, "
                    "PBM/PGM/PPM or SVG, by their content)\n"},
        MessageCase{"TooWide", Bitmap(Patched(Logo(), 21, 1)), "out.scr",
                    "pixtrace: logo.bmp: the picture is too wide: 16777276 pixels (at most "
                    "16777215)\n"},
        MessageCase{"TooHigh", Bitmap(Patched(Logo(), 25, 1)), "out.scr",
                    "pixtrace: logo.bmp: the picture is too high: 16777256 pixels (at most "
                    "16777215)\n"},
        // Top-down and deeper bitmaps are read as pictures: cut short, they
        // name the row as the others do (in the file's order).
        MessageCase{"TopDownCutShort",
                    Bitmap(Patched(Logo(), 22, static_cast<uint32_t>(-40), 4).substr(0, 100)),
                    "out.scr", "pixtrace: logo.bmp: the file ends inside row 5 of 40\n"},
        MessageCase{"DeeperThanItsRows", Bitmap(Patched(Logo(), 28, 24)), "out.scr",
                    "pixtrace: logo.bmp: the file ends inside row 2 of 40\n"},
        MessageCase{"Compressed", Bitmap(Patched(Logo(), 30, 3)), "out.scr",
                    "pixtrace: logo.bmp: the pixel data is compressed (bit fields) at 1 bit per "
                    "pixel and cannot be read: save the BMP file uncompressed\n"},
        // Faults while reading: a file cut short anywhere, a broken
        // run-length stream, sizes the file cannot hold.
        MessageCase{"Empty", Bitmap(""), "out.scr", "pixtrace: logo.bmp: the file is empty\n"},
        MessageCase{"CutInTheHeader", Bitmap(Logo().substr(0, 20)), "out.scr",
                    "pixtrace: logo.bmp: the file ends inside the header (after 20 bytes)\n"},
        MessageCase{"CutBeforeThePixelData", Bitmap(Logo().substr(0, 45)), "out.scr",
                    "pixtrace: logo.bmp: the file ends before its pixel data (after 45 bytes)\n"},
        MessageCase{"CutInThePixelData", Bitmap(Logo().substr(0, 62 + 8 * 17 + 3)), "out.scr",
                    "pixtrace: logo.bmp: the file ends inside row 18 of 40\n"},
        MessageCase{"RunLengthsCutShort", Bitmap(MakeCompressedBitmap(4, 3, 8, 1, kRle)), "out.scr",
                    "pixtrace: logo.bmp: the file ends inside row 2 of 3\n"},
        MessageCase{"RunLengthsBroken",
                    Bitmap(MakeCompressedBitmap(4, 3, 8, 1, kRle + std::string("\x05\x07", 2))),
                    "out.scr", "pixtrace: logo.bmp: the run-length data is broken in row 2 of 3\n"},
        MessageCase{"SizeTheFileCannotHold", Bitmap(Patched(Logo(), 22, 4000, 4)), "out.scr",
                    "pixtrace: logo.bmp: the file ends inside row 41 of 4000\n"},
        MessageCase{"HeightZero", Bitmap(Patched(Logo(), 22, 0, 4)), "out.scr",
                    "pixtrace: logo.bmp: the header gives the picture a height of 0\n"},
        MessageCase{"MissingBitmap",
                    [](const TempFolder& f) { std::filesystem::remove(f / "logo.bmp"); }, "out.scr",
                    "pixtrace: logo.bmp: cannot open: No such file or directory\n"},
        MessageCase{"BitmapIsAFolder",
                    [](const TempFolder& f) {
                      std::filesystem::remove(f / "logo.bmp");
                      std::filesystem::create_directory(f / "logo.bmp");
                    },
                    "out.scr", "pixtrace: logo.bmp: cannot open: Is a directory\n"},
        // Faults of the output.
        MessageCase{"FolderMissing", [](const TempFolder&) {}, "gone/out.scr",
                    "pixtrace: gone/out.scr: cannot create: No such file or directory\n"},
        MessageCase{"NoPermission",
                    [](const TempFolder& f) {
                      std::filesystem::create_directory(f / "locked");
                      chmod((f / "locked").c_str(), 0555);
                    },
                    "locked/out.scr",
                    "pixtrace: locked/out.scr: cannot create: Permission denied\n"},
        MessageCase{"TheInputItself", [](const TempFolder&) {}, "logo.bmp",
                    "pixtrace: logo.bmp: cannot write the script over the picture being read\n"},
        MessageCase{"AFolder",
                    [](const TempFolder& f) { std::filesystem::create_directory(f / "scripts"); },
                    "scripts", "pixtrace: scripts: cannot create: Is a directory\n"},
        MessageCase{"FullDisk",
                    [](const TempFolder& f) {
                      std::filesystem::create_symlink("/dev/full", f / "full.scr");
                    },
                    "full.scr", "pixtrace: full.scr: cannot write: No space left on device\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixtrace::testing
