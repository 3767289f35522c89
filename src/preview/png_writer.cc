#include "preview/png_writer.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "picture/format_library.h"
#include "picture/picture_fault.h"
#include "preview/png_deflate.h"

namespace pixtrace {
namespace {

// The functions of libpng the writer calls, loaded only when a PNG is
// written: a conversion without one never maps libpng and zlib.
struct PngWriteApi {
  decltype(&::png_create_write_struct) create_write_struct;
  decltype(&::png_create_info_struct) create_info_struct;
  decltype(&::png_destroy_write_struct) destroy_write_struct;
  decltype(&::png_set_write_fn) set_write_fn;
  decltype(&::png_set_longjmp_fn) set_longjmp_fn;
  decltype(&::png_longjmp) longjmp;
  decltype(&::png_error) error;
  decltype(&::png_set_IHDR) set_IHDR;
  decltype(&::png_set_PLTE) set_PLTE;
  decltype(&::png_set_pHYs) set_pHYs;
  decltype(&::png_set_text) set_text;
  decltype(&::png_set_filter) set_filter;
  decltype(&::png_set_compression_level) set_compression_level;
  decltype(&::png_set_check_for_invalid_index) set_check_for_invalid_index;
  decltype(&::png_write_info) write_info;
  decltype(&::png_write_row) write_row;
  decltype(&::png_write_end) write_end;
  decltype(&::png_write_chunk) write_chunk;
};

PngWriteApi LoadPngWriteApi(Platform& platform) {
  const FormatLibrary library(platform, "libpng16.so.16", "PNG", "libpng16-16",
                              "previews are written");
  PngWriteApi api{};
  PIXTRACE_LOAD(library, api, png_, create_write_struct);
  PIXTRACE_LOAD(library, api, png_, create_info_struct);
  PIXTRACE_LOAD(library, api, png_, destroy_write_struct);
  PIXTRACE_LOAD(library, api, png_, set_write_fn);
  PIXTRACE_LOAD(library, api, png_, set_longjmp_fn);
  PIXTRACE_LOAD(library, api, png_, longjmp);
  PIXTRACE_LOAD(library, api, png_, error);
  PIXTRACE_LOAD(library, api, png_, set_IHDR);
  PIXTRACE_LOAD(library, api, png_, set_PLTE);
  PIXTRACE_LOAD(library, api, png_, set_pHYs);
  PIXTRACE_LOAD(library, api, png_, set_text);
  PIXTRACE_LOAD(library, api, png_, set_filter);
  PIXTRACE_LOAD(library, api, png_, set_compression_level);
  PIXTRACE_LOAD(library, api, png_, set_check_for_invalid_index);
  PIXTRACE_LOAD(library, api, png_, write_info);
  PIXTRACE_LOAD(library, api, png_, write_row);
  PIXTRACE_LOAD(library, api, png_, write_end);
  PIXTRACE_LOAD(library, api, png_, write_chunk);
  return api;
}

// zlib, which libpng itself loads, for the pieces of a large picture.
ZlibApi LoadZlibApi(Platform& platform) {
  const FormatLibrary library(platform, "libz.so.1", "PNG", "zlib1g", "previews are written");
  ZlibApi api{};
  PIXTRACE_LOAD(library, api, , deflateInit2_);
  PIXTRACE_LOAD(library, api, , deflate);
  PIXTRACE_LOAD(library, api, , deflateEnd);
  PIXTRACE_LOAD(library, api, , deflateBound);
  PIXTRACE_LOAD(library, api, , adler32);
  PIXTRACE_LOAD(library, api, , adler32_combine);
  return api;
}

// What the libpng callbacks share with the writer, for the writer that
// calls libpng on this thread.
struct PngSink {
  const PngWriteApi* api;
  OutputFile* out;
  FileError error;
  std::exception_ptr failure;  // what the picture's rows threw
};
thread_local PngSink* tSink = nullptr;

// Sets the thread's sink for as long as the writer calls libpng.
class SinkScope {
 public:
  explicit SinkScope(PngSink& sink) : before_(tSink) { tSink = &sink; }
  ~SinkScope() { tSink = before_; }
  SinkScope(const SinkScope&) = delete;
  SinkScope& operator=(const SinkScope&) = delete;

