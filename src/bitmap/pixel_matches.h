#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixtrace {

// The pixels of 8-bit rows that equal a value, as bits: bit k of the result
// is set where bytes[k] == value, for the 64 bytes from `bytes`.
uint64_t MatchesOfEightBitPixels(const unsigned char* bytes, unsigned char value);

// The same for 4-bit rows, 64 pixels in the 32 bytes from `bytes`, the high
// nibble first: bit 2k is the high nibble of bytes[k], bit 2k + 1 its low
// nibble. `value` is 0..15.
uint64_t MatchesOfFourBitPixels(const unsigned char* bytes, unsigned char value);

// The same for `words` whole words of an 8-bit row, word k from the 64
// bytes from bytes + 64 k into out[k] (one loop for a row's words), by the
// widest comparisons the processor has.
void MatchesOfEightBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                            uint64_t* out);
// The widths in bytes of the comparisons this processor has for them, the
// narrowest (16: SSE2, or the plain loop) first: 32 with AVX2, 64 with
// AVX-512BW. The same words by each, `width` one of them.
const std::vector<int>& EightBitMatchWidths();
void MatchesOfEightBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                            uint64_t* out, int width);
// And of a 4-bit row, word k from the 32 bytes from bytes + 32 k.
void MatchesOfFourBitWords(const unsigned char* bytes, std::size_t words, unsigned char value,
                           uint64_t* out);

// The plain loops the two above are held equal to (where they use vector
// instructions) and that serve where there are none.
uint64_t MatchesOfEightBitPixelsPlain(const unsigned char* bytes, unsigned char value);
uint64_t MatchesOfFourBitPixelsPlain(const unsigned char* bytes, unsigned char value);

}  // namespace pixtrace
