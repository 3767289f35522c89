#pragma once

#include <optional>
#include <string_view>

namespace pixtrace {

// The grid units of the script, in the order of the dialog's unit keys 1..4
// and of the layout editor's GRID words.
enum class GridUnit { mic, mm, mil, inch };

inline constexpr double kMillimetresPerInch = 25.4;

constexpr double MillimetresPerUnit(GridUnit unit) {
  switch (unit) {
    case GridUnit::mic: return 0.001;
    case GridUnit::mm: return 1.0;
    case GridUnit::mil: return kMillimetresPerInch / 1000;
    case GridUnit::inch: return kMillimetresPerInch;
  }
  return 1.0;
}

// "mic", "mm", "mil", "inch": the unit's name in the command's options and
// messages.
constexpr std::string_view UnitName(GridUnit unit) {
  switch (unit) {
    case GridUnit::mic: return "mic";
    case GridUnit::mm: return "mm";
    case GridUnit::mil: return "mil";
    case GridUnit::inch: return "inch";
  }
  return "mm";
}

// The dialog's key for a unit, 1..4, and the unit of a key.
constexpr int UnitKey(GridUnit unit) { return static_cast<int>(unit) + 1; }
constexpr std::optional<GridUnit> UnitOfKey(int key) {
  if (key < 1 || key > 4) return std::nullopt;
  return static_cast<GridUnit>(key - 1);
}

}  // namespace pixtrace