 private:
  PngSink* before_;
};

// One row of the picture; false when it threw (kept in `sink`).
bool RowOf(const PalettePicture& picture, int32_t y, png_bytep row, PngSink& sink) {
  try {
    picture.row(y, row);
    return true;
  } catch (...) {
    sink.failure = std::current_exception();
    return false;
  }
}

// Packs a row of `width` indices of `Depth` bits in place, the first in
// the high bits, as libpng's packing would (the last byte's unused bits
// clear), at less cost. Each byte is written after its pixels were read.
template <int Depth>
void PackRowOf(png_bytep row, int32_t width) {
  constexpr int kPerByte = 8 / Depth;
  const int32_t whole = width / kPerByte, rest = width % kPerByte;
  for (int32_t out = 0; out < whole; ++out) {
    const png_bytep in = row + static_cast<std::ptrdiff_t>(out) * kPerByte;
    unsigned byte = 0;
    for (int k = 0; k < kPerByte; ++k) byte = (byte << Depth) | in[k];
    row[out] = static_cast<png_byte>(byte);
  }
  if (rest == 0) return;
  const png_bytep in = row + static_cast<std::ptrdiff_t>(whole) * kPerByte;
  unsigned byte = 0;
  for (int k = 0; k < rest; ++k) byte = (byte << Depth) | in[k];
  row[whole] = static_cast<png_byte>(byte << (Depth * (kPerByte - rest)));
}

void PackRow(png_bytep row, int32_t width, int depth) {
  if (depth == 1) return PackRowOf<1>(row, width);
  if (depth == 2) return PackRowOf<2>(row, width);
  PackRowOf<4>(row, width);
}

// Appends rows [first, end) to `raw` as the image data holds them (each
// behind its filter byte), `row` a row's room; throws what a row threw.
void AppendRows(const PalettePicture& picture, int32_t first, int32_t end, int depth, png_bytep row,
                std::size_t rowBytes, std::vector<uint8_t>& raw) {
  for (int32_t y = first; y < end; ++y) {
    picture.row(y, row);
    if (!picture.packed && depth < 8) PackRow(row, picture.width, depth);
    raw.push_back(PNG_FILTER_VALUE_NONE);
    raw.insert(raw.end(), row, row + rowBytes);
  }
}

// The rows of a piece of the image data.
int32_t RowsPerPiece(std::size_t pieceBytes, std::size_t rowBytes) {
  return static_cast<int32_t>(std::clamp<std::size_t>(pieceBytes / (rowBytes + 1), 1, INT32_MAX));
}

// Fills the next piece with rows [first, end), or leaves them to the
// pieces' filler, and gives it; false when a row threw or there was no
// memory (kept in `sink`).
bool GivePiece(const PalettePicture& picture, PngDeflate& pieces, int32_t first, int32_t end,
               int depth, png_bytep row, std::size_t rowBytes, PngSink& sink) {
  try {
    std::vector<uint8_t>& raw = pieces.Fill(static_cast<std::size_t>(end - first) * (rowBytes + 1));
    if (!picture.rowsOnAnyThread) AppendRows(picture, first, end, depth, row, rowBytes, raw);
    pieces.Give(end == picture.height);
    return true;
  } catch (...) {
    sink.failure = std::current_exception();
    return false;
  }
}

// The next piece deflated, or null where none is (yet); false when there
// was no memory for it (kept in `sink`).
bool NextPiece(PngDeflate& pieces, bool wait, const PngDeflate::Piece*& piece, PngSink& sink) {
  try {
    piece = pieces.Next(wait);
    return true;
  } catch (...) {
    sink.failure = std::current_exception();
    return false;
  }
}

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
  PngSink& sink = *tSink;
  if (!sink.error) sink.error = sink.out->Write(reinterpret_cast<const char*>(data), size);
  if (sink.error) sink.api->error(png, "write failed");
}

void Flush(png_structp) {}

// libpng's own handlers would print; the caller reports the failure.
void Warn(png_structp, png_const_charp) {}
// The jump never returns, though the loaded pointer cannot say so.
void Abandon(png_structp png, png_const_charp) { tSink->api->longjmp(png, 1); }

// Everything that can longjmp lives here, with no object that has a
// destructor: libpng leaves through longjmp on an error.
bool WriteImage(const PngWriteApi& api, png_structp png, png_infop info,
                const PalettePicture& picture, const png_color* palette, int colors,
                png_uint_32 pixelsPerMetre, png_text* texts, int textCount, png_bytep row,
                PngDeflate* pieces, std::size_t pieceBytes, PngSink& sink) {
  if (setjmp(*api.set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
  api.set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height),
               PngBitDepth(static_cast<std::size_t>(colors)), PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  api.set_PLTE(png, info, palette, colors);
  if (pixelsPerMetre > 0)
    api.set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
  api.set_text(png, info, texts, textCount);
  // Filters do not help palette images; without them, and at zlib's
  // fastest level, a large preview takes a fraction of its reading time.
  api.set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  api.set_compression_level(png, 1);
  // Every index is one of the palette's by construction; libpng's check
  // of each pixel against it costs as much as the packing.
  api.set_check_for_invalid_index(png, 0);
  api.write_info(png, info);
  const int depth = PngBitDepth(static_cast<std::size_t>(colors));
  if (pieces == nullptr) {
    for (int32_t y = 0; y < picture.height; ++y) {
      if (!RowOf(picture, y, row, sink)) return false;
      if (!picture.packed && depth < 8) PackRow(row, picture.width, depth);
      api.write_row(png, row);
    }
    api.write_end(png, info);
    return true;
  }
  // The image data deflated in pieces, each written as an IDAT chunk of
  // its own once it is deflated, in order.
  const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * depth + 7) / 8;
  const int32_t rowsPerPiece = RowsPerPiece(pieceBytes, rowBytes);
  const png_byte idat[5] = "IDAT";
  const PngDeflate::Piece* piece = nullptr;
  for (int32_t y = 0; y < picture.height;) {
    while (pieces->Full()) {
      if (!NextPiece(*pieces, true, piece, sink)) return false;
      api.write_chunk(png, idat, piece->out.get(), piece->outSize);
    }
    const int32_t end = picture.height - y > rowsPerPiece ? y + rowsPerPiece : picture.height;
    if (!GivePiece(picture, *pieces, y, end, depth, row, rowBytes, sink)) return false;
    y = end;
    for (;;) {
      if (!NextPiece(*pieces, y == picture.height, piece, sink)) return false;
      if (piece == nullptr) break;
      api.write_chunk(png, idat, piece->out.get(), piece->outSize);
    }
  }
  // libpng's own end would find none of its own rows written.
  const png_byte iend[5] = "IEND";
  api.write_chunk(png, iend, nullptr, 0);
  return true;
}

}  // namespace

