/*
 * Feeds answer lines to the number and text parsers and compares the status and value that come
 * back. Fixed tables pin the grammar and the range limits, and both number parsers go through one
 * helper that also looks at the value of a refused answer and at the sign of zero.
 * Single-precision results are checked again on pseudo-random decimal texts, with the C library as
 * the reference.
 */
#include "text/answer_parse.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace pixtrace {
namespace {

constexpr AnswerStatus ok = AnswerStatus::ok;
constexpr AnswerStatus invalid = AnswerStatus::invalid;
constexpr AnswerStatus overflow = AnswerStatus::overflow;

// A double holds int16 and single values exactly, so results are compared without a tolerance.
struct NumberCase {
  const char* line;
  AnswerStatus status;
  double value;
};

void Check(NumberAnswer (*parse)(std::string_view), const NumberCase& c) {
  NumberAnswer answer = parse(c.line);
  EXPECT_EQ(answer.status, c.status) << "\"" << c.line << "\"";
  if (answer.status == ok) {
    EXPECT_EQ(answer.value, c.value) << "\"" << c.line << "\"";
    // -0.0 compares equal to 0, so the check above would let it pass; rows such as "-0.4" and
    // "-1e-50" need the sign looked at.
    EXPECT_FALSE(std::signbit(answer.value) && answer.value == 0)
        << "\"" << c.line << "\" gives a negative zero";
  } else {
    EXPECT_EQ(answer.value, 0) << "\"" << c.line << "\"";
  }
}

TEST(ParseInt16AnswerTest, Table) {
  // Halves go to the even neighbour: 32767.5 would become 32768 and overflows, while -32768.5
  // becomes -32768 and fits. 2.5000001 must give 3, although in single precision it would collapse
  // to 2.5 and give 2. Hexadecimal digits are a 16-bit pattern, so &HFFFF is -1.
  const NumberCase cases[] = {
      {"", ok, 0},
      {"   ", ok, 0},
      {"16", ok, 16},
      {" 16 ", ok, 16},
      {"-5", ok, -5},
      {"+7", ok, 7},
      {"1 2", ok, 12},
      {"1\t2", ok, 12},
      {"1\n2", ok, 12},
      {"- 1 2 . 5", ok, -12},
      {"2.5", ok, 2},
      {"3.5", ok, 4},
      {"-2.5", ok, -2},
      {"-3.5", ok, -4},
      {"2.5000001", ok, 3},
      {"2.4999999999999999999999", ok, 2},
      {"0.5", ok, 0},
      {"-0.5", ok, 0},
      {"-0.4", ok, 0},
      {"1.5", ok, 2},
      {"32767", ok, 32767},
      {"32767.4", ok, 32767},
      {"32767.5", overflow, 0},
      {"32768", overflow, 0},
      {"-32768", ok, -32768},
      {"-32768.5", ok, -32768},
      {"-32768.6", overflow, 0},
      {"-32769", overflow, 0},
      {"40000", overflow, 0},
      {"1000000000000", overflow, 0},
      {"1D2", ok, 100},
      {"1d2", ok, 100},
      {"1E2", ok, 100},
      {"1e+2", ok, 100},
      {"15e-1", ok, 2},
      {"25e-1", ok, 2},
      {"1e5", overflow, 0},
      {"1e99999999999999999999", overflow, 0},
      {"1e-99999999999999999999", ok, 0},
      {"0e99999999999999999999", ok, 0},
      {"0.0001e4", ok, 1},
      {"00016", ok, 16},
      {".5e1", ok, 5},
      {"5.", ok, 5},
      {"&HFF", ok, 255},
      {"&hff", ok, 255},
      {"  &HFF  ", ok, 255},
      {"&HFFFF", ok, -1},
      {"&H8000", ok, -32768},
      {"&H10000", overflow, 0},
      {"&H100000000", overflow, 0},
      {"&O17", ok, 15},
      {"&o17", ok, 15},
      {"&17", ok, 15},
      {"1,5", invalid, 0},
      {"12abc", invalid, 0},
      {"abc", invalid, 0},
      {".", invalid, 0},
      {"+", invalid, 0},
      {"-", invalid, 0},
      {"1e", invalid, 0},
      {"1e+", invalid, 0},
      {"e5", invalid, 0},
      {"1.2.3", invalid, 0},
      {"16,", invalid, 0},
      {",16", invalid, 0},
      {"1x", invalid, 0},
      {"&", invalid, 0},
      {"&H", invalid, 0},
      {"&H FF", invalid, 0},
      {"& 17", invalid, 0},
      {"&8", invalid, 0},
      {"&O8", invalid, 0},
      {"&HFG", invalid, 0},
      {"&HF F", invalid, 0},
      {"&HFF\t", invalid, 0},
      {"-&H5", invalid, 0},
      {"&H-5", invalid, 0},
      {"1\r", invalid, 0},
      {"\"5\"", invalid, 0},
  };
  for (const NumberCase& c : cases) Check(ParseInt16Answer, c);
}

TEST(ParseSingleAnswerTest, Table) {
  const double third = static_cast<double>(1.0f / 3.0f);
  // Expected fractions pass through float first, as 0.1f widened to double differs from 0.1.
  // 3.40282356e38 still rounds down to the largest single, but 3.4028236e38 lies past the halfway
  // point and overflows. &HFFFF stays a 16-bit -1, whereas &H10000 is read as 32 bits.
  const NumberCase cases[] = {
      {"", ok, 0},
      {"600", ok, 600},
      {"1.5", ok, 1.5},
      {"-2", ok, -2},
      {"1e3", ok, 1000},
      {"1D3", ok, 1000},
      {"1 2", ok, 12},
      {"0.1", ok, static_cast<double>(0.1f)},
      {"25.4", ok, static_cast<double>(25.4f)},
      {".3333333333333333333333333", ok, third},
      {"-0", ok, 0},
      {"-0.0e5", ok, 0},
      {"3.4028234e38", ok, static_cast<double>(std::numeric_limits<float>::max())},
      {"3.40282356e38", ok, static_cast<double>(std::numeric_limits<float>::max())},
      {"3.4028236e38", overflow, 0},
      {"1e39", overflow, 0},
      {"-1e39", overflow, 0},
      {"1e99999999999999999999", overflow, 0},
      {"1e-40", ok, static_cast<double>(1e-40f)},
      {"1.5e-45", ok, static_cast<double>(std::numeric_limits<float>::denorm_min())},
      {"1e-50", ok, 0},
      {"-1e-50", ok, 0},
      {"1e-99999999999999999999", ok, 0},
      {"&HFF", ok, 255},
      {"&HFFFF", ok, -1},
      {"&H10000", ok, 65536},
      {"&HFFFFFFFF", ok, -1},
      {"&H100000000", overflow, 0},
      {"1,5", invalid, 0},
      {"12abc", invalid, 0},
      {".", invalid, 0},
      {"+", invalid, 0},
      {"1e", invalid, 0},
      {"1e+", invalid, 0},
      {"1E-", invalid, 0},
      {"inf", invalid, 0},
      {"nan", invalid, 0},
      {"0x10", invalid, 0},
  };
  for (const NumberCase& c : cases) Check(ParseSingleAnswer, c);
}

// Decimal answers against the C library's correctly rounded conversion.
TEST(ParseSingleAnswerTest, CorrectlyRounded) {
  // strtof expects the decimal point of the current locale, and the texts below use '.'.
  std::setlocale(LC_NUMERIC, "C");
  std::mt19937 random(99);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(1, 30);
  // With up to 30 digits, these exponents reach past both ends of the single range.
  std::uniform_int_distribution<int> exponent(-50, 40);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    int count = length(random);
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + digit(random));
    // The remainder is 0..count, so for three digits the point can land anywhere from ".123" to
    // "123.".
    text.insert(text.begin() + length(random) % (count + 1), '.');
    text += "e" + std::to_string(exponent(random));
    float expected = std::strtof(text.c_str(), nullptr);
    NumberAnswer answer = ParseSingleAnswer(text);
    // strtof returns infinity for a text that rounds past the largest single.
    if (std::isinf(expected)) {
      EXPECT_EQ(answer.status, overflow) << text;
    } else {
      ASSERT_EQ(answer.status, ok) << text;
      EXPECT_EQ(answer.value, static_cast<double>(expected)) << text;
    }
  }
}

