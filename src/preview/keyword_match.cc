/*
 * Resolves a word against a list of names in one pass, keeping only the outcome so far.
 */
#include "preview/keyword_match.h"

#include <cstddef>

#include "base/ascii_case.h"

namespace pixtrace {
namespace {

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
  return start.size() <= text.size() && EqualsIgnoringCase(text.substr(0, start.size()), start);
}

}  // namespace

int MatchKeyword(std::string_view word, std::span<const std::string_view> names) {
  // An empty word would otherwise count as a beginning of every name.
  if (word.empty()) return kNoKeyword;
  int found = kNoKeyword;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A full match wins even after earlier names made `found` ambiguous.
    if (EqualsIgnoringCase(names[i], word)) return static_cast<int>(i);
    if (StartsIgnoringCase(names[i], word))
      found = found == kNoKeyword ? static_cast<int>(i) : kAmbiguousKeyword;
  }
  return found;
}

}  // namespace pixtrace
