#pragma once

#include <cstdint>
#include <span>

#include "base/fault.h"

namespace pixtrace {

// Where run-length decoding takes its bytes from: the next byte 0..255, or
// -1 once the stream has ended.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int NextByte() = 0;
};

// The two run-length formats of a bitmap's compression field: RLE8 for 8
// bits per pixel (compression 1), RLE4 for 4 bits per pixel (compression 2).
enum class RleFormat { rle8, rle4 };

// Turns a run-length stream into stored rows, first stored row first, one
// row per call: encoded runs, absolute runs (padded to a 16-bit word), end
// of line, end of bitmap and delta moves. It holds only where the stream
// stands between two rows, and reads no byte beyond the end of the row it
// is asked for.
class RleRows {
 public:
  RleRows(RleFormat format, int32_t width, int32_t height);

  // The bytes of one row: the width's bits rounded up to 4 bytes.
  static int32_t StoredRowBytes(RleFormat format, int32_t width);

  // Writes the next stored row into `row`, laid out as an uncompressed row
  // of StoredRowBytes bytes (one byte per pixel for RLE8, two pixels per byte,
  // high nibble first, for RLE4). Runs may fill the row's fill slots after
  // the width, as some writers encode the whole stored row. Pixels that a
  // delta skips or that the row leaves out are 0. A stream that ends before
  // the row is complete, and a run or move beyond the row's slots or the
  // picture's rows, is error 5; `row` is then only partly written, never
  // outside its bounds.
  void NextRow(ByteSource& in, std::span<unsigned char> row);

 private:
  [[noreturn]] void Fail(FaultKind kind) const;
  int Take(ByteSource& in);
  void Put(std::span<unsigned char> row, int32_t value);
  // Checks that `pixels` more fit into the row at the stream's column.
  void Reserve(int32_t pixels) const;
  void AbsoluteRun(ByteSource& in, std::span<unsigned char> row, int32_t pixels);
  // Acts on the escape that follows a 0 byte; true when it ends the row.
  bool Escape(ByteSource& in, std::span<unsigned char> row, int code);

  RleFormat format_;
  int32_t width_;
  int32_t height_;
  int32_t rowSlots_;          // the pixels of one stored row, fill slots included
  int32_t rowsHanded_ = 0;    // rows written so far
  int32_t streamRow_ = 0;     // the stored row (from 0) the stream stands in
  int32_t streamColumn_ = 0;  // and its column
  bool ended_ = false;        // end of bitmap seen: every row after is 0
};

}  // namespace pixtrace
