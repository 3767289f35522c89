#include "preview/png_writer.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <exception>

namespace pixtrace {
namespace {

// What the libpng callbacks share with the writer.
struct PngSink {
  OutputFile* out;
  FileError error;
  std::exception_ptr failure;  // what the picture's rows threw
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

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (!sink->error) sink->error = sink->out->Write(reinterpret_cast<const char*>(data), size);
  if (sink->error) png_error(png, "write failed");
}

void Flush(png_structp) {}

// libpng's own handlers would print; the caller reports the failure.
void Warn(png_structp, png_const_charp) {}
[[noreturn]] void Abandon(png_structp png, png_const_charp) { png_longjmp(png, 1); }

int BitDepthFor(std::size_t colors) {
  if (colors <= 2) return 1;
  if (colors <= 4) return 2;
  if (colors <= 16) return 4;
  return 8;
}

// Everything that can longjmp lives here, with no object that has a
// destructor: libpng leaves through longjmp on an error.
bool WriteImage(png_structp png, png_infop info, const PalettePicture& picture,
                const png_color* palette, int colors, png_uint_32 pixelsPerMetre, png_text* texts,
                int textCount, png_bytep row, PngSink& sink) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height),
               BitDepthFor(static_cast<std::size_t>(colors)), PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, colors);
  if (pixelsPerMetre > 0)
    png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
  png_set_text(png, info, texts, textCount);
  // Filters do not help palette images; without them, and at zlib's
  // fastest level, a large preview takes a fraction of its reading time.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  png_set_packing(png);
  for (int32_t y = 0; y < picture.height; ++y) {
    if (!RowOf(picture, y, row, sink)) return false;
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

FileError WritePng(OutputFile& out, const PalettePicture& picture, double millimetresPerPixel,
                   const std::vector<std::pair<std::string, std::string>>& text) {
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

  PngSink sink{&out, std::nullopt, nullptr};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Abandon, Warn);
  if (png == nullptr) return ErrorNumber::outOfMemory;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return ErrorNumber::outOfMemory;
  }
  png_set_write_fn(png, &sink, WriteBytes, Flush);
  const bool written =
      WriteImage(png, info, picture, palette.data(), static_cast<int>(palette.size()),
                 pixelsPerMetre, texts.data(), static_cast<int>(texts.size()), row.data(), sink);
  png_destroy_write_struct(&png, &info);
  if (sink.failure) std::rethrow_exception(sink.failure);
  if (!written) return sink.error ? sink.error : FileError(ErrorNumber::deviceIoError);
  return std::nullopt;
}

}  // namespace pixtrace
