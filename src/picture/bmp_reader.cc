/*
 * Decodes a BMP one row at a time. The constructor parses the header, fills facts_ and leaves the
 * input at the first pixel byte; ReadRow relies on that position, so rows can only be taken in
 * sequence. Each call brings one stored row into stored_, raw or through the run-length decoder,
 * then unpacks it into palette indexes for depths up to 8 bits, or into 0xRRGGBB through the
 * channel masks. Damaged headers and variants that are not read end in a picture fault.
 */
#include "picture/bmp_reader.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <vector>

#include "base/little_endian.h"
#include "base/run_error.h"
#include "bitmap/rle_rows.h"
#include "picture/brightness.h"
#include "picture/picture_fault.h"
#include "picture/picture_input.h"

namespace pixtrace {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kLargestHeader = 124;
constexpr uint32_t kNoCompression = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5,
                   kAlphaBitFields = 6;

uint32_t Le(const unsigned char* at, int bytes) {
  return LittleEndian(std::span(at, static_cast<std::size_t>(bytes)), 0, bytes);
}

// One colour channel of a bit-field pixel.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // Splits a mask into shift and width: 0x7C00 gives shift 10 and 5 bits. A mask of 0 leaves a
  // channel of 0 bits, which means the channel is absent.
  static Channel Of(uint32_t mask) {
    Channel channel;
    channel.mask = mask;
    if (mask == 0) return channel;
    channel.shift = std::countr_zero(mask);
    channel.bits = std::popcount(mask);
    // Shifted down, a contiguous mask is all ones: 0x7C00 gives 31 = 2^5 - 1, while 0x0500 gives 5
    // against 3 and is refused. The 64-bit one keeps the shift defined for a mask of all 32 bits.
    if ((mask >> channel.shift) != (1ull << channel.bits) - 1)
      RaisePictureFault("its colour bit fields are not contiguous masks: a damaged header");
    return channel;
  }
  // The channel's sample as 0..255: stretched from fewer than 8 bits,
  // its high byte from more.
  uint32_t Sample(uint32_t pixel) const {
    // An absent channel must return here, since SampleOfBits would divide by 2^0 - 1 = 0.
    if (bits == 0) return 0;
    const uint32_t value = (pixel & mask) >> shift;
    if (bits < 8) return SampleOfBits(value, bits);
    return value >> (bits - 8);
  }
};

// The run-length stream from the picture's bytes.
class InputBytes : public ByteSource {
 public:
  explicit InputBytes(PictureInput& input) : input_(input) {}
  int NextByte() override {
    const std::span<const unsigned char> byte = input_.Read(1);
    return byte.empty() ? -1 : byte[0];
  }

 private:
  PictureInput& input_;
};

class BmpReader : public PictureReader {
 public:
  BmpReader(Platform& platform, const std::string& path) : input_(platform, path) { ReadHeader(); }

