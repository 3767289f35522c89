#pragma once

#include <cmath>
#include <cstdint>

#include "base/run_error.h"

namespace pixtrace {

// Every conversion of a floating-point value to an integer rounds to the
// nearest integer, ties to even. A value that does not fit (or is not a
// number) is error 6, "Overflow".
inline int32_t RoundToInt32(double value) {
  if (!(value >= -2147483648.5 && value <= 2147483647.5)) RaiseError(ErrorNumber::overflow);
  double rounded = std::nearbyint(value);  // the default mode: ties to even
  if (rounded < -2147483648.0 || rounded > 2147483647.0) RaiseError(ErrorNumber::overflow);
  return static_cast<int32_t>(rounded);
}

inline int16_t RoundToInt16(double value) {
  if (!(value >= -32768.5 && value <= 32767.5)) RaiseError(ErrorNumber::overflow);
  double rounded = std::nearbyint(value);
  if (rounded < -32768.0 || rounded > 32767.0) RaiseError(ErrorNumber::overflow);
  return static_cast<int16_t>(rounded);
}

// A single-precision result: outside the single range (or not a number) is
// error 6.
inline float ToSingle(double value) {
  if (std::isnan(value)) RaiseError(ErrorNumber::overflow);
  float single = static_cast<float>(value);
  if (std::isinf(single)) RaiseError(ErrorNumber::overflow);
  return single;
}

}  // namespace pixtrace
