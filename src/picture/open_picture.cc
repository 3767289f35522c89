/*
 * Decides by content, not by file name, which reader a picture gets. FormatOfPicture tests the
 * signatures of the readable formats, then a table of known but unread ones, then the looser signs
 * of SVG text, and raises a fault for the rest. PictureOpenerOf turns the format found into a
 * function that opens a fresh reader per call.
 */
#include "picture/open_picture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "picture/bmp_reader.h"
#include "picture/jpeg_reader.h"
#include "picture/netpbm_reader.h"
#include "picture/picture_fault.h"
#include "picture/png_reader.h"
#include "picture/svg_reader.h"

namespace pixtrace {

namespace {

using namespace std::string_view_literals;

bool StartsWith(std::string_view bytes, std::string_view start) { return bytes.starts_with(start); }

// Formats that are pictures but not read here, by their first bytes.
struct Unread {
  std::string_view start;
  // The offset of `start` in the file; WebP's mark stands behind the 8 bytes of its RIFF header.
  std::size_t at;
  const char* reason;
};
// The sv suffix keeps the zero bytes inside a signature: "II*\0"sv is four bytes long, where a
// plain C string would end after three.
constexpr std::array<Unread, 10> kUnread = {{
    {"WEBP"sv, 8, "WebP pictures are not read; save it as PNG"},
    {"GIF87a"sv, 0, "GIF pictures are not read; save it as PNG"},
    {"GIF89a"sv, 0, "GIF pictures are not read; save it as PNG"},
    {"II*\0"sv, 0, "TIFF pictures are not read; save it as PNG"},
    {"MM\0*"sv, 0, "TIFF pictures are not read; save it as PNG"},
    {"%PDF"sv, 0, "PDF files are not read; export the artwork as SVG or PNG"},
    {"%!PS"sv, 0, "PostScript files are not read; export the artwork as SVG or PNG"},
    {"8BPS"sv, 0, "Photoshop files are not read; save it as PNG"},
    {"P7"sv, 0, "PAM pictures are not read; save it as PNG or PPM"},
    {"\0\0\1\0"sv, 0, "icon files are not read; save it as PNG"},
}};

// True when the first byte that is not blank is '<' and "<svg" stands somewhere in the bytes
// given. A root element beyond those bytes is not found.
bool LooksLikeSvg(std::string_view bytes) {
  // A byte order mark, blanks, an XML declaration, comments or a doctype may
  // come first; the root element must be svg.
  if (StartsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::size_t first = bytes.find_first_not_of(" \t\r\n");
  // The npos test comes first because empty or all-blank input has no byte to index.
  if (first == std::string_view::npos || bytes[first] != '<') return false;
  return bytes.find("<svg") != std::string_view::npos;
}

}  // namespace

PictureFormat FormatOfPicture(std::span<const unsigned char> first) {
  const std::string_view bytes(reinterpret_cast<const char*>(first.data()), first.size());
  if (StartsWith(bytes, "BM")) return PictureFormat::bmp;
  if (StartsWith(bytes, "\x89PNG")) return PictureFormat::png;
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return PictureFormat::jpeg;
  // The third byte must end the magic, so a text that starts with "P5x" is not taken for a
  // picture. P7 is outside the range and falls to the table below.
  if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
      std::strchr(" \t\r\n#", bytes[2]) != nullptr)
    return PictureFormat::netpbm;
  for (const Unread& unread : kUnread) {
    // The size is tested first, as substr throws when its offset lies past the end; WEBP needs 8 +
    // 4 = 12 bytes.
    if (bytes.size() >= unread.at + unread.start.size() &&
        bytes.substr(unread.at, unread.start.size()) == unread.start)
      RaisePictureFault(unread.reason);
  }
  if (LooksLikeSvg(bytes)) return PictureFormat::svg;
  // The full JPEG signature was tested above, so here the third byte is absent or not 0xFF.
  if (StartsWith(bytes, "\xFF\xD8"))
    RaisePictureFault("a damaged JPEG (its first marker is missing)");
  RaisePictureFault(
      "not a picture that is read here (BMP, PNG, JPEG, PBM/PGM/PPM or SVG, by their content)");
}

// The returned function keeps a reference to `platform`, which must outlive it, but its own copies
// of the path and size. Only SVG uses the size.
PictureOpener PictureOpenerOf(Platform& platform, const std::string& path, PictureFormat format,
                              const RenderSize& size) {
  switch (format) {
    case PictureFormat::bmp: return [&platform, path] { return OpenBmpPicture(platform, path); };
    case PictureFormat::png: return [&platform, path] { return OpenPngPicture(platform, path); };
    case PictureFormat::jpeg: return [&platform, path] { return OpenJpegPicture(platform, path); };
    case PictureFormat::netpbm:
      return [&platform, path] { return OpenNetpbmPicture(platform, path); };
    case PictureFormat::svg:
      return [&platform, path, size] { return OpenSvgPicture(platform, path, size); };
  }
  return {};
}

}  // namespace pixtrace
