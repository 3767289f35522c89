#include "text/answer_parse.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "text/text_conversions.h"

namespace pixtrace {

namespace {

// Ignored anywhere in a decimal answer.
bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// An exact decimal value: (-1 if negative) x digits x 10^exponent, the
// digits without leading or trailing zeros (empty for zero).
struct Decimal {
  bool negative = false;
  std::string digits;
  int64_t exponent = 0;
};

// What the line holds: a decimal number, a value from &H/&O digits, or
// nothing valid.
struct NumberItem {
  AnswerStatus status = AnswerStatus::invalid;
  bool isRadix = false;
  int32_t radixValue = 0;
  Decimal decimal;
};

NumberItem ParseRadix(std::string_view rest) {
  // `rest` starts right after the "&".
  NumberItem item;
  unsigned base = 8;
  size_t i = 0;
  if (i < rest.size() && (rest[i] == 'H' || rest[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < rest.size() && (rest[i] == 'O' || rest[i] == 'o')) {
    ++i;
  }
  uint64_t value = 0;
  bool anyDigit = false;
  bool tooLarge = false;
  for (; i < rest.size(); ++i) {
    char c = rest[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      break;
    }
    if (digit >= base) break;
    anyDigit = true;
    if (!tooLarge) {
      value = value * base + digit;
      if (value > 0xFFFFFFFFu) tooLarge = true;
    }
  }
  if (!anyDigit) return item;
  for (; i < rest.size(); ++i) {
    if (rest[i] != ' ') return item;
  }
  if (tooLarge) {
    item.status = AnswerStatus::overflow;
    return item;
  }
  item.status = AnswerStatus::ok;
  item.isRadix = true;
  item.radixValue = RadixValue(static_cast<uint32_t>(value));
  return item;
}

std::string WithoutIgnored(std::string_view line) {
  std::string text;
  for (char c : line) {
    if (!IsIgnored(c)) text += c;
  }
  return text;
}

// The digits of a mantissa read from text[i] on, with the number of them
// after its point. `i` ends at the first character that is not part of it.
struct Mantissa {
  std::string digits;
  int64_t pointShift = 0;
};

Mantissa ReadMantissa(const std::string& text, size_t& i) {
  Mantissa mantissa;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      mantissa.digits += c;
      if (seenPoint) ++mantissa.pointShift;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  return mantissa;
}

bool IsExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The exponent that text[i] starts, 0 when there is none; nullopt when its
// letter has no digits after it.
std::optional<int64_t> ReadExponent(const std::string& text, size_t& i) {
  if (i >= text.size() || !IsExponentLetter(text[i])) return 0;
  ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t exponent = 0;
  bool anyDigit = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    anyDigit = true;
    // Far beyond any range; the line holds at most 255 digits.
    if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
  }
  if (!anyDigit) return std::nullopt;
  return negative ? -exponent : exponent;
}

// The mantissa's digits without leading or trailing zeros, and the exponent
// of the last one kept.
Decimal Normalized(bool negative, const Mantissa& mantissa, int64_t exponent) {
  const std::string& digits = mantissa.digits;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return Decimal{};  // zero, whatever its sign and exponent
  const size_t last = digits.find_last_not_of('0');
  return Decimal{negative, digits.substr(first, last - first + 1),
                 exponent - mantissa.pointShift + static_cast<int64_t>(digits.size() - 1 - last)};
}

NumberItem ParseDecimal(std::string_view line) {
  const std::string text = WithoutIgnored(line);
  NumberItem item;
  if (text.empty()) {  // an empty answer is 0
    item.status = AnswerStatus::ok;
    return item;
  }
  size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  const Mantissa mantissa = ReadMantissa(text, i);
  if (mantissa.digits.empty()) return item;  // "." "+" "-" alone
  const std::optional<int64_t> exponent = ReadExponent(text, i);
  if (!exponent || i != text.size()) return item;  // "1E", "12abc", "1,5"
  item.decimal = Normalized(negative, mantissa, *exponent);
  item.status = AnswerStatus::ok;
  return item;
}

NumberItem ParseNumberItem(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && IsIgnored(line[start])) ++start;
  if (start < line.size() && line[start] == '&') {
    return ParseRadix(line.substr(start + 1));
  }
  return ParseDecimal(line);
}

NumberAnswer Rejected(AnswerStatus status) { return NumberAnswer{status, 0}; }

// The exact decimal value rounded to a whole number, halves to even.
NumberAnswer RoundToInt16(const Decimal& decimal) {
  if (decimal.digits.empty()) return NumberAnswer{AnswerStatus::ok, 0};
  const std::string& digits = decimal.digits;
  int64_t size = static_cast<int64_t>(digits.size());
  // The number of digits before the point.
  int64_t wholeCount = size + decimal.exponent;
  if (wholeCount > 6) return Rejected(AnswerStatus::overflow);
  int64_t whole = 0;
  for (int64_t i = 0; i < wholeCount; ++i) {
    whole = whole * 10 + (i < size ? digits[static_cast<size_t>(i)] - '0' : 0);
  }
  if (wholeCount >= 0 && wholeCount < size) {
    // The fraction starts at digit `wholeCount`; it has no trailing zeros.
    char firstFraction = digits[static_cast<size_t>(wholeCount)];
    bool more = wholeCount + 1 < size;
    if (firstFraction > '5' || (firstFraction == '5' && more) ||
        (firstFraction == '5' && !more && whole % 2 == 1)) {
      ++whole;
    }
  }
  // wholeCount < 0: below 0.1, which rounds to 0.
  int64_t value = decimal.negative ? -whole : whole;
  if (value < -32768 || value > 32767) return Rejected(AnswerStatus::overflow);
  return NumberAnswer{AnswerStatus::ok, static_cast<double>(value)};
}

// The exact decimal value correctly rounded to single precision.
NumberAnswer RoundToSingle(const Decimal& decimal) {
  if (decimal.digits.empty()) return NumberAnswer{AnswerStatus::ok, 0};
  // The value lies in [10^(order - 1), 10^order).
  int64_t order = static_cast<int64_t>(decimal.digits.size()) + decimal.exponent;
  if (order > 40) return Rejected(AnswerStatus::overflow);
  if (order < -46) return NumberAnswer{AnswerStatus::ok, 0};  // underflow
  std::string text = decimal.digits + "e" + std::to_string(decimal.exponent);
  float value = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (order > 0) return Rejected(AnswerStatus::overflow);
    return NumberAnswer{AnswerStatus::ok, 0};  // too small: 0 without a word
  }
  if (result.ec != std::errc()) return Rejected(AnswerStatus::invalid);
  if (decimal.negative) value = -value;
  return NumberAnswer{AnswerStatus::ok, static_cast<double>(value)};
}

}  // namespace

