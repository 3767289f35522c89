#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pixtrace {

// The dialog's answers, kept for the whole run.
struct RunSettings {
  float scaleX = 1;
  float scaleY = 1;
  int16_t layer = 198;
  int32_t colorFilter = 0;
  float wireWidth = 0;
};

// Five 4-character unit words; entry 0 is the current grid unit.
struct UnitNames {
  std::array<std::string, 5> entry = {"Mil ", "MIC ", "MM  ", "MIL ", "INCH"};
  const std::string& gridUnit() const { return entry[0]; }
};

}  // namespace pixtrace
