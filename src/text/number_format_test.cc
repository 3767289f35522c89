/*
 * Pins number and text formatting to literal strings, then holds the fast coordinate writer to the
 * general one. Tables of input and expected text drive the ListForm, FormatNumber and FormatText
 * tests. For coordinates, Fast turns the raw output of AppendCoordField into a string, and
 * CompareAll counts the values where it differs from FormatNumber with kCoordField. Agreement
 * alone would not show that either result is right, so the literal tables carry that part. The
 * large comparison sets use random engines with fixed seeds, so a run can be repeated with the
 * same library.
 */
#include "text/number_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

struct IntCase {
  int32_t number;
  const char* written;
};

TEST(ListFormTest, Integers) {
  // The last row is the edge case: its magnitude does not fit in int32_t, so ListForm must widen
  // before it negates. It is spelled as a subtraction because the literal 2147483648 is itself too
  // large for a 32-bit int.
  const IntCase cases[] = {
      {198, " 198 "},
      {-5, "-5 "},
      {0, " 0 "},
      {16, " 16 "},
      {2147483647, " 2147483647 "},
      {-2147483647 - 1, "-2147483648 "},
  };
  for (const IntCase& c : cases) {
    EXPECT_EQ(ListForm(c.number), c.written) << c.number;
  }
}

// The field type picks the overload: a float here selects the seven-digit ListForm, while the
// int32_t in IntCase selects the integer one.
struct SingleCase {
  float number;
  const char* written;
};

