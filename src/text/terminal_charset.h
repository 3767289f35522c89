#pragma once

#include <array>
#include <string>

namespace pixtrace {

// How the program's code page 850 characters reach a terminal: as UTF-8
// under a UTF-8 locale, otherwise converted to the locale's character set
// (iconv), a character that set lacks as its ASCII transliteration ("ae"
// for "ä", "?" for most symbols). Control bytes are shown as the PC screen's
// glyphs (or "?"), never as themselves.
class TerminalCharset {
 public:
  explicit TerminalCharset(const std::string& localeCharset);

  // Appends the terminal's form of one code page 850 character.
  void Append(std::string& out, unsigned char byte) const { out += forms_[byte]; }
  // The terminal cells that form takes.
  int Cells(unsigned char byte) const { return cells_[byte]; }

 private:
  std::array<std::string, 256> forms_;
  std::array<int, 256> cells_{};
};

// The ASCII stand-in of a code page 850 character that a character set
// lacks: the German umlauts and sharp s spelt out, anything else "?".
const char* Transliteration(unsigned char byte);

}  // namespace pixtrace
