#pragma once

#include <cstdint>

namespace pixtrace {

// The brightness of a pixel in whole numbers, divisions truncating, so that
// every format and every test finds the same value.

// A sample of `bits` < 8 bits stretched to 0..255: v·255 / (2^bits − 1).
constexpr uint32_t SampleOfBits(uint32_t value, int bits) {
  return value * 255 / ((1u << bits) - 1);
}

// A sample of a maximum `most` (a netpbm maxval) to 0..255: its high byte
// when it has 16 bits, else v·255 / most.
constexpr uint32_t SampleOfMost(uint32_t value, uint32_t most) {
  if (most == 65535) return value >> 8;
  if (most == 255) return value;
  return value * 255 / most;
}

// One channel with alpha `alpha` (0..255) composed over white.
constexpr uint32_t OverWhite(uint32_t channel, uint32_t alpha) {
  return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// 0xRRGGBB of three channels 0..255.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return red << 16 | green << 8 | blue;
}

// 0xRRGGBB of a grey level.
constexpr uint32_t Grey(uint32_t level) { return level * 0x010101u; }

// A colour with alpha composed over white, as 0xRRGGBB.
constexpr uint32_t RgbOverWhite(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  return Rgb(OverWhite(red, alpha), OverWhite(green, alpha), OverWhite(blue, alpha));
}

// Y of 0xRRGGBB; a grey pixel's Y is its grey level.
constexpr uint32_t Brightness(uint32_t rgb) {
  return (299 * (rgb >> 16 & 0xFF) + 587 * (rgb >> 8 & 0xFF) + 114 * (rgb & 0xFF) + 500) / 1000;
}

}  // namespace pixtrace