TEST(ListFormTest, Singles) {
  // The choice of form depends on the place of the last digit kept after trailing zeros are
  // dropped. 0.0254 keeps 254 with its last digit at 10^-4, so it stays plain; 0.00012345 ends at
  // 10^-8, below the limit of 10^-7, and takes an exponent. At the top, 1E+07 would need eight
  // whole digits, one more than the plain form allows.
  const SingleCase cases[] = {
      {600.0f, " 600 "},
      {1.0f, " 1 "},
      {0.5f, " .5 "},
      {-0.5f, "-.5 "},
      {0.0254f, " .0254 "},
      {123.4567f, " 123.4567 "},
      {1234567.0f, " 1234567 "},
      {0.0000001f, " .0000001 "},
      {1.0f / 600.0f, " 1.666667E-03 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000000.0f, " 1E+07 "},
      {0.00012345f, " 1.2345E-04 "},
      {0.1f, " .1 "},
      {0.25f, " .25 "},
      {9999999.0f, " 9999999 "},
      // The eighth digit 5 rounds up: 1.6777215E+07.
      {16777215.0f, " 1.677722E+07 "},
      {0.00000012f, " 1.2E-07 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {-1234.5f, "-1234.5 "},
      {std::numeric_limits<float>::max(), " 3.402823E+38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
      {1e20f, " 1E+20 "},
      // Rounding to seven digits carries into a new first digit.
      {9.9999999e-5f, " .0001 "},
      {99999999.0f, " 1E+08 "},
  };
  for (const SingleCase& c : cases) {
    EXPECT_EQ(ListForm(c.number), c.written) << c.number;
  }
}

TEST(ListFormTest, NotFiniteDoesNotCrash) {
  // The sign place is filled before the check for finiteness, so the word follows a blank or a
  // minus just as digits do, and the trailing blank stays.
  EXPECT_EQ(ListForm(std::numeric_limits<float>::infinity()), " INF ");
  EXPECT_EQ(ListForm(-std::numeric_limits<float>::infinity()), "-INF ");
}

// The value is a double, so rows that start from a single widen it explicitly and keep the
// single's rounding error, as in 1.0f / 600.0f.
struct FormatCase {
  const char* format;
  double value;
  const char* written;
};

TEST(FormatNumberTest, CoordFieldTable) {
  // 12345678901 has eleven whole digits for six places. Five too many selects the exponent form,
  // with five digits before the point and six after: 12345.678901, and an exponent of 10 - 4 = 6.
  // In 99999999999.5 the rounding to eleven digits carries, which gives 10000.000000 and raises
  // the exponent to 7. The sign is taken before rounding, so -0.0000004 keeps its minus over
  // zeros.
  const FormatCase cases[] = {
      {"######.######", 0, "     0.000000"},
      {"######.######", 0.1, "     0.100000"},
      {"######.######", static_cast<double>(1.0f / 600.0f), "     0.001667"},
      {"######.######", -0.5, "    -0.500000"},
      {"######.######", 0.0000125, "     0.000013"},
      {"######.######", 0.0000004, "     0.000000"},
      {"######.######", -0.0000004, "    -0.000000"},
      {"######.######", 99.5, "    99.500000"},
      {"######.######", 123456.5, "123456.500000"},
      {"######.######", -123456.5, "%-123456.500000"},
      {"######.######", 1234567, "%1234567.000000"},
      {"######.######", 12345678901.0, "% 12345.678901E+06"},
      {"######.######", 999999.9999996, "%1000000.000000"},
      {"######.######", -0.0, "     0.000000"},
      {"######.######", 1.5, "     1.500000"},
      {"######.######", -12345.5, "-12345.500000"},
      // Halves go away from zero after the 16-digit expansion: the double
      // next below 0.0000125 still expands to 1.250000000000000E-05.
      {"######.######", 1.2499999999999999e-05, "     0.000013"},
      {"######.######", 0.1234565, "     0.123457"},
      {"######.######", 5e-07, "     0.000001"},
      {"######.######", 4.999999999999999e-07, "     0.000000"},
      {"######.######", -5e-07, "    -0.000001"},
      // One to four places over: the "%" mark and the digits.
      {"######.######", 9999999999.4, "%9999999999.400000"},
      // Five over: the exponent form.
      {"######.######", -9999999999.4, "%-99999.999994E+05"},
      {"######.######", 12345678901.5, "% 12345.678902E+06"},
      {"######.######", 99999999999.5, "% 10000.000000E+07"},
      {"######.######", 1e200, "% 10000.000000E+196"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.format, c.value), c.written) << c.format << " with " << c.value;
  }
}

TEST(FormatNumberTest, ThreePlaces) {
  // Without decimals, 0.4 and 0.5 keep no digit at all; the first digit alone decides between 0
  // and 1. The sign counts towards the width: 1234567 is four too wide and gets the mark with all
  // its digits, while -1234567 is five too wide and becomes -12E+05.
  const FormatCase cases[] = {
      {"###", 0, "  0"},
      {"###", 0.4, "  0"},
      {"###", 0.5, "  1"},
      {"###", 12.5, " 13"},
      {"###", -12.5, "-13"},
      {"###", 999.4, "999"},
      {"###", 999.5, "%1000"},
      {"###", -0.4, " -0"},
      {"###", -99.5, "%-100"},
      {"###", 1234567, "%1234567"},
      {"###", 12345678, "% 12E+06"},
      {"###", -1234567, "%-12E+05"},
      {" ###", 100, " 100"},
      {" ###", 999.5, " %1000"},
      {" ###", static_cast<double>(12345.0f / 100.0f), " 123"},
      {" ###", 0, "   0"},
      {"Benutzte Farben / used colors = ###", 2, "Benutzte Farben / used colors =   2"},
      {"Benutzte Farben / used colors = ###", 256, "Benutzte Farben / used colors = 256"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.format, c.value), c.written) << c.format << " with " << c.value;
  }
}

TEST(FormatNumberTest, LiteralsAroundTheField) {
  // Text on both sides of the field is copied unchanged, blanks included. An overflowing number
  // pushes the text after it to the right instead of overwriting it, as the last row shows.
  const FormatCase cases[] = {
      {"Grid ######.######", static_cast<double>(1.0f), "Grid      1.000000"},
      {"Grid ######.######", static_cast<double>(1.0f / 600.0f), "Grid      0.001667"},
      {"CHANGE WIDTH ######.######", static_cast<double>(0.25f), "CHANGE WIDTH      0.250000"},
      {"CHANGE WIDTH ######.######", static_cast<double>((1.0f / 600.0f) / 4),
       "CHANGE WIDTH      0.000417"},
      {"RECT (######.###### ", 1.5, "RECT (     1.500000 "},
      {"######.######)", 0.5, "     0.500000)"},
      {" (######.###### ", 4.5, " (     4.500000 "},
      {" ######.######);", 1.5, "      1.500000);"},
      {"RECT (######.######", -0.5, "RECT (    -0.500000"},
      {"(######.######", 4.5, "(     4.500000"},
      {"######.######);", 5.5, "     5.500000);"},
      {"CIRCLE (######.###### ", 3, "CIRCLE (     3.000000 "},
      {"######.######) ", 5, "     5.000000) "},
      {"(######.###### ", 3, "(     3.000000 "},
      {"######.######)", 123456.5, "123456.500000)"},
      {"######.######);", 1234567, "%1234567.000000);"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatNumber(c.format, c.value), c.written) << c.format << " with " << c.value;
  }
}

TEST(FormatNumberTest, NotFiniteDoesNotCrash) {
  // The word is right-aligned in the 13 characters of the field and the mark comes in front, so
  // the result is 14 long. In "###" the three letters of NAN fill the width and leave no padding.
  EXPECT_EQ(FormatNumber(kCoordField, std::numeric_limits<double>::infinity()), "%          INF");
  EXPECT_EQ(FormatNumber(kCoordField, -std::numeric_limits<double>::infinity()), "%         -INF");
  EXPECT_EQ(FormatNumber(kCoordField, std::nan("")), "%          NAN");
  EXPECT_EQ(FormatNumber("###", std::nan("")), "%NAN");
}

TEST(FormatNumberTest, NoFieldIsIllegalFunctionCall) {
  // Catching the error by hand lets the test look at its number, not just its type; FAIL covers
  // the case where the call returns normally.
  try {
    FormatNumber("no field", 1);
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number, ErrorNumber::illegalFunctionCall);
  }
}

