/*
 * Checks the PNG signature, then has libpng pull the bytes from a string in memory through a read
 * callback. DecodePng owns the libpng structs and the row table, and Decode fills the result
 * between their creation and their release. A libpng error jumps back into Decode, which returns
 * false, so `ok` stays false while fields read before the error keep their values.
 */
#pragma once

// Decodes a PNG with libpng for the tests: its header, text chunks and
// physical pixel size, and its pixels as RGB, whatever its colour type.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pixtrace::test {

struct DecodedPng {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int colorType = 0, bitDepth = 0, paletteSize = 0;
  uint32_t pixelsPerMetreX = 0, pixelsPerMetreY = 0;
  std::map<std::string, std::string> text;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, top row first

  const uint8_t* At(uint32_t x, uint32_t y) const { return &rgb[(y * width + x) * 3]; }
};

namespace detail {
struct MemoryRead {
  const std::string* bytes;
  std::size_t at = 0;
};
// Runs inside libpng's reads; png_error does not return but jumps to the setjmp in Decode, so
// nothing is copied past the end of the string.
inline void ReadBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* in = static_cast<MemoryRead*>(png_get_io_ptr(png));
  if (in->at + size > in->bytes->size()) png_error(png, "truncated");
  std::memcpy(data, in->bytes->data() + in->at, size);
  in->at += size;
}
// `out` and `rows` belong to the caller, so their memory is still released in the normal way after
// an error jump.
inline bool Decode(png_structp png, png_infop info, DecodedPng* out, std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  out->width = png_get_image_width(png, info);
  out->height = png_get_image_height(png, info);
  out->colorType = png_get_color_type(png, info);
  out->bitDepth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int colors = 0;
  if (png_get_PLTE(png, info, &palette, &colors) != 0) out->paletteSize = colors;
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  // Both densities stay 0 when the chunk is absent or its unit is not the metre.
  if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
    out->pixelsPerMetreX = x;
    out->pixelsPerMetreY = y;
  }
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) out->text[texts[i].key] = texts[i].text;
  // The header fields above are already taken, so they describe the stored file; from here each
  // pixel becomes three 8-bit samples.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3);
  rows->resize(out->height);
  // The pointers are taken only after `rgb` has its final size, as a later resize could move it.
  // At width 5, row 2 starts at byte 30.
  for (uint32_t r = 0; r < out->height; ++r) (*rows)[r] = &out->rgb[r * out->width * 3];
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}
}  // namespace detail

inline DecodedPng DecodePng(const std::string& bytes) {
  DecodedPng out;
  if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
    return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  detail::MemoryRead in{&bytes};
  png_set_read_fn(png, &in, detail::ReadBytes);
  std::vector<png_bytep> rows;
  out.ok = detail::Decode(png, info, &out, &rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

}  // namespace pixtrace::test
