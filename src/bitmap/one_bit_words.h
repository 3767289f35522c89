#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixtrace {

// How a row of 1-bit bytes becomes words: the same words every way, by
// the processor's wider instructions where it has them.
enum class WordsRoad { plain, shuffles, affine };

// The roads this processor has, plain first and the fastest last.
const std::vector<WordsRoad>& WordsRoads();

// The `words` words of the 8 * `words` stored bytes from `in`, each
// byte's bits reversed (slot 0, its high bit, of byte k becomes bit 8k, so
// column c is bit c), XOR `flip`; by the fastest road.
void OneBitWords(const unsigned char* in, std::size_t words, uint64_t flip, uint64_t* out);
// The same by `road`, one of WordsRoads().
void OneBitWords(const unsigned char* in, std::size_t words, uint64_t flip, uint64_t* out,
                 WordsRoad road);

}  // namespace pixtrace
