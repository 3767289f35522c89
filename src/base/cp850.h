#pragma once

#include <optional>
#include <string>
#include <string_view>

// Code page 850, the program's character set, and Unicode.

namespace pixtrace {

// The Unicode code point of a code page 850 byte. Bytes below 0x80 are
// ASCII (control bytes included, they stay control bytes).
char32_t Cp850CodePoint(unsigned char byte);
// The code page 850 byte of a code point; nullopt when code page 850 has no
// such character.
std::optional<unsigned char> Cp850FromCodePoint(char32_t codePoint);
// Appends the UTF-8 form of a code point of the Basic Multilingual Plane.
void AppendUtf8(std::string& out, char32_t codePoint);
// Appends the UTF-8 form of a code page 850 byte.
void AppendCp850AsUtf8(std::string& out, unsigned char byte);
// The code page 850 bytes of a UTF-8 text; nullopt when it is no valid
// UTF-8 or holds a character code page 850 does not have.
std::optional<std::string> Cp850FromUtf8(std::string_view utf8);

}  // namespace pixtrace
