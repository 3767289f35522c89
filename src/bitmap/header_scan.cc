#include "bitmap/header_scan.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/rounding.h"
#include "base/run_error.h"
#include "bitmap/rle_rows.h"

namespace pixtrace {

namespace {

// The code of the next header byte; the end of the file is error 5 (the
// code of an empty read), found inside the header.
int ReadHeaderByte(BitmapFile& file) {
  const int byte = file.ReadByte();
  if (byte < 0) {
    RaiseError(ErrorNumber::illegalFunctionCall,
               Fault{FaultKind::endsInsideHeader, file.bytesRead()});
  }
  return byte;
}

// bytesPerRow: the single-precision quotient, rounded. 0 / 0 is an invalid
// operation (error 6), any other division by 0 error 11.
int32_t BytesPerRow(float dataSize, int32_t height) {
  if (height == 0) {
    RaiseError(dataSize == 0 ? ErrorNumber::overflow : ErrorNumber::divisionByZero,
               Fault{FaultKind::heightZero});
  }
  const float quotient = dataSize / static_cast<float>(height);  // finite: height is whole
  try {
    return RoundToInt32(quotient);
  } catch (RunError& error) {
    error.fault = Fault{FaultKind::rowTooLong, static_cast<int64_t>(std::nearbyint(quotient))};
    throw;
  }
}

int32_t PixelsPerByte(int32_t bitsPerPixel) {
  if (bitsPerPixel == 0)
    RaiseError(ErrorNumber::divisionByZero, Fault{FaultKind::bitsPerPixelZero});
  return RoundToInt32(8.0f / static_cast<float>(bitsPerPixel));
}

// The compression field, bytes 31..34, of a header long enough to hold it
// (every one but the OS/2 headers of 12 and 16 bytes). It counts only when
// all four bytes come before the pixel data.
constexpr uint32_t kShortestHeaderWithCompression = 20;

void NoteHeaderByte(uint32_t& compression, int64_t byteIndex, int byte) {
  if (byteIndex >= 31 && byteIndex <= 34) {
    compression |= static_cast<uint32_t>(byte) << (8 * (byteIndex - 31));
  }
}

// The header ends after the bits-per-pixel byte; the rest up to the pixel
// data is dropped. A file that ends first stops the skip at its end.
void DropBytesBeforePixelData(BitmapFile& file, float dataOffset, uint32_t& compression) {
  const double lastHeaderIndex = static_cast<double>(dataOffset - 1.0f);
  while (static_cast<double>(file.bytesRead()) < lastHeaderIndex) {
    const int byte = file.ReadByte();
    if (byte < 0) return;
    NoteHeaderByte(compression, file.bytesRead(), byte);
  }
}

std::optional<Fault> BitsPerPixelStep(BitmapGeometry& geometry, float byteCode, float heightSum) {
  geometry.bitsPerPixel = RoundToInt32(byteCode);
  if (byteCode > 8) return Fault{FaultKind::tooManyColors, geometry.bitsPerPixel};
  geometry.height = RoundToInt32(heightSum);
  geometry.dataSize = geometry.fileSize - geometry.dataOffset;
  geometry.bytesPerRow = BytesPerRow(geometry.dataSize, geometry.height);
  geometry.colorCount = RoundToInt32(std::pow(2.0f, static_cast<float>(geometry.bitsPerPixel)));
  geometry.pixelsPerByte = PixelsPerByte(geometry.bitsPerPixel);
  return std::nullopt;
}

// An OS/2 core header (12 bytes) holds width, height, planes and bits per
// pixel as 16-bit numbers, in bytes 19..26; its colour table of 3-byte
// entries follows. Width and height cannot reach the limits of the 24-bit
// fields, and the settings still come after byte 29.
struct CoreFields {
  float width19 = 0;
  float height21 = 0;
  float height = 0;
  float bits25 = 0;
  float bitsPerPixel = 0;
};

void CoreHeaderByte(BitmapGeometry& geometry, CoreFields& core, int64_t byteIndex, float byteCode) {
  switch (byteIndex) {
    case 19: core.width19 = byteCode; break;
    case 20: geometry.width = RoundToInt32(core.width19 + byteCode * 256.0f); break;
    case 21: core.height21 = byteCode; break;
    case 22: core.height = core.height21 + byteCode * 256.0f; break;
    case 25: core.bits25 = byteCode; break;
    case 26: core.bitsPerPixel = core.bits25 + byteCode * 256.0f; break;
    default: break;
  }
}

// The partial sums of the multi-byte fields, in single precision.
struct FieldSums {
  float s3 = 0, s4 = 0, s5 = 0;
  float o11 = 0, o12 = 0, o13 = 0;
  float w19 = 0, w20 = 0, w21 = 0;
  float h23 = 0, h24 = 0, h25 = 0;
};

// One byte of the file header and of an info header before the bits per
// pixel: the signature, the file size, the data offset, width and height.
// A refusal ends the scan at its byte.
std::optional<Fault> HeaderByte(BitmapGeometry& geometry, FieldSums& sums, int64_t byteIndex,
                                float byteCode) {
  switch (byteIndex) {
    case 1:
      if (byteCode != 'B') return Fault{FaultKind::notABitmap, 1};
      break;
    case 2:
      if (byteCode != 'M') return Fault{FaultKind::notABitmap, 2};
      break;
    case 3: sums.s3 = byteCode; break;
    case 4: sums.s4 = byteCode * 256.0f; break;
    case 5: sums.s5 = byteCode * 65536.0f; break;
    case 6: geometry.fileSize = sums.s3 + sums.s4 + sums.s5 + byteCode * 16777216.0f; break;
    case 11: sums.o11 = byteCode; break;
    case 12: sums.o12 = byteCode * 256.0f; break;
    case 13: sums.o13 = byteCode * 65536.0f; break;
    case 14: geometry.dataOffset = sums.o11 + sums.o12 + sums.o13 + byteCode * 16777216.0f; break;
    case 19: sums.w19 = byteCode; break;
    case 20: sums.w20 = byteCode * 256.0f; break;
    case 21: sums.w21 = byteCode * 65536.0f; break;
    case 22:
      if (byteCode > 0) {
        const double field = sums.w19 + sums.w20 + sums.w21 + byteCode * 16777216.0;
        return Fault{FaultKind::tooWide, static_cast<int64_t>(field)};
      }
      geometry.width = RoundToInt32(sums.w19 + sums.w20 + sums.w21);
      break;
    case 23: sums.h23 = byteCode; break;
    case 24: sums.h24 = byteCode * 256.0f; break;
    case 25: sums.h25 = byteCode * 65536.0f; break;
    case 26:
      if (byteCode > 0) {
        const double field = sums.h23 + sums.h24 + sums.h25 + byteCode * 16777216.0;
        // As the signed number of the header: a top-down picture's is negative.
        const auto height = static_cast<int32_t>(static_cast<uint32_t>(field));
        return Fault{FaultKind::tooHigh, height};
      }
      break;
    default: break;
  }
  return std::nullopt;
}

// A run-length compressed file hands the unpacking rows of the width's
// bits rounded up to 4 bytes; the row length from the file size does not
// apply to it.
// Any other compression is refused.
std::optional<Fault> CheckCompression(BitmapGeometry& geometry) {
  const bool rle8 = geometry.compression == kRle8 && geometry.bitsPerPixel == 8;
  const bool rle4 = geometry.compression == kRle4 && geometry.bitsPerPixel == 4;
  if (geometry.compression == 0) return std::nullopt;
  if (!rle8 && !rle4) {
    return Fault{FaultKind::compression, geometry.compression, geometry.bitsPerPixel};
  }
  geometry.bytesPerRow =
      RleRows::StoredRowBytes(rle8 ? RleFormat::rle8 : RleFormat::rle4, geometry.width);
  return std::nullopt;
}

int32_t RowPixels(int32_t bytesPerRow, int32_t pixelsPerByte) {
  const int64_t product = static_cast<int64_t>(bytesPerRow) * pixelsPerByte;
  if (product < INT32_MIN || product > INT32_MAX) {
    RaiseError(ErrorNumber::overflow, Fault{FaultKind::rowTooLong, bytesPerRow});
  }
  return static_cast<int32_t>(product);
}

}  // namespace

std::optional<Fault> ScanHeaderFields(BitmapFile& file, BitmapGeometry& geometry) {
  FieldSums sums;
  CoreFields core;
  geometry.headerSize = 0;
  for (;;) {
    const float byteCode = static_cast<float>(ReadHeaderByte(file));
    const int64_t byteIndex = file.bytesRead();
    if (byteIndex >= 15 && byteIndex <= 18) {
      geometry.headerSize |= static_cast<uint32_t>(byteCode) << (8 * (byteIndex - 15));
    }
    if (geometry.headerSize == kCoreHeaderSize && byteIndex > 18) {
      if (byteIndex < 29) {
        CoreHeaderByte(geometry, core, byteIndex, byteCode);
        continue;
      }
      return BitsPerPixelStep(geometry, core.bitsPerPixel, core.height);
    }
    if (byteIndex == 29)
      return BitsPerPixelStep(geometry, byteCode, sums.h23 + sums.h24 + sums.h25);
    if (auto refusal = HeaderByte(geometry, sums, byteIndex, byteCode)) return refusal;
  }
}

std::optional<Fault> SkipToPixelData(BitmapFile& file, BitmapGeometry& geometry,
                                     PixelMasks& masks) {
  SelectSlotLists(masks, geometry);
  uint32_t compression = 0;
  DropBytesBeforePixelData(file, geometry.dataOffset, compression);
  // The header's byte loop goes on: bytes 30 and on are dropped until the
  // one at index 31 or beyond, the last before the pixel data.
  do {
    const int byte = ReadHeaderByte(file);
    NoteHeaderByte(compression, file.bytesRead(), byte);
  } while (file.bytesRead() < 31);
  const bool fieldRead =
      geometry.headerSize >= kShortestHeaderWithCompression && file.bytesRead() >= 34;
  geometry.compression = fieldRead ? compression : 0;
  if (auto refusal = CheckCompression(geometry)) return refusal;
  geometry.rowPixels = RowPixels(geometry.bytesPerRow, geometry.pixelsPerByte);
  return std::nullopt;
}

std::pair<std::string, std::string> CompressionName(uint32_t compression, uint32_t headerSize) {
  // The 64-byte OS/2 header gives 3 and 4 meanings of its own.
  const bool os2 = headerSize == 64;
  switch (compression) {
    case 1: return {"RLE8", "RLE8"};
    case 2: return {"RLE4", "RLE4"};
    case 3:
      if (os2) return {"Huffman 1D", "Huffman 1D"};
      return {"Bitfelder", "bit fields"};
    case 4:
      if (os2) return {"RLE24", "RLE24"};
      return {"JPEG", "JPEG"};
    case 5: return {"PNG", "PNG"};
    case 6: return {"Alpha-Bitfelder", "alpha bit fields"};
    case 11: return {"CMYK", "CMYK"};
    case 12: return {"CMYK-RLE8", "CMYK RLE8"};
    case 13: return {"CMYK-RLE4", "CMYK RLE4"};
    default: {
      const std::string number = std::to_string(compression);
      return {"Kompression " + number, "compression " + number};
    }
  }
}

}  // namespace pixtrace
