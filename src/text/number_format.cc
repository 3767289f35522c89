#include "text/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/run_error.h"

namespace pixtrace {

namespace {

// A positive magnitude expanded to 16 significant digits:
// digits[0].digits[1..15] x 10^exponent.
struct Expansion {
  char digits[16];
  int exponent;
};

// std::to_chars writes "d.ddddddddddddddde+XX", correctly rounded and in
// no locale's way.
Expansion Expand16(double magnitude) {
  Expansion expansion{};
  if (!std::isfinite(magnitude)) {
    // No digits to show: sixteen zeros.
    std::memset(expansion.digits, '0', sizeof expansion.digits);
    return expansion;
  }
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 15);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e = text.find('e');
  expansion.digits[0] = text[0];
  std::memcpy(expansion.digits + 1, text.data() + 2, 15);
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  expansion.exponent);
  return expansion;
}

// Rounds the expansion, halves up, to `count` significant digits (1..16).
// Returns the digits; a carry out of the first digit raises the exponent.
std::string RoundSignificant(const Expansion& expansion, int count, int& exponent) {
  exponent = expansion.exponent;
  if (count >= 16) {
    std::string digits(expansion.digits, 16);
    digits.append(static_cast<size_t>(count - 16), '0');
    return digits;
  }
  std::string digits(expansion.digits, static_cast<size_t>(count));
  if (expansion.digits[count] >= '5') {
    int i = count - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    }
  }
  return digits;
}

void AppendExponent(std::string& out, int exponent, int minDigits) {
  out += exponent < 0 ? '-' : '+';
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < minDigits) {
    out.append(static_cast<size_t>(minDigits) - digits.size(), '0');
  }
  out += digits;
}

// No number fits: the overflow mark and the word, right-aligned in the
// field's width.
void AppendNotFinite(std::string& out, int positions, int decimals, double value) {
  const std::string word = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
  const int width = positions + (decimals > 0 ? 1 + decimals : 0);
  out += '%';
  if (static_cast<int>(word.size()) < width) {
    out.append(static_cast<size_t>(width) - word.size(), ' ');
  }
  out += word;
}

// The magnitude's expansion rounded to `decimals` places, as a digit string
// of at least decimals + 1 digits whose last stands for 10^-decimals.
std::string RoundToDecimals(const Expansion& expansion, bool zero, int decimals) {
  std::string rounded;
  if (!zero) {
    const int kept = expansion.exponent + 1 + decimals;
    if (kept == 0) {
      if (expansion.digits[0] >= '5') rounded = "1";
    } else if (kept > 0) {
      int exponent = 0;
      rounded = RoundSignificant(expansion, kept, exponent);
      // A carry adds a digit in front; the last still stands for
      // 10^-decimals.
      if (exponent != expansion.exponent) rounded += '0';
    }
  }
  if (static_cast<int>(rounded.size()) < decimals + 1) {
    rounded.insert(0, static_cast<size_t>(decimals + 1) - rounded.size(), '0');
  }
  return rounded;
}

// The whole digits in the field's `positions` places, right-aligned, with a
// 0 before the point where there is room and nothing else.
void AppendWholeInPlace(std::string& out, int positions, const std::string& whole, bool negative) {
  const int k = static_cast<int>(whole.size());
  int free = positions - k - (negative ? 1 : 0);
  const bool leadingZero = k == 0 && free > 0;
  if (leadingZero) --free;
  out.append(static_cast<size_t>(free), ' ');
  if (negative) out += '-';
  out += leadingZero ? "0" : whole;
}

// The exponent form of a number far too wide for the field: positions - 1
// places before the point.
void AppendExponentForm(std::string& out, const Expansion& expansion, int positions, int decimals,
                        bool negative) {
  int wholeCount = positions - 1;
  int significant = wholeCount + decimals;
  if (significant < 1) {
    wholeCount = 1;
    significant = 1 + decimals;
  }
  int exponent = 0;
  const std::string digits = RoundSignificant(expansion, significant, exponent);
  out += '%';
  out += negative ? '-' : ' ';
  out.append(digits, 0, static_cast<size_t>(wholeCount));
  if (decimals > 0) {
    out += '.';
    out.append(digits, static_cast<size_t>(wholeCount), std::string::npos);
  }
  out += 'E';
  const int shown = exponent - (wholeCount - 1);
  AppendExponent(out, shown, shown >= 100 || shown <= -100 ? 3 : 2);
}

