/*
 * Compares 64 pixels at a time with one value and packs the results into a 64-bit word, the first
 * pixel in the lowest bit. The plain loops define the result, and the vector versions build the
 * same word from 16, 32 or 64 byte lanes. The compiler's target decides whether the SSE2 half or
 * the plain half is built. On x86-64, the call without a width also picks the widest comparison
 * the running processor supports, from a list made once. Functions that take several words
 * overwrite each output word instead of merging into it.
 */
#include "bitmap/pixel_matches.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pixtrace {

uint64_t MatchesOfEightBitPixelsPlain(const unsigned char* bytes, unsigned char value) {
  uint64_t matches = 0;
  // The cast comes before the shift because the comparison promotes to int, which cannot be
  // shifted by 32 or more.
  for (int k = 0; k < 64; ++k) matches |= static_cast<uint64_t>(bytes[k] == value) << k;
  return matches;
}

// A nibble is compared with the whole of `value`, so a value above 15 matches nothing. With value
// 10, bytes[5] = 0x3A sets only bit 11, for its low nibble.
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
  // The unaligned load lets `bytes` start at any address.
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

uint64_t EightBitWord(const unsigned char* bytes, __m128i wanted) {
  uint64_t matches = 0;
  for (int k = 0; k < 4; ++k)
    matches |= LaneBits(_mm_cmpeq_epi8(Load(bytes + 16 * k), wanted)) << (16 * k);
  return matches;
}

uint64_t FourBitWord(const unsigned char* bytes, __m128i wanted) {
  const __m128i lowNibbles = _mm_set1_epi8(15);
  uint64_t matches = 0;
  for (int k = 0; k < 2; ++k) {
    const __m128i in = Load(bytes + 16 * k);
    // SSE2 has no shift for single bytes, so the 16-bit shift drags bits in from the neighbouring
    // byte, and the mask removes them. Bytes 0x12, 0x34 shift to 0x41, 0x03 and are masked to 1,
    // 3, their high nibbles.
    const __m128i high = _mm_cmpeq_epi8(_mm_and_si128(_mm_srli_epi16(in, 4), lowNibbles), wanted);
    const __m128i low = _mm_cmpeq_epi8(_mm_and_si128(in, lowNibbles), wanted);
    // Interleaved as the pixels lie: high nibble of byte j, then its low one.
    matches |= LaneBits(_mm_unpacklo_epi8(high, low)) << (32 * k);
    // The upper half holds bytes 8 to 15 of this block, so for k = 1 its 16 pixels land in bits 48
    // to 63.
    matches |= LaneBits(_mm_unpackhi_epi8(high, low)) << (32 * k + 16);
  }
  return matches;
}

__m128i Wanted(unsigned char value) { return _mm_set1_epi8(static_cast<char>(value)); }

}  // namespace

uint64_t MatchesOfEightBitPixels(const unsigned char* bytes, unsigned char value) {
  return EightBitWord(bytes, Wanted(value));
}

uint64_t MatchesOfFourBitPixels(const unsigned char* bytes, unsigned char value) {
  return FourBitWord(bytes, Wanted(value));
}

#if defined(__x86_64__)

namespace {

// A word in two comparisons of 32 bytes.
__attribute__((target("avx2"))) void EightBitWordsWide(const unsigned char* bytes,
                                                       std::size_t words, unsigned char value,
                                                       uint64_t* out) {
  const __m256i wanted = _mm256_set1_epi8(static_cast<char>(value));
  for (std::size_t k = 0; k < words; ++k) {
    const auto* in = reinterpret_cast<const __m256i*>(bytes + 64 * k);
    // The mask arrives as an int that is negative when lane 31 matches. Unsigned 32 bits keep its
    // sign from spreading over the upper half of the word.
    const auto low = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(in), wanted)));
    const auto high = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(in + 1), wanted)));
    out[k] = static_cast<uint64_t>(high) << 32 | low;
  }
}

// A word in one comparison of 64 bytes.
__attribute__((target("avx512bw"))) void EightBitWordsWidest(const unsigned char* bytes,
                                                             std::size_t words, unsigned char value,
                                                             uint64_t* out) {
  const __m512i wanted = _mm512_set1_epi8(static_cast<char>(value));
  for (std::size_t k = 0; k < words; ++k) {
    // This comparison yields the 64-bit mask directly, lane 0 lowest, so nothing has to be joined.
    out[k] = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(bytes + 64 * k), wanted);
  }
}

}  // namespace

#endif

namespace {

// Widths are added in ascending order and 16 is always there, so back() is valid and gives the
// widest.
std::vector<int> FindEightBitMatchWidths() {
  std::vector<int> widths = {16};
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) widths.push_back(32);
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512bw")) widths.push_back(64);
#endif
  return widths;
}

}  // namespace

void MatchesOfEightBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                            uint64_t* out, int width) {
#if defined(__x86_64__)
  // The processor is not checked again here, so `width` must come from EightBitMatchWidths(): an
  // unsupported one would run illegal instructions.
  if (width == 64) {
    EightBitWordsWidest(bytes, words, value, out);
    return;
  }
  if (width == 32) {
    EightBitWordsWide(bytes, words, value, out);
    return;
  }
#endif
  const __m128i wanted = Wanted(value);
  for (std::size_t k = 0; k < words; ++k) out[k] = EightBitWord(bytes + 64 * k, wanted);
}

void MatchesOfFourBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                           uint64_t* out) {
  const __m128i wanted = Wanted(value);
  for (std::size_t k = 0; k < words; ++k) out[k] = FourBitWord(bytes + 32 * k, wanted);
}

#else

uint64_t MatchesOfEightBitPixels(const unsigned char* bytes, unsigned char value) {
  return MatchesOfEightBitPixelsPlain(bytes, value);
}

uint64_t MatchesOfFourBitPixels(const unsigned char* bytes, unsigned char value) {
  return MatchesOfFourBitPixelsPlain(bytes, value);
}

namespace {

// One entry keeps the list non-empty for back(); the width passed on is then ignored.
std::vector<int> FindEightBitMatchWidths() { return {16}; }

}  // namespace

void MatchesOfEightBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                            uint64_t* out, int) {
  for (std::size_t k = 0; k < words; ++k)
    out[k] = MatchesOfEightBitPixelsPlain(bytes + 64 * k, value);
}

void MatchesOfFourBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                           uint64_t* out) {
  for (std::size_t k = 0; k < words; ++k)
    out[k] = MatchesOfFourBitPixelsPlain(bytes + 32 * k, value);
}

#endif

const std::vector<int>& EightBitMatchWidths() {
  static const std::vector<int> widths = FindEightBitMatchWidths();
  return widths;
}

void MatchesOfEightBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                            uint64_t* out) {
  // Looked up on the first call only, then reused for every later row.
  static const int widest = EightBitMatchWidths().back();
  MatchesOfEightBitWords(bytes, words, value, out, widest);
}

}  // namespace pixtrace
