/*
 * Reads the six netpbm kinds, P1 to P6, one row at a time. The constructor takes the magic and the
 * header's numbers and sizes a row buffer, so the input then stands at the first sample. Each
 * ReadRow goes on from there: a raw row is fetched whole and unpacked, a plain row is parsed from
 * text token by token. Both roads share one forward-only input, so rows come in file order and a
 * new pass needs a new reader.
 */
#include "picture/netpbm_reader.h"

#include <vector>

#include "picture/brightness.h"
#include "picture/picture_fault.h"
#include "picture/picture_input.h"

namespace pixtrace {

namespace {

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// PBM (P1 plain, P4 raw), PGM (P2, P5) and PPM (P3, P6): the header's
// numbers between blanks and comments, then the samples.
class NetpbmReader : public PictureReader {
 public:
  NetpbmReader(Platform& platform, const std::string& path) : input_(platform, path) {
    const int p = NextByte();
    kind_ = NextByte();
    if (p != 'P' || kind_ < '1' || kind_ > '6') RaisePictureFault("not a netpbm file");
    plain_ = kind_ <= '3';
    bitmap_ = kind_ == '1' || kind_ == '4';
    channels_ = kind_ == '3' || kind_ == '6' ? 3 : 1;
    const int64_t width = HeaderNumber(), height = HeaderNumber();
    // Number holds every value to 0x7FFFFFFF, so the cast loses nothing and the range check sees
    // the number as written.
    most_ = bitmap_ ? 1 : static_cast<uint32_t>(HeaderNumber());
    if (!bitmap_ && (most_ < 1 || most_ > 65535))
      RaisePictureFault("its maxval " + std::to_string(most_) +
                        " is not 1..65535: a damaged header");
    // Refused before the narrowing to int32_t and before the buffer is sized, so both work with
    // sides of 1 to 32767.
    RefuseSizeOfHeader(width, height);
    // The one blank after the header's last number is read with it.
    facts_.width = static_cast<int32_t>(width);
    facts_.height = static_cast<int32_t>(height);
    facts_.format = bitmap_ ? "PBM" : channels_ == 3 ? "PPM" : "PGM";
    facts_.kind = std::string(plain_ ? "plain" : "raw") +
                  (bitmap_ ? "" : ", maxval " + std::to_string(most_));
    const std::size_t sampleBytes = most_ > 255 ? 2 : 1;
    // A raw bitmap row is padded to whole bytes: width 10 takes (10 + 7) / 8 = 2. A PPM of width
    // 10 and maxval 65535 takes 10 * 3 * 2 = 60.
    raw_.resize(bitmap_ ? static_cast<std::size_t>((width + 7) / 8)
                        : static_cast<std::size_t>(width) * channels_ * sampleBytes);
  }

  void ReadRow(PixelRow& row) override {
    const auto width = static_cast<std::size_t>(facts_.width);
    row.rgb.resize(width);
    // Counted before any byte is read, so a fault names the row it happened in, from 1.
    ++rowsStarted_;
    if (bitmap_) {
      if (!plain_) ReadRawRow();
      for (std::size_t x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit: x = 9 is bit 6 of byte 1. A set bit is black.
        const bool black = plain_ ? PlainBit() : ((raw_[x / 8] >> (7 - x % 8)) & 1) != 0;
        row.rgb[x] = black ? 0x000000 : 0xFFFFFF;
      }
      return;
    }
    if (!plain_) ReadRawRow();
    std::size_t at = 0;
    for (std::size_t x = 0; x < width; ++x) {
      uint32_t c[3] = {};
      for (int i = 0; i < channels_; ++i) c[i] = SampleOfMost(Sample(at), most_);
      row.rgb[x] = channels_ == 3 ? Rgb(c[0], c[1], c[2]) : Grey(c[0]);
    }
  }

 private:
  void ReadRawRow() {
    if (!input_.ReadAll(raw_.data(), raw_.size())) RaiseEndInsideRow(rowsStarted_, facts_.height);
  }

  // The next token of a plain file's pixels; the end of the file ends a row.
  int NextPixelToken() {
    const int c = NextToken();
    if (c < 0) RaiseEndInsideRow(rowsStarted_, facts_.height);
    return c;
  }

  int NextByte() {
    const std::span<const unsigned char> byte = input_.Read(1);
    if (byte.empty()) return -1;
    return byte[0];
  }

  // The next byte after blanks and comments; -1 at the end.
  int NextToken() {
    // The end of the file is not a blank, so -1 leaves the loop as a token.
    for (;;) {
      int c = NextByte();
      if (c == '#') {
        while (c != '\n' && c != '\r' && c >= 0) c = NextByte();
        continue;
      }
      if (!IsBlank(c)) return c;
    }
  }

  // Parses a number whose first character is already read, and takes one byte beyond its digits,
  // which must be a blank or '#'. A raw file depends on that: after maxval "255\n" the next byte
  // is a sample.
  int64_t Number(int first, const char* part) {
    if (first < 0) RaiseEndInside(part);
    if (first < '0' || first > '9') RaisePictureFault(std::string("a damaged netpbm ") + part);
    int64_t value = first - '0';
    for (;;) {
      const std::span<const unsigned char> next = input_.Read(1);
      // The last number of a plain file may end with the file.
      if (next.empty()) return value;
      const int c = next[0];
      if (c < '0' || c > '9') {
        if (c == '#') {
          // The '#' is already consumed, so the comment must be dropped here; NextToken would take
          // its text for numbers.
          int d = c;
          while (d != '\n' && d != '\r' && d >= 0) d = NextByte();
        } else if (!IsBlank(c)) {
          RaisePictureFault(std::string("a damaged netpbm ") + part);
        }
        return value;
      }
      value = value * 10 + (c - '0');
      // Tested after each digit, so the multiplication cannot overflow however many digits follow.
      if (value > 0x7FFFFFFF) RaisePictureFault(std::string("a number too large in its ") + part);
    }
  }

  int64_t HeaderNumber() { return Number(NextToken(), "header"); }

  // Takes one character per pixel, so "0110" is four pixels with or without blanks between.
  bool PlainBit() {
    const int c = NextPixelToken();
    if (c != '0' && c != '1') RaisePictureFault("a damaged plain PBM (a pixel that is not 0 or 1)");
    return c == '1';
  }

  // Moves `at` past a raw sample, by one byte or two; a plain sample leaves it alone.
  uint32_t Sample(std::size_t& at) {
    uint32_t value = 0;
    if (plain_) {
      value = static_cast<uint32_t>(Number(NextPixelToken(), "pixel rows"));
    } else if (most_ > 255) {
      // The high byte comes first: 0x01 0x2C is 300.
      value = static_cast<uint32_t>(raw_[at]) << 8 | raw_[at + 1];
      at += 2;
    } else {
      value = raw_[at++];
    }
    if (value > most_) RaisePictureFault("a sample above its maxval: damaged pixel rows");
    return value;
  }

  PictureInput input_;
  int64_t rowsStarted_ = 0;  // the pixel rows read or being read, in file order
  int kind_ = 0;
  bool plain_ = false;
  bool bitmap_ = false;
  int channels_ = 1;
  uint32_t most_ = 1;
  std::vector<unsigned char> raw_;
};

}  // namespace

std::unique_ptr<PictureReader> OpenNetpbmPicture(Platform& platform, const std::string& path) {
  return std::make_unique<NetpbmReader>(platform, path);
}

}  // namespace pixtrace
