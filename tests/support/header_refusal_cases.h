#pragma once

// The header scan's refusals, as cases for both sides of them: the scan's
// facts (bitmap tests) and the dialog's lines for them (session tests).

#include <cstdint>
#include <string>
#include <vector>

#include "base/fault.h"
#include "support/bitmap_test_support.h"
#include "support/bmp_writer.h"

namespace pixtrace::bitmaptest {

inline const std::string kNotABitmap =
    "\"pic.bmp\" ist keine BMP Datei.\n\"pic.bmp\" is not a Bitmap.\n";
inline const std::string kTooManyInX =
    "Anzahl der Pixel in X zu gro\xE1 / number of pixels too big in X\n";
inline const std::string kTooManyInY =
    "Anzahl der Pixel in Y zu gro\xE1 / number of pixels too big in Y\n";
inline const std::string kTooManyColors =
    "\nDie Anzahl der Farben in der BMP-Datei ist gr\x94\xE1"
    "er als 256.\n"
    "Verringern Sie zuerst die Anzahl der Farben in der BMP-Datei.\n"
    "BMP file contains more than 256 colors, reduce colors before use.\n\n";

// 0-based offsets of the header fields.
constexpr std::size_t kFileSizeAt = 2, kOffsetAt = 10, kHeaderSizeAt = 14, kWidthAt = 18,
                      kHeightAt = 22, kBitsAt = 28;

inline std::string WithByte(std::size_t offset, uint32_t value, int count = 1) {
  std::string file = RoadBitmap();
  Patch(file, offset, value, count);
  return file;
}

// A refusal before the settings: the file, the facts, the dialog's lines and
// how far the file was read.
struct ExitCase {
  const char* name;
  std::string file;
  Fault refusal;
  std::string screen;
  int64_t bytesRead;
};

inline std::vector<ExitCase> ExitCases() {
  const std::string road = RoadBitmap();
  return {
      {"LowerCaseSignature", "bm" + road.substr(2), {FaultKind::notABitmap, 1}, kNotABitmap, 1},
      {"SecondLetterWrong", "BA" + road.substr(2), {FaultKind::notABitmap, 2}, kNotABitmap, 2},
      {"TextFile", "hello", {FaultKind::notABitmap, 1}, kNotABitmap, 1},
      {"WidthOf2To24", WithByte(kWidthAt + 3, 1), {FaultKind::tooWide, 16777316}, kTooManyInX, 22},
      {"TopDown",
       WithByte(kHeightAt, static_cast<uint32_t>(-100), 4),
       {FaultKind::tooHigh, -100},
       kTooManyInY,
       26},
      {"HeightOf2To24",
       WithByte(kHeightAt + 3, 1),
       {FaultKind::tooHigh, 16777316},
       kTooManyInY,
       26},
      {"NineBits", WithByte(kBitsAt, 9), {FaultKind::tooManyColors, 9}, kTooManyColors, 29},
      {"SixteenBits", WithByte(kBitsAt, 16), {FaultKind::tooManyColors, 16}, kTooManyColors, 29},
      {"TwentyFourBits", WithByte(kBitsAt, 24), {FaultKind::tooManyColors, 24}, kTooManyColors, 29},
      {"ThirtyTwoBits", WithByte(kBitsAt, 32), {FaultKind::tooManyColors, 32}, kTooManyColors, 29},
  };
}

// A 8- or 4-bit picture 21 x 3 with a 40-byte header; its stream is not read
// by the scan.
inline std::string Compressed(int bits, uint32_t compression) {
  return testing::MakeCompressedBitmap(21, 3, bits, compression, std::string(40, '\0'));
}

struct CompressionCase {
  const char* name;
  int bits;
  uint32_t compression;
  uint32_t headerSize;  // patched in; 40 as written
  // The name in the message, German and English; empty when accepted.
  const char* german;
  const char* english;
};

inline std::string FileOf(const CompressionCase& c) {
  std::string file = Compressed(c.bits, c.compression);
  Patch(file, kHeaderSizeAt, c.headerSize, 4);
  return file;
}

inline std::vector<CompressionCase> CompressionCases() {
  return {{"Rle8", 8, 1, 40, nullptr, nullptr},
          {"Rle4", 4, 2, 40, nullptr, nullptr},
          {"Rle4At8Bits", 8, 2, 40, "RLE4", "RLE4"},
          {"Rle8At4Bits", 4, 1, 40, "RLE8", "RLE8"},
          {"Rle8At1Bit", 1, 1, 40, "RLE8", "RLE8"},
          {"BitFields", 8, 3, 40, "Bitfelder", "bit fields"},
          {"Jpeg", 8, 4, 124, "JPEG", "JPEG"},
          {"Png", 1, 5, 108, "PNG", "PNG"},
          {"Os2Rle24", 4, 4, 64, "RLE24", "RLE24"},
          {"Unknown", 8, 7, 40, "Kompression 7", "compression 7"},
          {"Huge", 4, 0xFFFFFFFF, 40, "Kompression 4294967295", "compression 4294967295"},
          // A 16-byte header ends before the field: bytes 31..34 are the
          // palette's, and the file counts as uncompressed.
          {"ShortHeader", 8, 4, 16, nullptr, nullptr}};
}

}  // namespace pixtrace::bitmaptest
