#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pixtrace {

// What the contour section draws: a circle per contour cell (the dialog's),
// the cells' outlines as closed wires, or nothing.
enum class ContourStyle { circles, wires, none };

// Drawing units added to every X and to every Y the script writes, to
// place the drawing (--origin); none in the dialog.
struct DrawingShift {
  double x = 0;
  double y = 0;
  friend bool operator==(const DrawingShift&, const DrawingShift&) = default;
};

// `value` moved by `shift`; no shift leaves it exactly as it is.
inline double Shifted(double value, double shift) { return shift == 0 ? value : value + shift; }

// The dialog's answers, kept for the whole run, and what only the command
// sets (the dialog leaves it as it is here).
struct RunSettings {
  float scaleX = 1;
  float scaleY = 1;
  int16_t layer = 198;
  int32_t colorFilter = 0;
  float wireWidth = 0;
  ContourStyle contour = ContourStyle::circles;
  DrawingShift shift;
};

// Five 4-character unit words; entry 0 is the current grid unit.
struct UnitNames {
  std::array<std::string, 5> entry = {"Mil ", "MIC ", "MM  ", "MIL ", "INCH"};
  const std::string& gridUnit() const { return entry[0]; }
};

}  // namespace pixtrace
