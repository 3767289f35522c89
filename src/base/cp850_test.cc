/*
 * Checks the code page table in both directions and the UTF-8 conversions built on it. The lower
 * and upper halves are covered byte by byte, while chosen characters and malformed texts cover the
 * encoding itself.
 */
#include "base/cp850.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace pixtrace {
namespace {

TEST(Cp850, AsciiStaysAscii) {
  for (int byte = 0; byte < 0x80; ++byte) {
    EXPECT_EQ(Cp850CodePoint(static_cast<unsigned char>(byte)), static_cast<char32_t>(byte));
    std::string utf8;
    AppendCp850AsUtf8(utf8, static_cast<unsigned char>(byte));
    EXPECT_EQ(utf8, std::string(1, static_cast<char>(byte)));
  }
}

// The set exposes two bytes sharing a character: its size would fall below 128. Such a pair would
// also break the way back, since the search returns the lower byte for both.
TEST(Cp850, UpperHalfIsOneToOneAndNoneIsAscii) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    char32_t c = Cp850CodePoint(static_cast<unsigned char>(byte));
    // 0xA0, the no-break space of byte 0xFF, is the lowest code point in the upper half, so no
    // upper byte can turn into ASCII or a control character.
    EXPECT_GE(c, 0xA0u) << byte;
    seen.insert(c);
    EXPECT_EQ(Cp850FromCodePoint(c), static_cast<unsigned char>(byte));
  }
  EXPECT_EQ(seen.size(), 128u);
}

// One byte and the UTF-8 sequence it must append.
struct Utf8Case {
  unsigned char byte;
  std::string utf8;
};

class Cp850Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Cp850Utf8, Transcodes) {
  std::string out;
  AppendCp850AsUtf8(out, GetParam().byte);
  EXPECT_EQ(out, GetParam().utf8);
}

// The samples include both encoded lengths: letters below 0x800 take two bytes, block and line
// characters take three.
INSTANTIATE_TEST_SUITE_P(Characters, Cp850Utf8,
                         ::testing::Values(Utf8Case{0x81, "\xC3\xBC"},      // ü
                                           Utf8Case{0x84, "\xC3\xA4"},      // ä
                                           Utf8Case{0x94, "\xC3\xB6"},      // ö
                                           Utf8Case{0xE1, "\xC3\x9F"},      // ß
                                           Utf8Case{0x9A, "\xC3\x9C"},      // Ü
                                           Utf8Case{0x80, "\xC3\x87"},      // Ç
                                           Utf8Case{0x9F, "\xC6\x92"},      // ƒ
                                           Utf8Case{0xB0, "\xE2\x96\x91"},  // ░
                                           Utf8Case{0xC9, "\xE2\x95\x94"},  // ╔
                                           Utf8Case{0xD5, "\xC4\xB1"},      // ı
                                           Utf8Case{0xDB, "\xE2\x96\x88"},  // █
                                           Utf8Case{0xF2, "\xE2\x80\x97"},  // ‗
                                           Utf8Case{0xFE, "\xE2\x96\xA0"},  // ■
                                           Utf8Case{0xFF, "\xC2\xA0"}));    // no-break space

TEST(Cp850, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(Cp850FromCodePoint(0x20AC), std::nullopt);  // €
  EXPECT_EQ(Cp850FromCodePoint(0x0100), std::nullopt);
  // This one lies beyond the 16-bit range, so it also shows that the code point is compared whole:
  // cut to 16 bits it would be 0xF600.
  EXPECT_EQ(Cp850FromCodePoint(0x1F600), std::nullopt);
}

// Here nullopt means that the whole text must be refused, not just the offending character.
struct FromUtf8Case {
  std::string utf8;
  std::optional<std::string> cp850;
};

class Cp850FromUtf8Text : public ::testing::TestWithParam<FromUtf8Case> {};

// File names read from a folder become what the user would type; a name
// that cannot be typed has no code page 850 form.
TEST_P(Cp850FromUtf8Text, ConvertsOrRefuses) {
  EXPECT_EQ(Cp850FromUtf8(GetParam().utf8), GetParam().cp850);
}

// The mixed name shrinks from eight bytes to five, which shows that the reader advances by each
// character's own length. The over-long case decodes to 0x41, a character the table does have, so
// only the check on length can refuse it.
INSTANTIATE_TEST_SUITE_P(
    Names, Cp850FromUtf8Text,
    ::testing::Values(FromUtf8Case{"logo.bmp", "logo.bmp"}, FromUtf8Case{"", ""},
                      FromUtf8Case{"f\xC3\xBCr \xE2\x96\x88", "f\x81r \xDB"},
                      FromUtf8Case{"\xE2\x82\xAC", std::nullopt},      // € is not in it
                      FromUtf8Case{"\xF0\x9F\x98\x80", std::nullopt},  // nor are emoji
                      FromUtf8Case{"\xC1\x81", std::nullopt},          // over-long "A"
                      FromUtf8Case{"a\xC3", std::nullopt},             // cut short
                      FromUtf8Case{"\xC3(", std::nullopt},             // no continuation
                      FromUtf8Case{"\x81", std::nullopt}));            // a lone continuation

}  // namespace
}  // namespace pixtrace
