/*
 * Turns a picture's decoded rows into the stored rows of a 1-bit bottom-up bitmap, one band at a
 * time. ReadRowBytes hands out slices of the band and, once it is used up, has LoadBand decode the
 * next through PackInto, which also keeps the tally. CountBrightness and SetRule belong before the
 * first read: the count takes over the reader held since the constructor and expects it at its
 * first row.
 */
#include "picture/twin_rows.h"

#include <algorithm>

namespace pixtrace {

BitmapGeometry TwinGeometry(int32_t width, int32_t height) {
  BitmapGeometry geometry;
  geometry.width = width;
  geometry.height = height;
  geometry.bitsPerPixel = 1;
  geometry.colorCount = 2;
  geometry.pixelsPerByte = 8;
  geometry.bytesPerRow = TwinRows::RowBytes(width);
  geometry.rowPixels = geometry.bytesPerRow * 8;
  geometry.headerSize = 40;
  // 14 bytes of file header, the 40-byte header and two 4-byte colours: 14 + 40 + 8 = 62.
  geometry.dataOffset = 62;
  geometry.dataSize = static_cast<float>(static_cast<int64_t>(geometry.bytesPerRow) * height);
  geometry.fileSize = geometry.dataOffset + geometry.dataSize;
  return geometry;
}

TwinRows::TwinRows(PictureOpener open, std::size_t bandBytes) : open_(std::move(open)) {
  std::unique_ptr<PictureReader> reader = open_();
  facts_ = reader->facts();
  rowBytes_ = static_cast<std::size_t>(RowBytes(facts_.width));
  geometry_ = TwinGeometry(facts_.width, facts_.height);
  // A row larger than bandBytes still gets a band of one row; 80 bytes at 8 a row give 10.
  const std::size_t rows = std::max<std::size_t>(1, bandBytes / rowBytes_);
  bandRows_ =
      static_cast<int32_t>(std::min<std::size_t>(rows, static_cast<std::size_t>(facts_.height)));
  stream_ = std::move(reader);
}

void TwinRows::PackInto(const PixelRow& row, int32_t twinRow) {
  unsigned char* at = band_.data() + static_cast<std::size_t>(twinRow - bandFirst_) * rowBytes_;
  std::span<unsigned char> packed(at, rowBytes_);
  // The band's storage is reused, so the bits of an earlier band are cleared first.
  std::fill(packed.begin(), packed.end(), 0);
  // Each twin row is packed once, whatever the passes.
  tally_.drawn += PackDrawnRow(*rule_, row, facts_.width, packed);
  tally_.pixels += facts_.width;
  pixtrace::CountBrightness(row, facts_.palette, tally_.brightness);
}

Histogram TwinRows::CountBrightness() {
  Histogram histogram{};
  std::unique_ptr<PictureReader> reader = std::move(stream_);
  if (reader == nullptr) reader = open_();
  PixelRow row;
  for (int32_t fileRow = 0; fileRow < facts_.height; ++fileRow) {
    reader->ReadRow(row);
    pixtrace::CountBrightness(row, facts_.palette, histogram);
  }
  return histogram;
}

void TwinRows::LoadBand(int32_t first) {
  const int32_t height = facts_.height;
  bandFirst_ = first;
  bandCount_ = std::min(bandRows_, height - first);
  band_.resize(static_cast<std::size_t>(bandCount_) * rowBytes_);
  next_ = 0;
  PixelRow row;
  if (!facts_.topDown) {
    // File row r is twin row r: one pass read on, opened where needed.
    if (stream_ == nullptr || streamRow_ > first) {
      stream_ = open_();
      streamRow_ = 0;
    }
    for (; streamRow_ < first + bandCount_; ++streamRow_) {
      stream_->ReadRow(row);
      if (streamRow_ >= first) PackInto(row, streamRow_);
    }
    return;
  }
  // Top row first: the band's rows are the file's rows down to the band's
  // bottom, read from the file's top.
  stream_.reset();
  std::unique_ptr<PictureReader> reader = open_();
  // With height 41 and the band of twin rows 10..19, file rows 0..30 are read and only 21..30
  // packed.
  const int32_t lastFileRow = height - 1 - first;
  for (int32_t fileRow = 0; fileRow <= lastFileRow; ++fileRow) {
    reader->ReadRow(row);
    const int32_t twinRow = TwinRowOf(fileRow);
    if (twinRow < first + bandCount_) PackInto(row, twinRow);
  }
}

std::span<const unsigned char> TwinRows::ReadRowBytes(std::size_t most) {
  if (most == 0) return {};
  if (next_ >= band_.size()) {
    const int32_t first = bandFirst_ + bandCount_;
    // Without a rule the result is empty, just as at the picture's end.
    if (first >= facts_.height || !rule_) return {};
    LoadBand(first);
  }
  const std::size_t count = std::min(most, band_.size() - next_);
  // The piece points into band_, so it holds only until a later call loads another band.
  const std::span<const unsigned char> piece(band_.data() + next_, count);
  next_ += count;
  return piece;
}

}  // namespace pixtrace
