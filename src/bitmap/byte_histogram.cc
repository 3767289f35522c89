#include "bitmap/byte_histogram.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixtrace {

namespace {

constexpr std::size_t kBlock = 64;

// The tables' share: counts `size` bytes into four tables in turn.
void CountInTables(uint32_t (*tables)[256], const unsigned char* bytes, std::size_t size) {
  std::size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    ++tables[0][bytes[i]];
    ++tables[1][bytes[i + 1]];
    ++tables[2][bytes[i + 2]];
    ++tables[3][bytes[i + 3]];
  }
  for (; i < size; ++i) ++tables[0][bytes[i]];
}

#if defined(__SSE2__)

// The counts of the values 0..15 over the blocks taken so far, each in the
// two 64-bit halves of a vector.
struct SmallValueSums {
  __m128i sums[16];
  SmallValueSums() {
    for (__m128i& sum : sums) sum = _mm_setzero_si128();
  }
  void AddTo(uint32_t* ofByte) const {
    for (int v = 0; v < 16; ++v) {
      uint64_t halves[2];
      std::memcpy(halves, &sums[v], sizeof halves);
      ofByte[v] += static_cast<uint32_t>(halves[0] + halves[1]);
    }
  }
};

// Counts a block of 64 bytes where it is of one value, or of values below
// 16; false (nothing counted) where it is neither.
bool CountBlockByVectors(const unsigned char* bytes, uint32_t* ofByte, SmallValueSums& small) {
  __m128i lanes[4];
  for (int k = 0; k < 4; ++k)
    lanes[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
  const __m128i first = _mm_set1_epi8(static_cast<char>(bytes[0]));
  const __m128i same = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi8(lanes[0], first), _mm_cmpeq_epi8(lanes[1], first)),
      _mm_and_si128(_mm_cmpeq_epi8(lanes[2], first), _mm_cmpeq_epi8(lanes[3], first)));
  if (_mm_movemask_epi8(same) == 0xFFFF) {
    ofByte[bytes[0]] += kBlock;
    return true;
  }
  // Every byte is at most the OR of all; a bit above the low four in any
  // byte sends the block to the tables.
  __m128i any = _mm_or_si128(_mm_or_si128(lanes[0], lanes[1]), _mm_or_si128(lanes[2], lanes[3]));
  any = _mm_or_si128(any, _mm_srli_si128(any, 8));
  any = _mm_or_si128(any, _mm_srli_si128(any, 4));
  any = _mm_or_si128(any, _mm_srli_si128(any, 2));
  any = _mm_or_si128(any, _mm_srli_si128(any, 1));
  const int used = _mm_cvtsi128_si32(any) & 0xFF;
  if (used >= 16) return false;
  for (int v = 0; v <= used; ++v) {
    const __m128i value = _mm_set1_epi8(static_cast<char>(v));
    // Each lane counts its matches, 0..4, by subtracting the all-ones of a
    // match; the sum of the lanes' bytes adds them up.
    __m128i matches = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) matches = _mm_sub_epi8(matches, _mm_cmpeq_epi8(lanes[k], value));
    small.sums[v] = _mm_add_epi64(small.sums[v], _mm_sad_epu8(matches, _mm_setzero_si128()));
  }
  return true;
}

#endif

}  // namespace

void AddByteHistogramPlain(uint32_t* ofByte, const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) ++ofByte[bytes[i]];
}

void AddByteHistogram(uint32_t* ofByte, const unsigned char* bytes, std::size_t size) {
  uint32_t tables[4][256] = {};
  std::size_t i = 0;
#if defined(__SSE2__)
  SmallValueSums small;
  for (; i + kBlock <= size; i += kBlock) {
    if (!CountBlockByVectors(bytes + i, ofByte, small)) CountInTables(tables, bytes + i, kBlock);
  }
  small.AddTo(ofByte);
#endif
  CountInTables(tables, bytes + i, size - i);
  for (int b = 0; b < 256; ++b)
    ofByte[b] += tables[0][b] + tables[1][b] + tables[2][b] + tables[3][b];
}

}  // namespace pixtrace
