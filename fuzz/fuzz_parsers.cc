// Fuzzes the readers of answers: numbers, texts and hexadecimal values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/answer_parse.h"
#include "text/text_conversions.h"

// Gives the same bytes to each parser in turn and aborts when an accepted result breaks its
// promise; a rejected line passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  using pixtrace::AnswerStatus;
  auto whole = pixtrace::ParseInt16Answer(line);
  // A fraction such as 2.5 differs from its rounding, 2, and NaN differs even from itself, so both
  // abort.
  if (whole.status == AnswerStatus::ok &&
      (whole.value < -32768 || whole.value > 32767 || whole.value != std::nearbyint(whole.value)))
    std::abort();
  auto single = pixtrace::ParseSingleAnswer(line);
  // The value must survive a trip through float: 0.5 does, the double 0.1 does not. Infinity would
  // survive it, hence the finite test.
  if (single.status == AnswerStatus::ok &&
      (!std::isfinite(single.value) ||
       static_cast<double>(static_cast<float>(single.value)) != single.value))
    std::abort();
  (void)pixtrace::ParseTextAnswer(line);
  auto hex = pixtrace::HexValue(line);
  if (hex && pixtrace::HexText(*hex).empty()) std::abort();
  return 0;
}