// The field of a numeric format: `positions` places before the point and
// `decimals` after it (no point when 0). A number up to four characters too
// wide gets the "%" mark in front; a wider one the exponent form.
void AppendNumericField(std::string& out, int positions, int decimals, double value) {
  if (!std::isfinite(value)) {
    AppendNotFinite(out, positions, decimals, value);
    return;
  }
  const bool negative = value < 0;  // a negative zero is written as 0
  const double magnitude = std::fabs(value);
  const Expansion expansion = magnitude != 0 ? Expand16(magnitude) : Expansion{};
  const std::string rounded = RoundToDecimals(expansion, magnitude == 0, decimals);
  std::string whole = rounded.substr(0, rounded.size() - static_cast<size_t>(decimals));
  const size_t firstDigit = whole.find_first_not_of('0');
  whole = firstDigit == std::string::npos ? "" : whole.substr(firstDigit);
  const int excess = static_cast<int>(whole.size()) + (negative ? 1 : 0) - positions;
  if (excess > 4) {
    AppendExponentForm(out, expansion, positions, decimals, negative);
    return;
  }
  if (excess <= 0) {
    AppendWholeInPlace(out, positions, whole, negative);
  } else {
    out += '%';
    if (negative) out += '-';
    out += whole;
  }
  if (decimals > 0) {
    out += '.';
    out.append(rounded, rounded.size() - static_cast<size_t>(decimals), std::string::npos);
  }
}

