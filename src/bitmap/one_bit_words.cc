/*
 * Turns rows of 1-bit pixels into 64-bit words in which column c is bit c, by one of three
 * interchangeable roads. OneBitWords without a road takes the last entry of WordsRoads, a list
 * made once from what the processor supports and ordered from slowest to fastest. The vector roads
 * do four words at a time and leave the remainder to PlainWords, so all roads give the same words.
 */
#include "bitmap/one_bit_words.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pixtrace {

namespace {

// Eight bytes as one word, the first byte lowest, each byte's bits reversed.
uint64_t WordOfEightBytes(const unsigned char* bytes) {
  uint64_t word = 0;
  // Goes from the last byte to the first so that byte 0 ends lowest whatever the machine's byte
  // order.
  for (int k = 7; k >= 0; --k) word = (word << 8) | bytes[k];
  // Swaps neighbouring bits, then pairs, then nibbles; the masks keep bits from crossing into the
  // next byte. 0x01 becomes 0x02, then 0x08, then 0x80.
  word = ((word >> 1) & 0x5555555555555555ULL) | ((word & 0x5555555555555555ULL) << 1);
  word = ((word >> 2) & 0x3333333333333333ULL) | ((word & 0x3333333333333333ULL) << 2);
  word = ((word >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((word & 0x0F0F0F0F0F0F0F0FULL) << 4);
  return word;
}

// In a loop of its own, which the compiler turns into vector instructions.
void PlainWords(const unsigned char* in, std::size_t words, uint64_t flip, uint64_t* out) {
  for (std::size_t k = 0; k < words; ++k) out[k] = WordOfEightBytes(in + 8 * k) ^ flip;
}

#if defined(__x86_64__)

// Four words at a time, each nibble reversed by a table shuffle.
__attribute__((target("avx2"))) void ShuffledWords(const unsigned char* in, std::size_t words,
                                                   uint64_t flip, uint64_t* out) {
  // Entry n is n with its four bits reversed, such as 1 to 8 and 3 to 12. The table stands twice
  // because the shuffle looks up each 128-bit half separately.
  const __m256i reversed = _mm256_setr_epi8(0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15, 0,
                                            8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15);
  const __m256i nibble = _mm256_set1_epi8(15);
  const __m256i flips = _mm256_set1_epi64x(static_cast<long long>(flip));
  std::size_t k = 0;
  for (; k + 4 <= words; k += 4) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * k));
    const __m256i low = _mm256_shuffle_epi8(reversed, _mm256_and_si256(bytes, nibble));
    // There is no shift by bytes, so the 16-bit shift brings in bits of the neighbouring byte,
    // which the mask removes.
    const __m256i high =
        _mm256_shuffle_epi8(reversed, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    // The nibbles trade places: 0x12 has 2 reversed to 4 and 1 reversed to 8, giving 0x48.
    const __m256i word = _mm256_or_si256(_mm256_slli_epi16(low, 4), high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_xor_si256(word, flips));
  }
  // Takes the last 0 to 3 words: of 10, the loop does 8 and 2 remain, from byte 64 on.
  PlainWords(in + 8 * k, words - k, flip, out + k);
}

// Four words at a time, each byte reversed by one affine transform (the
// matrix that maps bit i to bit 7 - i).
__attribute__((target("avx2,gfni"))) void AffineWords(const unsigned char* in, std::size_t words,
                                                      uint64_t flip, uint64_t* out) {
  const __m256i reverse = _mm256_set1_epi64x(0x8040201008040201LL);
  const __m256i flips = _mm256_set1_epi64x(static_cast<long long>(flip));
  std::size_t k = 0;
  for (; k + 4 <= words; k += 4) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * k));
    const __m256i word = _mm256_gf2p8affine_epi64_epi8(bytes, reverse, 0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_xor_si256(word, flips));
  }
  PlainWords(in + 8 * k, words - k, flip, out + k);
}

#endif

std::vector<WordsRoad> FindRoads() {
  std::vector<WordsRoad> roads = {WordsRoad::plain};
#if defined(__x86_64__)
  __builtin_cpu_init();
  // The affine road uses 256-bit registers as well, so gfni counts only together with avx2.
  if (__builtin_cpu_supports("avx2")) {
    roads.push_back(WordsRoad::shuffles);
    if (__builtin_cpu_supports("gfni")) roads.push_back(WordsRoad::affine);
  }
#endif
  return roads;
}

}  // namespace

const std::vector<WordsRoad>& WordsRoads() {
  static const std::vector<WordsRoad> roads = FindRoads();
  return roads;
}

void OneBitWords(const unsigned char* in, std::size_t words, uint64_t flip, uint64_t* out) {
  // The list is never empty, since plain is in it on every processor.
  static const WordsRoad fastest = WordsRoads().back();
  OneBitWords(in, words, flip, out, fastest);
}

void OneBitWords(const unsigned char* in, std::size_t words, uint64_t flip, uint64_t* out,
                 WordsRoad road) {
  // A vector road on a processor without its instructions would stop the program, so the road must
  // come from WordsRoads. Off x86-64 every value takes the plain one.
  switch (road) {
#if defined(__x86_64__)
    case WordsRoad::shuffles: ShuffledWords(in, words, flip, out); return;
    case WordsRoad::affine: AffineWords(in, words, flip, out); return;
#endif
    default: PlainWords(in, words, flip, out); return;
  }
}

}  // namespace pixtrace
