#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "bitmap/rle_rows.h"
#include "io/files.h"
#include "model/bitmap_geometry.h"

namespace pixtrace {

// The stored rows of a run-length compressed bitmap as the unpacking reads
// them: each row is decoded from the stream when its first byte is asked
// for and handed over as an uncompressed row of bytesPerRow bytes. It holds
// one row. For any other bitmap it is inactive and holds nothing.
class DecodedRows {
 public:
  // With the file at the first pixel byte.
  DecodedRows(BitmapFile& file, const BitmapGeometry& geometry);
  DecodedRows(const DecodedRows&) = delete;
  DecodedRows& operator=(const DecodedRows&) = delete;

  bool active() const { return decoder_.has_value(); }
  // As BitmapFile::ReadBytes and ReadByteCode, on the decoded rows. A
  // stream that ends early or breaks the picture's bounds is error 5 when
  // the row it breaks in is asked for, before any byte of that row.
  std::span<const unsigned char> ReadBytes(std::size_t most);
  int ReadByteCode();

 private:
  class FileSource : public ByteSource {
   public:
    explicit FileSource(BitmapFile& file) : file_(file) {}
    int NextByte() override { return file_.ReadByte(); }

   private:
    BitmapFile& file_;
  };

  // Decodes the next row once the one before is read to its end.
  void RefillIfRead();

  FileSource source_;
  std::optional<RleRows> decoder_;
  std::vector<unsigned char> row_;
  std::size_t next_ = 0;  // the next byte of row_ to hand over
};

}  // namespace pixtrace
