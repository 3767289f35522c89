#pragma once

#include <optional>
#include <span>
#include <string>

#include "os/platform.h"
#include "picture/picture_reader.h"

namespace pixtrace {

// The formats the command reads, recognised by their first bytes.
enum class PictureFormat { bmp, png, jpeg, netpbm, svg };

// The format of a picture by its first bytes (up to a few kilobytes); any
// other content is a PictureFault that names what it is, where known.
PictureFormat FormatOfPicture(std::span<const unsigned char> first);

// Passes over the picture at `path` of `format`, each from its first row.
PictureOpener PictureOpenerOf(Platform& platform, const std::string& path, PictureFormat format,
                              const RenderSize& size);

}  // namespace pixtrace
