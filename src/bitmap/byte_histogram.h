#pragma once

#include <cstddef>
#include <cstdint>

namespace pixtrace {

// Adds to ofByte[b] how often the byte b occurs among the `size` bytes from
// `bytes`. Blocks of 64 bytes of one value, or of values below 16 (the
// pictures of few colours), are counted 16 bytes at a time where there are
// vector instructions; the others by four tables taken in turn, so that a
// run of equal bytes increments four counters, not one whose every add
// waits for the last.
void AddByteHistogram(uint32_t* ofByte, const unsigned char* bytes, std::size_t size);

// The same byte by byte, which the above is held equal to.
void AddByteHistogramPlain(uint32_t* ofByte, const unsigned char* bytes, std::size_t size);

}  // namespace pixtrace
