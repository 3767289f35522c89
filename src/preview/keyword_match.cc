#include "preview/keyword_match.h"

#include <cstddef>

namespace pixtrace {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsIgnoringCase(std::string_view text, std::string_view start) {
  return start.size() <= text.size() && EqualsIgnoringCase(text.substr(0, start.size()), start);
}

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

int MatchKeyword(std::string_view word, std::span<const std::string_view> names) {
  if (word.empty()) return kNoKeyword;
  int found = kNoKeyword;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (EqualsIgnoringCase(names[i], word)) return static_cast<int>(i);
    if (StartsIgnoringCase(names[i], word))
      found = found == kNoKeyword ? static_cast<int>(i) : kAmbiguousKeyword;
  }
  return found;
}

}  // namespace pixtrace
