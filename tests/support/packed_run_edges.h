#pragma once

// The runs of a row of packed marks found the plain way, bit by bit, for
// the tests and fuzz targets that hold the program's own finders to them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixtrace::testing {

// Each run's first column and the column after it, as the RECT lines give
// them: columns 0 .. width - 1 only.
inline std::vector<int32_t> EdgesOf(const std::vector<uint64_t>& words, int32_t width) {
  std::vector<int32_t> edges;
  const auto drawn = [&](int32_t c) {
    return c < width && (words[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1;
  };
  for (int32_t c = 0; c < width; ++c) {
    if (!drawn(c)) continue;
    edges.push_back(c);
    while (drawn(c)) ++c;
    edges.push_back(c);
  }
  return edges;
}

}  // namespace pixtrace::testing
