/*
 * Splits the typed path at its last slash, lists the folder before it and keeps the entries whose
 * typed form begins with the name after it. The sorted candidates then give the characters they
 * share beyond that name. A folder that gives no entries and a name that nothing fits both end in
 * an empty result.
 */
#include "keys/path_completion.h"

#include <algorithm>
#include <optional>

#include "base/cp850.h"
#include "io/files.h"

namespace pixtrace {

namespace {

// A file name as it would be typed: under a UTF-8 locale its code page 850
// form, nullopt when it cannot be typed.
std::optional<std::string> TypedName(Platform& platform, const std::string& name) {
  if (!platform.InputIsTerminal() || !platform.LocaleIsUtf8()) return name;
  return Cp850FromUtf8(name);
}

// Needs at least one name, since the first sets the length that the others can only shorten.
std::size_t CommonLength(const std::vector<std::string>& names) {
  std::size_t length = names.front().size();
  for (const std::string& name : names) {
    std::size_t same = 0;
    while (same < length && same < name.size() && name[same] == names.front()[same]) ++same;
    length = same;
  }
  return length;
}

}  // namespace

PathCompletion CompletePath(Platform& platform, const std::string& typed) {
  std::size_t slash = typed.rfind('/');
  std::string folder = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
  std::string start = slash == std::string::npos ? typed : typed.substr(slash + 1);
  PathCompletion completion;
  auto entries = platform.ListFolder(folder.empty() ? "." : SystemPath(platform, folder));
  if (!entries) return completion;
  for (const FolderEntry& entry : *entries) {
    auto name = TypedName(platform, entry.name);
    if (!name || name->compare(0, start.size(), start) != 0) continue;
    if ((*name)[0] == '.' && (start.empty() || start[0] != '.')) continue;
    completion.candidates.push_back(*name + (entry.isFolder ? "/" : ""));
  }
  if (completion.candidates.empty()) return completion;
  std::sort(completion.candidates.begin(), completion.candidates.end());
  // Each candidate begins with `start`, so the subtraction cannot wrap: "ma" with "map/" and
  // "mapper" has a common length of 3 and adds "p".
  completion.added = completion.candidates.front().substr(
      start.size(), CommonLength(completion.candidates) - start.size());
  return completion;
}

}  // namespace pixtrace
