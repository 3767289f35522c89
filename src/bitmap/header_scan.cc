#include "bitmap/header_scan.h"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "base/rounding.h"
#include "base/run_error.h"
#include "text/text_writer.h"

namespace pixtrace {

namespace {

// Every exit of the scan leaves the bitmap closed and ends the run (the
// script file is not open yet while the header is read).
[[noreturn]] void EndRun(BitmapFile& file) {
  file.Close();
  throw RunEnded{};
}

// The path in double quotes, then the sentence; each piece is its own item.
void WriteQuotedPathLine(Console& console, std::string_view path, std::string_view sentence) {
  WriteText(console, "\"", Separator::none);
  WriteText(console, path, Separator::none);
  WriteText(console, "\"", Separator::none);
  WriteText(console, sentence, Separator::lineEnd);
}

[[noreturn]] void RejectNotABitmap(BitmapFile& file, Console& console, std::string_view path) {
  WriteQuotedPathLine(console, path, " ist keine BMP Datei.");
  WriteQuotedPathLine(console, path, " is not a Bitmap.");
  EndRun(file);
}

[[noreturn]] void RejectTooManyPixels(BitmapFile& file, Console& console, std::string_view line) {
  WriteText(console, line, Separator::lineEnd);
  EndRun(file);
}

// The exit for more than 8 bits per pixel.
[[noreturn]] void RejectTooManyColors(BitmapFile& file, Console& console) {
  console.ClearScreen();
  WriteSeparator(console, Separator::lineEnd);
  WriteText(console, "Die Anzahl der Farben in der BMP-Datei ist gr\x94\xE1" "er als 256.",
            Separator::lineEnd);
  WriteText(console, "Verringern Sie zuerst die Anzahl der Farben in der BMP-Datei.",
            Separator::lineEnd);
  WriteText(console, "BMP file contains more than 256 colors, reduce colors before use.",
            Separator::lineEnd);
  WriteSeparator(console, Separator::lineEnd);
  EndRun(file);
}

// bytesPerRow: the single-precision quotient, rounded. 0 / 0 is an invalid
// operation (error 6), any other division by 0 error 11.
int32_t BytesPerRow(float dataSize, int32_t height) {
  if (height == 0) RaiseError(dataSize == 0 ? ErrorNumber::overflow : ErrorNumber::divisionByZero);
  return RoundToInt32(dataSize / static_cast<float>(height));
}

int32_t PixelsPerByte(int32_t bitsPerPixel) {
  if (bitsPerPixel == 0) RaiseError(ErrorNumber::divisionByZero);
  return RoundToInt32(8.0f / static_cast<float>(bitsPerPixel));
}

// The header ends after the bits-per-pixel byte; the rest up to the pixel
// data is dropped. A file that ends first stops the skip at its end.
void DropBytesBeforePixelData(BitmapFile& file, float dataOffset) {
  const double lastHeaderIndex = static_cast<double>(dataOffset - 1.0f);
  while (static_cast<double>(file.bytesRead()) < lastHeaderIndex) {
    if (file.ReadByte() < 0) return;
  }
}

void BitsPerPixelStep(BitmapFile& file, Console& console, BitmapGeometry& geometry,
                      float byteCode, float heightSum) {
  geometry.bitsPerPixel = RoundToInt32(byteCode);
  if (byteCode > 8) RejectTooManyColors(file, console);
  geometry.height = RoundToInt32(heightSum);
  geometry.dataSize = geometry.fileSize - geometry.dataOffset;
  geometry.bytesPerRow = BytesPerRow(geometry.dataSize, geometry.height);
  geometry.colorCount =
      RoundToInt32(std::pow(2.0f, static_cast<float>(geometry.bitsPerPixel)));
  geometry.pixelsPerByte = PixelsPerByte(geometry.bitsPerPixel);
}

int32_t RowPixels(int32_t bytesPerRow, int32_t pixelsPerByte) {
  const int64_t product = static_cast<int64_t>(bytesPerRow) * pixelsPerByte;
  if (product < INT32_MIN || product > INT32_MAX) RaiseError(ErrorNumber::overflow);
  return static_cast<int32_t>(product);
}

}  // namespace

void ScanHeaderFields(BitmapFile& file, Console& console, std::string_view path,
                      BitmapGeometry& geometry) {
  // The partial sums of the multi-byte fields, in single precision.
  float s3 = 0, s4 = 0, s5 = 0;
  float o11 = 0, o12 = 0, o13 = 0;
  float w19 = 0, w20 = 0, w21 = 0;
  float h23 = 0, h24 = 0, h25 = 0;
  for (;;) {
    const float byteCode = static_cast<float>(file.ReadByteCode());
    const int64_t byteIndex = file.bytesRead();
    switch (byteIndex) {
      case 1:
        if (byteCode != 'B') RejectNotABitmap(file, console, path);
        break;
      case 2:
        if (byteCode != 'M') RejectNotABitmap(file, console, path);
        break;
      case 3: s3 = byteCode; break;
      case 4: s4 = byteCode * 256.0f; break;
      case 5: s5 = byteCode * 65536.0f; break;
      case 6:
        geometry.fileSize = s3 + s4 + s5 + byteCode * 16777216.0f;
        break;
      case 11: o11 = byteCode; break;
      case 12: o12 = byteCode * 256.0f; break;
      case 13: o13 = byteCode * 65536.0f; break;
      case 14:
        geometry.dataOffset = o11 + o12 + o13 + byteCode * 16777216.0f;
        break;
      case 19: w19 = byteCode; break;
      case 20: w20 = byteCode * 256.0f; break;
      case 21: w21 = byteCode * 65536.0f; break;
      case 22:
        if (byteCode > 0) {
          RejectTooManyPixels(
              file, console, "Anzahl der Pixel in X zu gro\xE1 / number of pixels too big in X");
        }
        geometry.width = RoundToInt32(w19 + w20 + w21);
        break;
      case 23: h23 = byteCode; break;
      case 24: h24 = byteCode * 256.0f; break;
      case 25: h25 = byteCode * 65536.0f; break;
      case 26:
        if (byteCode > 0) {
          RejectTooManyPixels(
              file, console, "Anzahl der Pixel in Y zu gro\xE1 / number of pixels too big in Y");
        }
        break;
      case 29:
        BitsPerPixelStep(file, console, geometry, byteCode, h23 + h24 + h25);
        return;
      default:
        break;
    }
  }
}

void SkipToPixelData(BitmapFile& file, BitmapGeometry& geometry, PixelMasks& masks) {
  SelectSlotLists(masks, geometry);
  DropBytesBeforePixelData(file, geometry.dataOffset);
  // The header's byte loop goes on: bytes 30 and on are dropped until the
  // one at index 31 or beyond, the last before the pixel data.
  do {
    file.ReadByteCode();
  } while (file.bytesRead() < 31);
  geometry.rowPixels = RowPixels(geometry.bytesPerRow, geometry.pixelsPerByte);
}

}  // namespace pixtrace
