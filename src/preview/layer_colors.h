#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pixtrace {

inline constexpr int kLastLayer = 255;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// The layout editor's dark background.
inline constexpr Rgb kBackground = {0, 0, 0};

// The colour the editor shows a layer in by default: the usual colours of
// its standard layers; a layer without one (the user's own, 100 and up)
// gets one of the bright colours by its number, so that neighbouring layers
// differ.
Rgb LayerColor(int layer);

// "#rrggbb".
std::string ColorText(Rgb color);

// The layers' names: the editor's standard names, and what the script's
// LAYER commands named. Bounded: one name per layer.
class LayerNames {
 public:
  LayerNames();
  // The layer of that name (any case), 0 for none.
  int Find(std::string_view name) const;
  void Define(int layer, std::string_view name);

 private:
  std::array<std::string, kLastLayer + 1> names_;
};

}  // namespace pixtrace
