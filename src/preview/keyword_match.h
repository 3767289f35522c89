#pragma once

#include <span>
#include <string_view>

namespace pixtrace {

inline constexpr int kNoKeyword = -1;
inline constexpr int kAmbiguousKeyword = -2;

// The index of the keyword in `names` that `word` stands for, as the layout
// editor reads its keywords: in any case, and abbreviated to any beginning
// that only one of them has (a word spelt out in full always counts, even
// when it begins a longer keyword). kNoKeyword when none begins with it,
// kAmbiguousKeyword when several do.
int MatchKeyword(std::string_view word, std::span<const std::string_view> names);

}  // namespace pixtrace
