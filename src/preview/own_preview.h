#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pixtrace {

// The program's own marks on a preview it wrote: the SVG's title begins
// with kPreviewTitleStart (the PNG's Title text chunk too), and the PNG
// carries the text chunk Software "pixtrace" before its pixels.
inline constexpr std::string_view kPreviewTitleStart = "pixtrace preview of ";
inline constexpr std::string_view kPreviewSoftware = "pixtrace";

// "pixtrace preview of BMP.SCR".
std::string PreviewTitle(std::string_view scriptPath);

// How many of a file's first bytes IsOwnPreview needs: the marks lie
// within them.
inline constexpr std::size_t kOwnPreviewHead = 1 << 16;

// Whether `head`, the first bytes of a file, is the beginning of an SVG or
// PNG preview this program wrote.
bool IsOwnPreview(std::string_view head);

}  // namespace pixtrace
