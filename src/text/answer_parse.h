#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reading the answer of a line prompt as one item of the prompt's kind.

namespace pixtrace {

enum class AnswerStatus { ok, invalid, overflow };

struct NumberAnswer {
  AnswerStatus status;
  double value;  // the accepted value (exact int16 or single), 0 otherwise
};

// A signed 16-bit integer: the exact value rounded half to even, in
// -32768..32767.
NumberAnswer ParseInt16Answer(std::string_view line);
// A single-precision number, correctly rounded, inside the single range.
NumberAnswer ParseSingleAnswer(std::string_view line);
// A text item; nullopt when the answer is invalid.
std::optional<std::string> ParseTextAnswer(std::string_view line);

}  // namespace pixtrace
