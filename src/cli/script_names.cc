/*
 * Names the script that belongs to a picture and finds, before a run over several pictures, the
 * first name that would overwrite a picture or be written twice. Files are compared by normalised
 * path and, where they exist, by device and inode, so links to one file are caught too. All
 * pictures are entered before the first script is checked, so a clash with a later picture is
 * found as well.
 */
#include "cli/script_names.h"

#include <filesystem>
#include <map>
#include <utility>

namespace pixtrace {

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// One spelling per file: "./a//b.scr" and "a/b.scr" are the same name.
std::string Normal(const std::string& path) {
  // Works on the text alone and resolves no links; the comparison by identity covers those.
  return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

std::string ScriptPathFor(const std::string& picture) {
  // Without a slash, rfind gives npos, the largest value, and adding 1 wraps it to 0.
  const std::size_t nameStart = picture.rfind('/') + 1;  // 0 without a folder
  const std::size_t dot = picture.rfind('.');
  // The dot must lie beyond the name's first character, which rules out a folder's dot
  // ("art.d/logo") and a hidden file's (".logo").
  const bool extension = dot != std::string::npos && dot > nameStart;
  return (extension ? picture.substr(0, dot) : picture) + ".scr";
}

std::optional<std::string> ScriptNameClash(Platform& platform,
                                           const std::vector<std::string>& pictures) {
  // Every file of the run, by name and, where it exists, by identity.
  std::map<std::string, std::string> pictureByName;
  std::map<std::pair<uint64_t, uint64_t>, std::string> pictureByIdentity;
  for (const std::string& picture : pictures) {
    // For repeated names emplace keeps the first picture, and messages quote that spelling.
    pictureByName.emplace(Normal(picture), picture);
    if (const std::optional<FileIdentity> id = platform.IdentityOfPath(picture))
      pictureByIdentity.emplace(std::pair{id->device, id->inode}, picture);
  }
  std::map<std::string, std::string> scriptByName;
  std::map<std::pair<uint64_t, uint64_t>, std::string> scriptByIdentity;
  for (const std::string& picture : pictures) {
    const std::string script = ScriptPathFor(picture);
    const std::optional<FileIdentity> id = platform.IdentityOfPath(script);
    const auto found = pictureByName.find(Normal(script));
    std::optional<std::string> alsoPicture;
    if (found != pictureByName.end()) alsoPicture = found->second;
    if (id) {
      const auto same = pictureByIdentity.find({id->device, id->inode});
      // A match by identity replaces one by name, so the message names the picture that is really
      // on the disk there.
      if (same != pictureByIdentity.end()) alsoPicture = same->second;
    }
    if (alsoPicture)
      return "the script named after " + Quoted(picture) + ", " + Quoted(script) +
             ", would replace the picture " + Quoted(*alsoPicture) + ": give -o FILE";
    // When the name is taken, emplace changes nothing and returns the entry of the earlier
    // picture, which is the other party to the clash.
    auto [byName, newName] = scriptByName.emplace(Normal(script), picture);
    std::optional<std::string> other;
    if (!newName) other = byName->second;
    // Differently named scripts can still be one existing file, through a link for example.
    if (id && !other) {
      auto [byId, newId] = scriptByIdentity.emplace(std::pair{id->device, id->inode}, picture);
      if (!newId) other = byId->second;
    }
    if (other)
      return Quoted(*other) + " and " + Quoted(picture) + " would both write the script " +
             Quoted(script);
  }
  return std::nullopt;
}

}  // namespace pixtrace
