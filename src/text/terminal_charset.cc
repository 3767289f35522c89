#include "text/terminal_charset.h"

#include <iconv.h>

#include <cerrno>

#include "base/control_codes.h"
#include "base/cp850.h"
#include "os/platform.h"

namespace pixtrace {

namespace {

// The PC screen's glyphs of the control bytes 0..31 and of 127. A terminal
// would act on the bytes themselves (an ESC from an answer file could
// rewrite the screen or the terminal's settings), so it is shown these.
constexpr char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kDeleteGlyph = 0x2302;

bool IsControl(int byte) { return byte < 32 || byte == kDelete; }

// One code page 850 byte in the converter's character set; empty when that
// set has no such character.
std::string Convert(iconv_t converter, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[16];
  char* inPointer = in;
  char* outPointer = out;
  std::size_t inLeft = 1;
  std::size_t outLeft = sizeof out;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<std::size_t>(-1))
    return "";
  // A stateful character set may need its shift state closed.
  iconv(converter, nullptr, nullptr, &outPointer, &outLeft);
  return std::string(out, static_cast<std::size_t>(outPointer - out));
}

}  // namespace

const char* Transliteration(unsigned char byte) {
  switch (byte) {
    case 0x84: return "ae";
    case 0x94: return "oe";
    case 0x81: return "ue";
    case 0xE1: return "ss";
    case 0x8E: return "Ae";
    case 0x99: return "Oe";
    case 0x9A: return "Ue";
    default: return "?";
  }
}

TerminalCharset::TerminalCharset(const std::string& localeCharset) {
  bool utf8 = IsUtf8Charset(localeCharset);
  iconv_t converter =
      utf8 ? reinterpret_cast<iconv_t>(-1) : iconv_open(localeCharset.c_str(), "CP850");
  for (int byte = 0; byte < 256; ++byte) {
    std::string& form = forms_[static_cast<std::size_t>(byte)];
    auto cp850 = static_cast<unsigned char>(byte);
    if (utf8) {
      AppendUtf8(form, IsControl(byte) ? (byte == kDelete ? kDeleteGlyph : kControlGlyphs[byte])
                                       : Cp850CodePoint(cp850));
    } else if (IsControl(byte)) {
      form = "?";
    } else if (byte < 0x80) {
      form = std::string(1, static_cast<char>(byte));
    } else if (converter != reinterpret_cast<iconv_t>(-1)) {
      form = Convert(converter, cp850);
    }
    bool transliterated = form.empty();
    if (transliterated) form = Transliteration(cp850);
    // One converted character takes one cell; a transliteration one per letter.
    cells_[static_cast<std::size_t>(byte)] = transliterated ? static_cast<int>(form.size()) : 1;
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
}

}  // namespace pixtrace
