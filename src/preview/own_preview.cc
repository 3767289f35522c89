#include "preview/own_preview.h"

#include <cstdint>

namespace pixtrace {
namespace {

// How the program's SVG begins, up to its svg element.
constexpr std::string_view kSvgStart = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The SVG's first element inside svg is its title, with the mark; or, as
// the program's earlier versions wrote it, "Preview of ..." after the svg
// element in exactly the program's form.
bool IsOwnSvg(std::string_view head) {
  constexpr std::string_view kEarlierSvg =
      "xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
  constexpr std::string_view kEarlierTitleStart = "Preview of ";
  if (!head.starts_with(kSvgStart)) return false;
  const std::size_t title = head.find('<', kSvgStart.size());
  if (title == std::string_view::npos) return false;
  const std::string_view rest = head.substr(title);
  if (rest.starts_with("<title>" + std::string(kPreviewTitleStart))) return true;
  return head.substr(kSvgStart.size()).starts_with(kEarlierSvg) &&
         rest.starts_with("<title>" + std::string(kEarlierTitleStart));
}

uint32_t BigEndian(std::string_view bytes) {
  uint32_t value = 0;
  for (char byte : bytes.substr(0, 4)) value = (value << 8) | static_cast<unsigned char>(byte);
  return value;
}

// A text chunk Software "pixtrace" among the chunks before the pixels.
bool IsOwnPng(std::string_view head) {
  if (!head.starts_with(kPngSignature)) return false;
  std::size_t at = kPngSignature.size();
  constexpr std::string_view kSoftware = std::string_view("Software\0", 9);
  while (at + 8 <= head.size()) {
    const uint32_t length = BigEndian(head.substr(at, 4));
    const std::string_view type = head.substr(at + 4, 4);
    if (type == "IDAT" || type == "IEND") return false;
    if (length > head.size() - at - 8) return false;
    const std::string_view data = head.substr(at + 8, length);
    if (type == "tEXt" && data.starts_with(kSoftware) &&
        data.substr(kSoftware.size()) == kPreviewSoftware)
      return true;
    at += 8 + std::size_t{length} + 4;  // the chunk and its CRC
  }
  return false;
}

}  // namespace

std::string PreviewTitle(std::string_view scriptPath) {
  return std::string(kPreviewTitleStart) + std::string(scriptPath);
}

bool IsOwnPreview(std::string_view head) { return IsOwnSvg(head) || IsOwnPng(head); }

}  // namespace pixtrace