struct TextCase {
  const char* format;
  const char* text;
  const char* written;
};

TEST(FormatTextTest, Table) {
  // Each doubled backslash is one character in the format. The field's width counts both
  // backslashes and the blanks between them, so the first format is 3 wide: "0" is padded on the
  // right and "ABCD" is cut to "ABC".
  const TextCase cases[] = {
      {"\\ \\", "0", "0  "},        {"\\ \\", "F0", "F0 "},         {"\\ \\", "ABCD", "ABC"},
      {"\\ \\", "", "   "},         {"\\ \\  -", "0", "0    -"},    {"\\ \\  -", "10", "10   -"},
      {"\\ \\  -", "F0", "F0   -"}, {"x\\   \\y", "ab", "xab   y"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(FormatText(c.format, c.text), c.written) << c.format;
  }
}

// The fast field against the general one.
std::string Fast(double value) {
  // The header asks for room for 32 characters; the spare 8 give some slack, since the count is
  // checked against 32 only after the writing is done.
  char buffer[40];
  int count = AppendCoordField(buffer, value);
  EXPECT_GE(count, 13);
  EXPECT_LE(count, 32);
  // The shortcut of the mark's search sees every mark.
  EXPECT_EQ(CoordFieldMarked(buffer, count),
            std::memchr(buffer, '%', static_cast<size_t>(count)) != nullptr)
      << value;
  // AppendCoordField writes no terminating zero, so the returned count has to mark the end of the
  // string.
  return std::string(buffer, static_cast<size_t>(count));
}

// Returns the number of differing values, which callers must compare with 0.
int CompareAll(const std::vector<double>& values) {
  int mismatches = 0;
  for (double value : values) {
    std::string slow = FormatNumber(kCoordField, value);
    std::string fast = Fast(value);
    // The order of the two conditions matters: the counter rises only on a difference, and it goes
    // on rising after the twentieth, when the messages stop. The total stays right without
    // flooding the log.
    if (fast != slow && ++mismatches <= 20) {
      // The hexadecimal form gives the exact double, which the short decimal form may not, so a
      // failing value can be reproduced.
      ADD_FAILURE() << "value " << std::hexfloat << value << std::defaultfloat << " (" << value
                    << "): fast \"" << fast << "\", general \"" << slow << "\"";
    }
  }
  return mismatches;
}

TEST(AppendCoordFieldTest, TableValues) {
  // 1e8 is where AppendCoordField hands over to FormatNumber. 99999999.99999994 lies just below it
  // and stays in the fast form, yet rounds up to nine whole digits. 1e-7 is the bound under which
  // MicroUnits returns 0 at once.
  const double values[] = {0,       -0.0,           0.1,           -0.5,     0.0000125,
                           4e-7,    -4e-7,          99.5,          123456.5, -123456.5,
                           1234567, 999999.9999996, 12345678901.0, 1e200,    -1e200,
                           5e-7,    -5e-7,          1e8,           -1e8,     99999999.99999994,
                           1e-7,    -1e-7};
  EXPECT_EQ(CompareAll(std::vector<double>(std::begin(values), std::end(values))), 0);
  EXPECT_EQ(Fast(0), "     0.000000");
  EXPECT_EQ(Fast(-123456.5), "%-123456.500000");
  EXPECT_EQ(Fast(999999.9999996), "%1000000.000000");
  EXPECT_EQ(Fast(1.2499999999999999e-05), "     0.000013");
  // Below zero but rounding to 0 keeps its sign; a negative zero has none.
  EXPECT_EQ(Fast(-4e-7), "    -0.000000");
  // MicroUnits returns 0 early here, but the minus survives because the sign depends on the
  // magnitude's bits being nonzero, not on the rounded result.
  EXPECT_EQ(Fast(-1e-300), "    -0.000000");
  // Zero times a negative number is a negative zero, which a negative scale produces at index 0.
  // Its sign bit is set, so the fast form must check the magnitude too.
  EXPECT_EQ(Fast(0 * static_cast<double>(-2.0f)), "     0.000000");
  EXPECT_EQ(Fast(-0.5 * static_cast<double>(1.0f / 600.0f)), "    -0.000833");
  // Nine whole digits are three too many for six places, which is still within the four that get
  // the mark and plain digits.
  EXPECT_EQ(Fast(1e8), "%100000000.000000");
  EXPECT_EQ(Fast(12345678901.0), "% 12345.678901E+06");
}

TEST(AppendCoordFieldTest, NotFinite) {
  // With the sign bit cleared, the bits of infinities and NaN compare above those of 1e8, so they
  // go to the general field along with the largest double. The tiny values at the end take the
  // early return to zero instead.
  const double values[] = {std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nan(""),
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::min()};
  EXPECT_EQ(CompareAll(std::vector<double>(std::begin(values), std::end(values))), 0);
}

// Coordinates as the script computes them: (i +- 0.5) x scale,
// i x scale and i x scale + scale / 2, the scale a single widened to double.
TEST(AppendCoordFieldTest, ScriptCoordinates) {
  std::vector<float> scales = {1.0f,
                               0.5f,
                               1.0f / 600.0f,
                               1.0f / 300.0f,
                               25.4f,
                               0.1f,
                               3.7f,
                               -2.0f,
                               -1.0f / 600.0f,
                               0.0254f,
                               2.54f,
                               0.254f,
                               1.0f / 1200.0f,
                               1.0f / 72.0f,
                               1.0f / 96.0f,
                               25.4f / 600.0f,
                               1000.0f / 600.0f,
                               0.3f,
                               7.0f,
                               1e-6f,
                               1e-9f,
                               3e5f,
                               1e7f,
                               -0.1f,
                               1.0f / 3.0f,
                               16.0f / 600.0f};
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<float> scaleDraw(-4.0f, 4.0f);
  for (int i = 0; i < 40; ++i) {
    // Drawing the exponent rather than the scale spreads the sizes evenly between 10^-4 and 10^4;
    // drawing scales directly would leave small ones rare.
    scales.push_back(std::pow(10.0f, scaleDraw(random)));
    scales.push_back(-std::pow(10.0f, scaleDraw(random)));
  }
  std::vector<double> values;
  for (float scale : scales) {
    double s = static_cast<double>(scale);
    for (int i = -2000; i <= 2000; ++i) {
      values.push_back((i - 0.5) * s);
      values.push_back((i + 0.5) * s);
      values.push_back(i * s);
      values.push_back(i * s + s / 2);
    }
    // Large indexes carry the bigger scales past the fast form: 40000000 x 3e5 is 1.2e13, which
    // needs the exponent form. With 1e-6 the same index gives only 40.
    std::uniform_int_distribution<int32_t> index(-40000000, 40000000);
    for (int n = 0; n < 4000; ++n) {
      int32_t i = index(random);
      values.push_back((i - 0.5) * s);
      values.push_back(i * s + s / 2);
      values.push_back(i * s);
    }
  }
  EXPECT_EQ(CompareAll(values), 0);
}

// Values right at and around the half-way points of the sixth decimal, where
// the 16-digit expansion decides the rounding.
TEST(AppendCoordFieldTest, AroundHalfwayPoints) {
  std::mt19937_64 random(777);
  std::vector<double> values;
  std::uniform_int_distribution<int64_t> units(0, 200000000000000);
  std::uniform_int_distribution<int> digits(0, 14);
  for (int n = 0; n < 30000; ++n) {
    // A random magnitude class, so small values are as common as large ones.
    int64_t limit = 1;
    for (int d = digits(random); d > 0; --d) limit *= 10;
    // With limit at most 10^14, the half-way points stay below 1e8 and so within the fast form's
    // range.
    int64_t j = units(random) % limit;
    // This is the double nearest to a half-way point: j = 12 gives 0.0000125, which is written as
    // 0.000013.
    double half = (static_cast<double>(j) + 0.5) / 1e6;
    for (double sign : {1.0, -1.0}) {
      double down = sign * half;
      double up = down;
      values.push_back(down);
      // Half a unit of the 16th digit spans fewer than five neighbouring doubles, so six steps
      // towards zero pass from values whose expansion still reaches the half to values whose
      // expansion falls short.
      for (int step = 0; step < 6; ++step) {
        down = std::nextafter(down, 0.0);
        // The target carries the sign, so this step moves away from zero for negative values as
        // well, mirroring the step towards zero above.
        up = std::nextafter(up, sign * 1e300);
        values.push_back(down);
        values.push_back(up);
      }
    }
  }
  // Around 1000000, 10^8 and the smallest values that round to 0.000001.
  for (double center : {999999.9999995, 99999999.9999995, 5e-7, 1e8, 1e-7, 4e-7, 0.0000125,
                        9999.9999995, 0.9999995}) {
    for (double sign : {1.0, -1.0}) {
      double down = sign * center;
      double up = down;
      // Adding before stepping includes the center itself and 199 doubles on each side, so 1e8 and
      // 1e-7 are tried on both sides of the branches that depend on them.
      for (int step = 0; step < 200; ++step) {
        values.push_back(down);
        values.push_back(up);
        down = std::nextafter(down, 0.0);
        up = std::nextafter(up, sign * 1e300);
      }
    }
  }
  EXPECT_EQ(CompareAll(values), 0);
}

// Random bit patterns over the whole range of magnitudes.
TEST(AppendCoordFieldTest, RandomDoubles) {
  std::mt19937_64 random(4242);
  std::vector<double> values;
  std::uniform_real_distribution<double> exponent(-12.0, 12.0);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  // Most of these land where the fast form does its real work. Random bits alone would seldom do
  // so, since 1e-7 to 1e8 covers only about 50 of the 2048 binary exponents.
  for (int n = 0; n < 200000; ++n) {
    values.push_back(unit(random) * std::pow(10.0, exponent(random)));
  }
  for (int n = 0; n < 20000; ++n) {
    uint64_t bits = random();
    double value;
    static_assert(sizeof value == sizeof bits);
    // Copying the bytes is the well-defined way to read the bits as a double; it can also yield
    // infinities, NaN and subnormal values.
    std::memcpy(&value, &bits, sizeof value);
    values.push_back(value);
  }
  EXPECT_EQ(CompareAll(values), 0);
}

}  // namespace
}  // namespace pixtrace