NumberAnswer ParseInt16Answer(std::string_view line) {
  NumberItem item = ParseNumberItem(line);
  if (item.status != AnswerStatus::ok) return Rejected(item.status);
  if (item.isRadix) {
    if (item.radixValue < -32768 || item.radixValue > 32767) {
      return Rejected(AnswerStatus::overflow);
    }
    return NumberAnswer{AnswerStatus::ok, static_cast<double>(item.radixValue)};
  }
  return RoundToInt16(item.decimal);
}

NumberAnswer ParseSingleAnswer(std::string_view line) {
  NumberItem item = ParseNumberItem(line);
  if (item.status != AnswerStatus::ok) return Rejected(item.status);
  if (item.isRadix) {
    return NumberAnswer{AnswerStatus::ok, static_cast<double>(static_cast<float>(item.radixValue))};
  }
  return RoundToSingle(item.decimal);
}

std::optional<std::string> ParseTextAnswer(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  if (start < line.size() && line[start] == '"') {
    size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) {
      // No closing quote: the text runs to the end of the line.
      return std::string(line.substr(start + 1));
    }
    for (size_t i = close + 1; i < line.size(); ++i) {
      if (line[i] != ' ') return std::nullopt;
    }
    return std::string(line.substr(start + 1, close - start - 1));
  }
  // Any comma means a second item, or an empty one after it.
  if (line.find(',', start) != std::string_view::npos) return std::nullopt;
  size_t end = line.size();
  while (end > start && line[end - 1] == ' ') --end;
  return std::string(line.substr(start, end - start));
}

}  // namespace pixtrace
