/*
 * Serves both readers from one row buffer and one cursor, so their calls can be mixed. A row is
 * decoded when the cursor stands at the buffer's end; this overwrites the row before, so a span
 * must be used before the next read.
 */
#include "bitmap/decoded_rows.h"

#include <algorithm>

#include "base/run_error.h"

namespace pixtrace {

DecodedRows::DecodedRows(BitmapFile& file, const BitmapGeometry& geometry) : source_(file) {
  if (geometry.compression != kRle8 && geometry.compression != kRle4) return;
  const RleFormat format = geometry.compression == kRle8 ? RleFormat::rle8 : RleFormat::rle4;
  decoder_.emplace(format, geometry.width, geometry.height);
  row_.resize(static_cast<std::size_t>(RleRows::StoredRowBytes(format, geometry.width)));
  next_ = row_.size();  // nothing decoded yet
}

void DecodedRows::RefillIfRead() {
  if (next_ < row_.size() || row_.empty()) return;
  decoder_->NextRow(source_, row_);
  // Set only after the decoding: if that throws, the cursor stays at the end and no stale byte is
  // handed over.
  next_ = 0;
}

std::span<const unsigned char> DecodedRows::ReadBytes(std::size_t most) {
  if (most == 0) return {};
  RefillIfRead();
  const std::size_t count = std::min(most, row_.size() - next_);
  const std::span<const unsigned char> piece(row_.data() + next_, count);
  next_ += count;
  return piece;
}

int DecodedRows::ReadByteCode() {
  RefillIfRead();
  if (next_ >= row_.size()) RaiseError(ErrorNumber::illegalFunctionCall);
  return row_[next_++];
}

}  // namespace pixtrace
