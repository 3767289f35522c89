#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pixtrace {

// A little-endian field of `size` bytes (1 to 4) at `at`, as the bitmap's
// headers store their numbers; bytes beyond the span count as 0.
inline uint32_t LittleEndian(std::span<const unsigned char> bytes, std::size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    const std::size_t index = at + static_cast<std::size_t>(i);
    value = value << 8 | (index < bytes.size() ? bytes[index] : 0u);
  }
  return value;
}

}  // namespace pixtrace
