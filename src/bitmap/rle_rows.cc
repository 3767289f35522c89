#include "bitmap/rle_rows.h"

#include <algorithm>

#include "base/run_error.h"
#include "bitmap/row_length.h"

namespace pixtrace {

namespace {

// A stream that ends or breaks the picture's bounds fails as a file that
// ends inside its pixel rows does.
constexpr ErrorNumber kIllegalFunctionCall = ErrorNumber::illegalFunctionCall;

constexpr int kEndOfLine = 0;
constexpr int kEndOfBitmap = 1;
constexpr int kDelta = 2;

}  // namespace

RleRows::RleRows(RleFormat format, int32_t width, int32_t height)
    : format_(format),
      width_(width),
      height_(height),
      rowSlots_(StoredRowBytes(format, width) * (format == RleFormat::rle8 ? 1 : 2)) {}

int32_t RleRows::StoredRowBytes(RleFormat format, int32_t width) {
  return StandardRowBytes(width, format == RleFormat::rle8 ? 8 : 4);
}

// Error 5, with the row being decoded (rowsHanded_ counts it already).
void RleRows::Fail(FaultKind kind) const {
  RaiseError(kIllegalFunctionCall, Fault{kind, rowsHanded_, height_});
}

int RleRows::Take(ByteSource& in) {
  const int byte = in.NextByte();
  if (byte < 0) Fail(FaultKind::endsInsidePixelData);
  return byte;
}

void RleRows::Reserve(int32_t pixels) const {
  if (pixels > rowSlots_ - streamColumn_) Fail(FaultKind::brokenRunLengths);
}

// The column was reserved, so it lies inside the row.
void RleRows::Put(std::span<unsigned char> row, int32_t value) {
  const auto column = static_cast<std::size_t>(streamColumn_++);
  if (format_ == RleFormat::rle8) {
    row[column] = static_cast<unsigned char>(value);
  } else {
    row[column / 2] |= static_cast<unsigned char>(column % 2 == 0 ? value << 4 : value);
  }
}

void RleRows::AbsoluteRun(ByteSource& in, std::span<unsigned char> row, int32_t pixels) {
  Reserve(pixels);
  const int32_t bytes = format_ == RleFormat::rle8 ? pixels : (pixels + 1) / 2;
  int32_t left = pixels;
  for (int32_t i = 0; i < bytes; ++i) {
    const int byte = Take(in);
    if (format_ == RleFormat::rle8) {
      Put(row, byte);
      --left;
    } else {
      Put(row, byte >> 4);
      if (--left > 0) {
        Put(row, byte & 15);
        --left;
      }
    }
  }
  if (bytes % 2 != 0) Take(in);  // the run's data fills whole 16-bit words
}

bool RleRows::Escape(ByteSource& in, std::span<unsigned char> row, int code) {
  switch (code) {
    case kEndOfLine:
      ++streamRow_;
      streamColumn_ = 0;
      return true;
    case kEndOfBitmap: ended_ = true; return true;
    case kDelta: {
      const int right = Take(in);
      const int up = Take(in);
      Reserve(right);
      if (up > height_ - 1 - streamRow_) Fail(FaultKind::brokenRunLengths);
      streamColumn_ += right;
      streamRow_ += up;
      return up > 0;
    }
    default: AbsoluteRun(in, row, code); return false;
  }
}

void RleRows::NextRow(ByteSource& in, std::span<unsigned char> row) {
  if (row.size() < static_cast<std::size_t>(StoredRowBytes(format_, width_))) {
    RaiseError(kIllegalFunctionCall);
  }
  std::fill(row.begin(), row.end(), 0);
  const int32_t thisRow = rowsHanded_++;
  if (thisRow >= height_) Fail(FaultKind::brokenRunLengths);
  // A row that a delta jumped over or that comes after the end of the
  // bitmap holds no pixel.
  if (ended_ || streamRow_ > thisRow) return;
  for (;;) {
    const int first = in.NextByte();
    // The last row may end with its last pixel and no end mark.
    if (first < 0 && thisRow == height_ - 1 && streamColumn_ >= width_) return;
    if (first < 0) Fail(FaultKind::endsInsidePixelData);
    const int second = Take(in);
    if (first == 0) {
      if (Escape(in, row, second)) return;
      continue;
    }
    // An encoded run: `first` pixels of the value (RLE8) or of the two
    // values, high nibble first, in turn (RLE4).
    Reserve(first);
    for (int i = 0; i < first; ++i) {
      Put(row, format_ == RleFormat::rle8 ? second : (i % 2 == 0 ? second >> 4 : second & 15));
    }
  }
}

}  // namespace pixtrace