// Appends the digits of `value` (below 10^10) and returns the new end.
char* AppendDigits(char* out, uint64_t value) {
  char buffer[20];
  char* end = buffer + sizeof buffer;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t count = static_cast<size_t>(end - p);
  std::memcpy(out, p, count);
  return out + count;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536"
    "37383940414243444546474849505152535455565758596061626364656667686970717273"
    "7475767778798081828384858687888990919293949596979899";

int CountDigits(uint64_t value) {
  int count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

// Bit patterns of positive doubles order like their values.
constexpr uint64_t kBitsOf1e8 = 0x4197D78400000000;   // 1e8
constexpr uint64_t kBitsOf1em7 = 0x3E7AD7F29ABCAF48;  // 1e-7

constexpr uint64_t kPowersOf10[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
};

using Wide = unsigned __int128;

// For a magnitude just below the half-way point h = (tenths + 1) x 10^-7
// (its 7th decimal a 4): whether the 16-digit expansion reaches h, which it
// does when h - magnitude is under half a unit of its 16th digit,
// 10^(e - 15) with e = floor(log10 h). No exact tie is possible there, as
// 10^(e - 15) / 2 is no multiple of 2^-shift times 10^-7 for e below 8.
bool ExpansionReachesHalf(Wide product, int shift, uint64_t tenths) {
  const Wide scale = Wide{1} << shift;
  const Wide deficit = scale - (product & (scale - 1));
  // 8 - e = 16 - digits of (tenths + 1), in 1..15.
  const int power = 16 - CountDigits(tenths + 1);
  return 2 * deficit * kPowersOf10[power] < scale;
}

// A magnitude below 1e8 (as its bits) rounded to 6 decimals the way its
// 16-digit expansion rounds, in units of 10^-6.
uint64_t MicroUnits(uint64_t magnitudeBits) {
  if (magnitudeBits < kBitsOf1em7) return 0;
  // magnitude = mantissa x 2^-shift, shift in 26..77 in this range.
  const uint64_t mantissa = (magnitudeBits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int shift = 1075 - static_cast<int>(magnitudeBits >> 52);
  const Wide product = static_cast<Wide>(mantissa) * 10000000u;
  // tenths = floor(magnitude x 10^7).
  const uint64_t tenths = static_cast<uint64_t>(product >> shift);
  uint64_t units = (tenths + 5) / 10;
  if (tenths % 10 == 4 && ExpansionReachesHalf(product, shift, tenths)) ++units;
  return units;
}

// The six places before a coordinate's point, right-aligned, or the "%"
// overflow form with all the digits. Returns the new end.
char* AppendCoordWhole(char* p, uint64_t whole, bool negative) {
  const int wholeDigits = whole == 0 ? 0 : CountDigits(whole);
  if (wholeDigits + (negative ? 1 : 0) > 6) {
    *p++ = '%';
    if (negative) *p++ = '-';
    return AppendDigits(p, whole);
  }
  std::memcpy(p, "      ", 6);
  char* q = p + 6;
  if (whole == 0) {
    *--q = '0';
  } else {
    auto rest = static_cast<uint32_t>(whole);
    while (rest >= 10) {
      q -= 2;
      std::memcpy(q, kDigitPairs + 2 * (rest % 100), 2);
      rest /= 100;
    }
    if (rest != 0) *--q = static_cast<char>('0' + rest);
  }
  if (negative) *--q = '-';
  return p + 6;
}

// The point and six decimals. Returns the new end.
char* AppendSixDecimals(char* p, uint32_t fraction) {
  *p = '.';
  std::memcpy(p + 1, kDigitPairs + 2 * (fraction / 10000), 2);
  std::memcpy(p + 3, kDigitPairs + 2 * (fraction / 100 % 100), 2);
  std::memcpy(p + 5, kDigitPairs + 2 * (fraction % 100), 2);
  return p + 7;
}

}  // namespace

std::string ListForm(int32_t number) {
  std::string text = number < 0 ? "-" : " ";
  int64_t magnitude = number < 0 ? -static_cast<int64_t>(number) : number;
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

std::string ListForm(float number) {
  if (number == 0) return " 0 ";
  std::string text = number < 0 ? "-" : " ";
  if (!std::isfinite(number)) {
    text += std::isnan(number) ? "NAN " : "INF ";
    return text;
  }
  Expansion expansion = Expand16(std::fabs(static_cast<double>(number)));
  int exponent = 0;
  std::string digits = RoundSignificant(expansion, 7, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int count = static_cast<int>(digits.size());
  // The power of ten of the last digit.
  int last = exponent - (count - 1);
  if (last >= -7 && last <= 7 && last + count <= 7) {
    if (last >= 0) {
      text += digits;
      text.append(static_cast<size_t>(last), '0');
    } else if (count > -last) {
      text.append(digits, 0, static_cast<size_t>(count + last));
      text += '.';
      text.append(digits, static_cast<size_t>(count + last), std::string::npos);
    } else {
      text += '.';
      text.append(static_cast<size_t>(-last - count), '0');
      text += digits;
    }
  } else {
    text += digits[0];
    if (count > 1) {
      text += '.';
      text.append(digits, 1, std::string::npos);
    }
    text += 'E';
    AppendExponent(text, exponent, 2);
  }
  text += ' ';
  return text;
}

std::string FormatNumber(std::string_view formatText, double value) {
  size_t start = formatText.find('#');
  if (start == std::string_view::npos) RaiseError(ErrorNumber::illegalFunctionCall);
  size_t end = formatText.find_first_not_of('#', start);
  if (end == std::string_view::npos) end = formatText.size();
  int positions = static_cast<int>(end - start);
  int decimals = 0;
  if (end + 1 < formatText.size() && formatText[end] == '.' && formatText[end + 1] == '#') {
    size_t after = formatText.find_first_not_of('#', end + 1);
    if (after == std::string_view::npos) after = formatText.size();
    decimals = static_cast<int>(after - end - 1);
    end = after;
  }
  std::string out(formatText.substr(0, start));
  AppendNumericField(out, positions, decimals, value);
  out += formatText.substr(end);
  return out;
}

std::string FormatText(std::string_view formatText, std::string_view text) {
  size_t start = formatText.find('\\');
  if (start == std::string_view::npos) RaiseError(ErrorNumber::illegalFunctionCall);
  size_t end = formatText.find_first_not_of(' ', start + 1);
  if (end == std::string_view::npos || formatText[end] != '\\') {
    RaiseError(ErrorNumber::illegalFunctionCall);
  }
  size_t width = end - start + 1;
  std::string out(formatText.substr(0, start));
  std::string_view shown = text.substr(0, width);
  out += shown;
  out.append(width - shown.size(), ' ');
  out += formatText.substr(end + 1);
  return out;
}

int AppendCoordField(char* out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint64_t magnitudeBits = bits & ~(uint64_t{1} << 63);
  if (magnitudeBits >= kBitsOf1e8) {
    // Too large for the fast form (or not finite): the general field.
    std::string text = FormatNumber(kCoordField, value);
    std::memcpy(out, text.data(), text.size());
    return static_cast<int>(text.size());
  }
  const bool negative = (bits >> 63) != 0 && magnitudeBits != 0;
  const uint64_t units = MicroUnits(magnitudeBits);
  char* p = AppendCoordWhole(out, units / 1000000, negative);
  p = AppendSixDecimals(p, static_cast<uint32_t>(units % 1000000));
  return static_cast<int>(p - out);
}

}  // namespace pixtrace