struct TextCase {
  const char* line;
  std::optional<std::string> text;
};

TEST(ParseTextAnswerTest, Table) {
  // Quotes protect commas and blanks, and a missing closing quote is accepted, with trailing
  // blanks kept. After a closing quote only blanks may follow. A quote inside an unquoted answer
  // is an ordinary character. An empty answer is an empty string, which differs from nullopt.
  const TextCase cases[] = {
      {"", ""},
      {"   ", ""},
      {" MM  ", "MM"},
      {"logo.bmp", "logo.bmp"},
      {"  my logo.bmp  ", "my logo.bmp"},
      {"\tx\t", "\tx\t"},  // only blanks are skipped
      {"a,b", std::nullopt},
      {"ab,", std::nullopt},
      {",", std::nullopt},
      {"\"a,b\"", "a,b"},
      {"  \" a b \"  ", " a b "},
      {"\"\"", ""},
      {"\"abc", "abc"},
      {"\"abc  ", "abc  "},
      {"\"ab\"c", std::nullopt},
      {"\"ab\",", std::nullopt},
      {"\"ab\" \"cd\"", std::nullopt},
      {"ab\"cd", "ab\"cd"},
      {"f\x81r", "f\x81r"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(ParseTextAnswer(c.line), c.text) << "\"" << c.line << "\"";
  }
}

}  // namespace
}  // namespace pixtrace
