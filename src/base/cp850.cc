/*
 * Translates between code page 850 bytes and Unicode through one table of 256 code points, built
 * at compile time. Towards Unicode a byte is a direct index; the way back searches the same table,
 * so the two directions cannot disagree. The UTF-8 functions add the encoding on top of these
 * lookups.
 */
#include "base/cp850.h"

#include <array>

namespace pixtrace {

namespace {

// The upper half of code page 850, 0x80..0xFF.
constexpr char32_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// All 256 bytes: ASCII below 0x80, the table above from there on.
constexpr std::array<char32_t, 256> kTable = [] {
  std::array<char32_t, 256> table{};
  for (int i = 0; i < 128; ++i) table[i] = static_cast<char32_t>(i);
  for (int i = 0; i < 128; ++i) table[128 + i] = kUpperHalf[i];
  return table;
}();

}  // namespace

char32_t Cp850CodePoint(unsigned char byte) { return kTable[byte]; }

// A linear search that returns the lowest matching byte; ASCII is found within the first 128
// steps.
std::optional<unsigned char> Cp850FromCodePoint(char32_t codePoint) {
  for (int i = 0; i < 256; ++i)
    if (kTable[i] == codePoint) return static_cast<unsigned char>(i);
  return std::nullopt;
}

void AppendCp850AsUtf8(std::string& out, unsigned char byte) { AppendUtf8(out, kTable[byte]); }

// Two bytes hold 11 bits and three hold 16, hence the limits. 0x2588 takes three: 0xE2, 0x96,
// 0x88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Takes one character per turn and gives up at the first bad one, so a caller never gets a partly
// converted text. An empty text gives an empty string, not nullopt.
std::optional<std::string> Cp850FromUtf8(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    // Length 0 marks a byte that cannot start a character here: a lone continuation byte or the
    // lead of a four-byte form, whose characters lie outside the table anyway.
    int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) return std::nullopt;
    // Keeps the lead byte's payload bits. For 0xC3 0xBC that is 3, and the loop makes it 3 * 64 +
    // 60 = 252, or 0xFC, which is byte 0x81.
    char32_t codePoint = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (int k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    auto byte = Cp850FromCodePoint(codePoint);
    // An over-long form is no character.
    if (!byte || (length > 1 && *byte < 0x80)) return std::nullopt;
    out += static_cast<char>(*byte);
    i += static_cast<std::size_t>(length);
  }
  return out;
}

}  // namespace pixtrace