int PngBitDepth(std::size_t colors) {
  if (colors <= 2) return 1;
  if (colors <= 4) return 2;
  if (colors <= 16) return 4;
  return 8;
}

FileError WritePng(Platform& platform, OutputFile& out, const PalettePicture& picture,
                   double millimetresPerPixel,
                   const std::vector<std::pair<std::string, std::string>>& text,
                   const PngPieces& pieceRule) {
  std::vector<png_color> palette;
  for (const Rgb& color : picture.palette) palette.push_back({color.r, color.g, color.b});
  std::vector<png_text> texts;
  for (const auto& [key, value] : text) {
    png_text chunk{};
    chunk.compression = PNG_TEXT_COMPRESSION_NONE;
    chunk.key = const_cast<char*>(key.c_str());
    chunk.text = const_cast<char*>(value.c_str());
    chunk.text_length = value.size();
    texts.push_back(chunk);
  }
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width));
  const double perMetre = millimetresPerPixel > 0 ? 1000.0 / millimetresPerPixel : 0;
  const auto pixelsPerMetre =
      perMetre >= 1 && perMetre < 2e9 ? static_cast<png_uint_32>(std::lround(perMetre)) : 0;

  const PngWriteApi api = LoadPngWriteApi(platform);
  const int depth = PngBitDepth(picture.palette.size());
  const std::size_t rowBytes =
      (static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(depth) + 7) / 8;
  const bool inPieces = static_cast<double>(rowBytes + 1) * picture.height >=
                        static_cast<double>(pieceRule.leastBytes);
  std::optional<ZlibApi> zlib;
  std::optional<PngDeflate> pieces;
  if (inPieces) {
    zlib = LoadZlibApi(platform);
    // Rows that may be made on any thread are made by the thread that
    // deflates them, each piece's rows in a row's room of its own.
    PngDeflate::Filler filler;
    if (picture.rowsOnAnyThread) {
      const int32_t rowsPerPiece = RowsPerPiece(pieceRule.pieceBytes, rowBytes);
      filler = [&picture, depth, rowBytes, rowsPerPiece](uint64_t index,
                                                         std::vector<uint8_t>& raw) {
        const int64_t first = static_cast<int64_t>(index) * rowsPerPiece;
        const auto end =
            static_cast<int32_t>(std::min<int64_t>(first + rowsPerPiece, picture.height));
        std::vector<png_byte> room(static_cast<std::size_t>(picture.width));
        AppendRows(picture, static_cast<int32_t>(first), end, depth, room.data(), rowBytes, raw);
      };
    }
    // No more threads than pieces: each costs its start.
    const double count = std::ceil(static_cast<double>(picture.height) /
                                   RowsPerPiece(pieceRule.pieceBytes, rowBytes));
    pieces.emplace(*zlib, static_cast<int>(std::min<double>(pieceRule.threads, count)),
                   std::move(filler));
  }
  PngSink sink{&api, &out, std::nullopt, nullptr};
  const SinkScope scope(sink);
  png_structp png = api.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Abandon, Warn);
  if (png == nullptr) return ErrorNumber::outOfMemory;
  png_infop info = api.create_info_struct(png);
  if (info == nullptr) {
    api.destroy_write_struct(&png, nullptr);
    return ErrorNumber::outOfMemory;
  }
  api.set_write_fn(png, &sink, WriteBytes, Flush);
  const bool written =
      WriteImage(api, png, info, picture, palette.data(), static_cast<int>(palette.size()),
                 pixelsPerMetre, texts.data(), static_cast<int>(texts.size()), row.data(),
                 pieces ? &*pieces : nullptr, pieceRule.pieceBytes, sink);
  api.destroy_write_struct(&png, &info);
  if (sink.failure) std::rethrow_exception(sink.failure);
  if (!written) return sink.error ? sink.error : FileError(ErrorNumber::deviceIoError);
  return std::nullopt;
}

}  // namespace pixtrace
