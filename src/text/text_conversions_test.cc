/*
 * Compares the text conversions, and UpperCase from base/ascii_case.h, with fixed expected
 * results. The hexadecimal cases crowd around the borders where a reading changes: 7FFF, 8000 and
 * 10000, then FFFFFFFF and 100000000. The table loops print the failing input, so a failure leads
 * back to its row.
 */
#include "text/text_conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/ascii_case.h"

namespace pixtrace {
namespace {

TEST(DecimalTextTest, ListFormWithoutTrailingBlank) {
  EXPECT_EQ(DecimalText(198), " 198");
  EXPECT_EQ(DecimalText(-5), "-5");
  EXPECT_EQ(DecimalText(0), " 0");
  // The smallest value is written as a subtraction because 2147483648 does not fit a 32-bit int,
  // and the minus would apply only after the literal.
  EXPECT_EQ(DecimalText(-2147483647 - 1), "-2147483648");
  // The layer's name takes the last three characters.
  std::string text = DecimalText(198);
  EXPECT_EQ(text.substr(text.size() - 3), "198");
}

TEST(HexTextTest, Table) {
  const struct {
    int32_t number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {15, "F"},
      {255, "FF"},
      {256, "100"},
      {240, "F0"},
      {16, "10"},
      {-1, "FFFFFFFF"},
      {-16, "FFFFFFF0"},
      {2147483647, "7FFFFFFF"},
      {-2147483647 - 1, "80000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexText(c.number), c.text) << c.number;
}

// Leading zeros do not count towards the 32 bits, and a blank ends the digits like any other
// foreign character.
TEST(HexValueTest, Table) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"ff", 255},
      {"FF", 255},
      {"1G", 1},
      {"+5", 5},
      {"-5", -5},
      {"FFFF", -1},
      {"8000", -32768},
      {"7FFF", 32767},
      {"10000", 65536},
      {"FF FF", 255},
      {"0", 0},
      {"-FFFF", -65535},
      {"-0", 0},
      {"FFFFFFFF", -1},
      {"-FFFFFFFF", 1},
      {"80000000", -2147483647 - 1},
      {"00000000000FF", 255},
      {"100000000", std::nullopt},
      {"FFFFFFFFFFFFFFFFFFFFFFFF", std::nullopt},
      {"", std::nullopt},
      {"G", std::nullopt},
      {" 5", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HexValue(c.text), c.value) << c.text;
}

TEST(UpperCaseTest, OnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("abc xyz 09"), "ABC XYZ 09");
  EXPECT_EQ(UpperCase("mm"), "MM");
  // The hexadecimal escape ends before the r; a letter from a to f there would be read as part of
  // it.
  EXPECT_EQ(UpperCase("f\x81r"), "F\x81R");  // the umlaut stays
  EXPECT_EQ(UpperCase("\x84\x94\xE1"), "\x84\x94\xE1");
  EXPECT_EQ(UpperCase(""), "");
  EXPECT_EQ(UpperCase("Inch"), "INCH");
}

}  // namespace
}  // namespace pixtrace
