/*
 * Declares the factory that opens an SVG at `path` and gives the caller sole ownership of its
 * reader.
 */
#pragma once

#include <memory>
#include <string>

#include "os/platform.h"
#include "picture/picture_reader.h"

namespace pixtrace {

std::unique_ptr<PictureReader> OpenSvgPicture(Platform& platform, const std::string& path,
                                              const RenderSize& size);

}  // namespace pixtrace
