#include "pipeline/mirrored_picture.h"

#include <algorithm>
#include <cstring>

namespace pixtrace {

namespace {

// Reverses the order of the slots of `bits` bits within each byte of `v`.
uint64_t ReversedSlots(uint64_t v, int bits) {
  if (bits <= 4) v = ((v & 0xF0F0F0F0F0F0F0F0ULL) >> 4) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4);
  if (bits <= 2) v = ((v & 0xCCCCCCCCCCCCCCCCULL) >> 2) | ((v & 0x3333333333333333ULL) << 2);
  if (bits <= 1) v = ((v & 0xAAAAAAAAAAAAAAAAULL) >> 1) | ((v & 0x5555555555555555ULL) << 1);
  return v;
}

// Eight bytes in reverse order, each with its slots reversed.
uint64_t Mirrored(const unsigned char* from, int bits) {
  uint64_t v;
  std::memcpy(&v, from, sizeof v);
  return ReversedSlots(__builtin_bswap64(v), bits);
}

// Mirrors `bytes` as one run of slots: their order reversed, and each
// byte's slots; eight bytes from each end at a time.
void MirrorBytes(std::span<unsigned char> bytes, int bits) {
  std::size_t front = 0, back = bytes.size();
  while (back - front >= 16) {
    const uint64_t head = Mirrored(bytes.data() + front, bits);
    const uint64_t tail = Mirrored(bytes.data() + back - 8, bits);
    std::memcpy(bytes.data() + front, &tail, sizeof tail);
    std::memcpy(bytes.data() + back - 8, &head, sizeof head);
    front += 8;
    back -= 8;
  }
  std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(front),
               bytes.begin() + static_cast<std::ptrdiff_t>(back));
  for (std::size_t i = front; i < back; ++i)
    bytes[i] = static_cast<unsigned char>(ReversedSlots(bytes[i], bits));
}

}  // namespace

void MirrorStoredRow(std::span<unsigned char> row, int32_t width, int bits) {
  if (width <= 0) return;
  const auto pixelBits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bits);
  const std::size_t bytes = (pixelBits + 7) / 8;
  if (bytes > row.size()) return;
  // The bytes in reverse order, each with its slots reversed, hold the
  // pixels mirrored over bytes * 8 bits; the picture's pixels then start
  // `pad` bits in and move up to the row's first bit.
  const unsigned char last = row[bytes - 1];
  const std::span<unsigned char> pixels = row.first(bytes);
  MirrorBytes(pixels, bits);
  const auto pad = static_cast<int>(bytes * 8 - pixelBits);
  if (pad == 0) return;
  for (std::size_t i = 0; i + 1 < bytes; ++i)
    pixels[i] = static_cast<unsigned char>((pixels[i] << pad) | (pixels[i + 1] >> (8 - pad)));
  // The last byte's bits beyond the width stay the row's own.
  const auto keep = static_cast<unsigned>((1u << pad) - 1);
  pixels[bytes - 1] = static_cast<unsigned char>((pixels[bytes - 1] << pad) | (last & keep));
}

MirroredPicture::MirroredPicture(PictureSource& picture) : picture_(picture) {
  row_.resize(static_cast<std::size_t>(std::max(picture.geometry().bytesPerRow, 0)));
}

void MirroredPicture::ReadRow() {
  held_ = 0;
  given_ = 0;
  while (held_ < row_.size()) {
    const std::span<const unsigned char> piece = picture_.ReadRowBytes(row_.size() - held_);
    if (piece.empty()) break;
    std::copy(piece.begin(), piece.end(), row_.begin() + static_cast<std::ptrdiff_t>(held_));
    held_ += piece.size();
  }
  if (held_ < row_.size()) return;  // the picture ended inside the row
  MirrorStoredRow(row_, picture_.geometry().width, picture_.geometry().bitsPerPixel);
}

std::span<const unsigned char> MirroredPicture::ReadRowBytes(std::size_t most) {
  if (given_ == held_) ReadRow();
  const std::size_t count = std::min(most, held_ - given_);
  const std::span<const unsigned char> bytes(row_.data() + given_, count);
  given_ += count;
  return bytes;
}

}  // namespace pixtrace
