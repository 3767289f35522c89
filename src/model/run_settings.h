#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "model/grid_unit.h"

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

// The layer the script draws on when none is given, and the contour's own,
// which the script's rectangles never take.
inline constexpr int16_t kDefaultLayer = 198;
inline constexpr int16_t kContourLayer = 199;

// The dialog's answers, kept for the whole run, and what only the command
// sets (the dialog leaves it as it is here).
struct RunSettings {
  float scaleX = 1;
  float scaleY = 1;
  int16_t layer = kDefaultLayer;
  int32_t colorFilter = 0;
  float wireWidth = 0;
  ContourStyle contour = ContourStyle::circles;
  DrawingShift shift;
  // Line by line, a Y value that fills its field is set apart from the X
  // before it (the dialog writes the two together).
  bool fullYApart = false;
};

// Five 4-character unit words; entry 0 is the current grid unit, as the
// script's GRID line writes it, and `unit` the unit it names.
struct UnitNames {
  std::array<std::string, 5> entry = {"Mil ", "MIC ", "MM  ", "MIL ", "INCH"};
  GridUnit unit = GridUnit::mil;
  const std::string& gridUnit() const { return entry[0]; }
  // Entry 0 becomes the word of `chosen` (the entry of its key).
  void Select(GridUnit chosen) {
    entry[0] = entry[static_cast<std::size_t>(UnitKey(chosen))];
    unit = chosen;
  }
};

}  // namespace pixtrace
