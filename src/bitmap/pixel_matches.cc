#include "bitmap/pixel_matches.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixtrace {

uint64_t MatchesOfEightBitPixelsPlain(const unsigned char* bytes, unsigned char value) {
  uint64_t matches = 0;
  for (int k = 0; k < 64; ++k) matches |= static_cast<uint64_t>(bytes[k] == value) << k;
  return matches;
}

uint64_t MatchesOfFourBitPixelsPlain(const unsigned char* bytes, unsigned char value) {
  uint64_t matches = 0;
  for (int k = 0; k < 32; ++k) {
    matches |= static_cast<uint64_t>((bytes[k] >> 4) == value) << (2 * k);
    matches |= static_cast<uint64_t>((bytes[k] & 15) == value) << (2 * k + 1);
  }
  return matches;
}

#if defined(__SSE2__)

namespace {

// The 16 lanes' top bits of a comparison, lane 0 lowest.
uint64_t LaneBits(__m128i equal) {
  return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(equal)) & 0xFFFF);
}

__m128i Load(const unsigned char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

}  // namespace

uint64_t MatchesOfEightBitPixels(const unsigned char* bytes, unsigned char value) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  uint64_t matches = 0;
  for (int k = 0; k < 4; ++k)
    matches |= LaneBits(_mm_cmpeq_epi8(Load(bytes + 16 * k), wanted)) << (16 * k);
  return matches;
}

uint64_t MatchesOfFourBitPixels(const unsigned char* bytes, unsigned char value) {
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
  const __m128i lowNibbles = _mm_set1_epi8(15);
  uint64_t matches = 0;
  for (int k = 0; k < 2; ++k) {
    const __m128i in = Load(bytes + 16 * k);
    const __m128i high = _mm_cmpeq_epi8(_mm_and_si128(_mm_srli_epi16(in, 4), lowNibbles), wanted);
    const __m128i low = _mm_cmpeq_epi8(_mm_and_si128(in, lowNibbles), wanted);
    // Interleaved as the pixels lie: high nibble of byte j, then its low one.
    matches |= LaneBits(_mm_unpacklo_epi8(high, low)) << (32 * k);
    matches |= LaneBits(_mm_unpackhi_epi8(high, low)) << (32 * k + 16);
  }
  return matches;
}

#else

uint64_t MatchesOfEightBitPixels(const unsigned char* bytes, unsigned char value) {
  return MatchesOfEightBitPixelsPlain(bytes, value);
}

uint64_t MatchesOfFourBitPixels(const unsigned char* bytes, unsigned char value) {
  return MatchesOfFourBitPixelsPlain(bytes, value);
}

#endif

}  // namespace pixtrace