  void ReadRow(PixelRow& row) override {
    const auto width = static_cast<std::size_t>(facts_.width);
    // Counted before the read, so that a fault names the row being read, starting from 1.
    ++rowsStarted_;
    if (rle_) {
      try {
        rle_->NextRow(rleBytes_, stored_);
      } catch (const RunError&) {
        RaisePictureFault("its run-length data is damaged or ends early");
      }
    } else {
      if (!input_.ReadAll(stored_.data(), stored_.size()))
        RaiseEndInsideRow(rowsStarted_, facts_.height);
    }
    if (bitsPerPixel_ <= 8) {
      row.index.resize(width);
      const int bits = bitsPerPixel_;
      const int perByte = 8 / bits;
      const unsigned mask = (1u << bits) - 1;
      for (std::size_t x = 0; x < width; ++x) {
        const unsigned char byte = stored_[x / static_cast<std::size_t>(perByte)];
        const int slot = static_cast<int>(x % static_cast<std::size_t>(perByte));
        // The leftmost pixel sits in the highest bits: at 4 bits, byte 0x3A gives 3 for slot 0
        // (shift 4) and 10 for slot 1 (shift 0).
        row.index[x] = static_cast<uint8_t>((byte >> (8 - bits * (slot + 1))) & mask);
      }
      return;
    }
    row.rgb.resize(width);
    const int bytes = bitsPerPixel_ / 8;
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned char* at = stored_.data() + x * static_cast<std::size_t>(bytes);
      const uint32_t pixel = Le(at, bytes);
      const uint32_t red = red_.Sample(pixel), green = green_.Sample(pixel),
                     blue = blue_.Sample(pixel);
      // Without an alpha mask the pixel is opaque; taking Sample's 0 as alpha would turn the whole
      // picture white.
      row.rgb[x] = alpha_.bits == 0 ? Rgb(red, green, blue)
                                    : RgbOverWhite(red, green, blue, alpha_.Sample(pixel));
    }
  }

 private:
  // Reads strictly forwards: file header, info header, then masks or colour table, then the gap up
  // to the pixel data. Depth and compression are checked before anything is sized or read by them.
  void ReadHeader() {
    // Zeroed, so that a field beyond the end of a short header reads as 0.
    unsigned char head[kFileHeaderSize + kLargestHeader + 16] = {};
    // The 4 bytes past the file header hold the info header's own size, which decides how much
    // more to read.
    input_.ReadExactly(head, kFileHeaderSize + 4, "header");
    if (head[0] != 'B' || head[1] != 'M') RaisePictureFault("not a BMP file");
    const uint32_t dataOffset = Le(head + 10, 4);
    const uint32_t headerSize = Le(head + 14, 4);
    if (headerSize < kCoreHeader)
      RaisePictureFault("its header size " + std::to_string(headerSize) + " is not a BMP's");
    // A longer header is accepted: its first 124 bytes are kept and the rest is skipped.
    const uint32_t kept = std::min(headerSize, kLargestHeader);
    input_.ReadExactly(head + kFileHeaderSize + 4, kept - 4, "header");
    input_.Skip(headerSize - kept, "header");
    const unsigned char* info = head + kFileHeaderSize;
    int64_t width = 0, height = 0;
    uint32_t compression = kNoCompression, colorsUsed = 0;
    if (headerSize == kCoreHeader) {
      width = Le(info + 4, 2);
      height = Le(info + 6, 2);
      bitsPerPixel_ = static_cast<int>(Le(info + 10, 2));
    } else {
      // Both are signed in the file, and a negative height marks rows stored from the top. In 64
      // bits even -2^31 can be negated without overflow.
      width = static_cast<int32_t>(Le(info + 4, 4));
      height = static_cast<int32_t>(Le(info + 8, 4));
      bitsPerPixel_ = static_cast<int>(Le(info + 14, 2));
      if (headerSize >= 20) compression = Le(info + 16, 4);
      if (headerSize >= 32) {
        const uint32_t xPerMetre = Le(info + 24, 4), yPerMetre = Le(info + 28, 4);
        // Pixels per metre to pixels per inch: 2835 gives about 72. A value of 0 leaves the
        // resolution as it was.
        if (xPerMetre > 0) facts_.dpiX = xPerMetre * 0.0254;
        if (yPerMetre > 0) facts_.dpiY = yPerMetre * 0.0254;
      }
      if (headerSize >= 36) colorsUsed = Le(info + 32, 4);
    }
    facts_.format = "BMP";
    facts_.topDown = height < 0;
    height = height < 0 ? -height : height;
    // Must come before the casts to int32_t, as a height of 2^31 would not fit.
    RefuseSizeOfHeader(width, height);
    facts_.width = static_cast<int32_t>(width);
    facts_.height = static_cast<int32_t>(height);
    CheckDepthAndCompression(compression);
    facts_.bitsPerPixel = bitsPerPixel_;
    int64_t tableStart = kFileHeaderSize + headerSize;
    if (bitsPerPixel_ > 8) {
      ReadMasks(compression, headerSize, info);
      // With a 40-byte header the masks follow it in the file, so they are read here and move the
      // input on; ReadMasks takes them from inside headers of 52 bytes or more.
      if (headerSize == 40 && (compression == kBitFields || compression == kAlphaBitFields)) {
        const int count = compression == kBitFields ? 3 : 4;
        unsigned char masks[16] = {};
        input_.ReadExactly(masks, static_cast<std::size_t>(count) * 4, "colour masks");
        tableStart += count * 4;
        red_ = Channel::Of(Le(masks, 4));
        green_ = Channel::Of(Le(masks + 4, 4));
        blue_ = Channel::Of(Le(masks + 8, 4));
        if (count == 4) alpha_ = Channel::Of(Le(masks + 12, 4));
      }
      facts_.kind = std::to_string(bitsPerPixel_) + "-bit colour";
    } else {
      // Colour entries take 3 bytes after the core header and 4 after the others.
      ReadPalette(colorsUsed, headerSize == kCoreHeader ? 3 : 4, tableStart, dataOffset);
      tableStart = input_.offset();
      facts_.kind = std::to_string(bitsPerPixel_) + "-bit, " +
                    std::to_string(facts_.palette.size()) + " colours";
    }
    // Also keeps the distance skipped next from being negative.
    if (dataOffset < input_.offset())
      RaisePictureFault("its pixel data would start inside its header: a damaged header");
    input_.Skip(dataOffset - input_.offset(), "header");
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const int64_t stride = (width * bitsPerPixel_ + 31) / 32 * 4;
    if (compression == kRle8 || compression == kRle4) {
      const RleFormat format = compression == kRle8 ? RleFormat::rle8 : RleFormat::rle4;
      rle_.emplace(format, facts_.width, facts_.height);
      stored_.resize(static_cast<std::size_t>(RleRows::StoredRowBytes(format, facts_.width)));
    } else {
      stored_.resize(static_cast<std::size_t>(stride));
    }
    // The row's length in pixels with its padding counted: 5 pixels of 4 bits are stored in 4
    // bytes, which gives 8.
    if (bitsPerPixel_ == 1 || bitsPerPixel_ == 4 || bitsPerPixel_ == 8)
      facts_.ownRowPixels = static_cast<int32_t>(stride * 8 / bitsPerPixel_);
  }

  // Needs bitsPerPixel_ and facts_.topDown to be set already. Past this point ReadRow can rely on
  // a depth that divides into bytes, and each run-length form comes only with its own depth.
  void CheckDepthAndCompression(uint32_t compression) {
    const int bits = bitsPerPixel_;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
      RaisePictureFault("a BMP of " + std::to_string(bits) +
                        " bits per pixel does not exist: a damaged header");
    if (compression == kJpeg) RaisePictureFault("a BMP holding a JPEG is not read; save it as PNG");
    if (compression == kPng) RaisePictureFault("a BMP holding a PNG is not read; give the PNG");
    const bool fits = compression == kNoCompression || (compression == kRle8 && bits == 8) ||
                      (compression == kRle4 && bits == 4) ||
                      ((compression == kBitFields || compression == kAlphaBitFields) &&
                       (bits == 16 || bits == 32));
    if (!fits)
      RaisePictureFault("BMP compression " + std::to_string(compression) + " with " +
                        std::to_string(bits) + " bits per pixel is not read");
    if ((compression == kRle8 || compression == kRle4) && facts_.topDown)
      RaisePictureFault("a top-down BMP cannot be run-length compressed: a damaged header");
  }

  // Sets the channels from the fixed layouts of uncompressed pixels (555 for 16 bits, 8 bits each
  // for 24 and 32), or from the masks inside a long header.
  void ReadMasks(uint32_t compression, uint32_t headerSize, const unsigned char* info) {
    if (compression == kNoCompression) {
      if (bitsPerPixel_ == 16) {
        red_ = Channel::Of(0x7C00);
        green_ = Channel::Of(0x03E0);
        blue_ = Channel::Of(0x001F);
      } else {
        // 24 bits, and 32 whose fourth byte is unused.
        red_ = Channel::Of(0xFF0000);
        green_ = Channel::Of(0x00FF00);
        blue_ = Channel::Of(0x0000FF);
      }
      return;
    }
    if (headerSize >= 52) {
      red_ = Channel::Of(Le(info + 40, 4));
      green_ = Channel::Of(Le(info + 44, 4));
      blue_ = Channel::Of(Le(info + 48, 4));
      if (headerSize >= 56) alpha_ = Channel::Of(Le(info + 52, 4));
    }
  }

  // Settles how many entries to read by two limits: the count the header states, where 0 or one
  // too large means the full 2^bits, and the room before the pixel data. With 8 bits, a table at
  // 54 and pixels at 1078 there is room for (1078 - 54) / 4 = 256 entries; pixels at 118 leave
  // room for 16.
  void ReadPalette(uint32_t colorsUsed, int entryBytes, int64_t tableStart, uint32_t dataOffset) {
    const uint32_t most = 1u << bitsPerPixel_;
    uint32_t count = colorsUsed > 0 && colorsUsed < most ? colorsUsed : most;
    // The table ends where the pixels begin.
    const int64_t room = (static_cast<int64_t>(dataOffset) - tableStart) / entryBytes;
    // The room is negative when the pixel offset lies before the table; it then counts as no
    // entries, and ReadHeader raises the fault afterwards.
    count = static_cast<uint32_t>(std::clamp<int64_t>(room, 0, count));
    std::vector<unsigned char> table(static_cast<std::size_t>(count) * entryBytes);
    input_.ReadExactly(table.data(), table.size(), "colour table");
    for (uint32_t i = 0; i < count; ++i) {
      const unsigned char* entry = table.data() + static_cast<std::size_t>(i) * entryBytes;
      // Entries are stored as blue, green, red.
      facts_.palette.push_back(Rgb(entry[2], entry[1], entry[0]));
    }
    // Pixels beyond the table are black, as a table of 0 bytes would give.
    if (facts_.palette.empty()) facts_.palette.push_back(0);
  }

  PictureInput input_;
  int64_t rowsStarted_ = 0;  // the pixel rows read or being read, in file order
  // Holds a reference to input_, so it has to be declared after it.
  InputBytes rleBytes_{input_};
  int bitsPerPixel_ = 0;
  Channel red_, green_, blue_, alpha_;
  // Set only for run-length pictures; its presence selects the decoding branch in ReadRow.
  std::optional<RleRows> rle_;
  std::vector<unsigned char> stored_;
};

}  // namespace

std::unique_ptr<PictureReader> OpenBmpPicture(Platform& platform, const std::string& path) {
  return std::make_unique<BmpReader>(platform, path);
}

}  // namespace pixtrace
