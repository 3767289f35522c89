/*
 * Gives a layer number its colour out of one palette of sixteen, and keeps one name per layer
 * number. LayerColor is a plain lookup through two tables, with a computed index as the last
 * resort, and ColorText writes a colour as text. LayerNames starts from the standard names; Define
 * overwrites them, and Find searches whatever names stand at that moment.
 */
#include "preview/layer_colors.h"

#include <cstdio>

#include "base/ascii_case.h"
#include "model/standard_layers.h"
#include "preview/keyword_match.h"

namespace pixtrace {
namespace {

// The editor's sixteen colours on its dark background.
constexpr std::array<Rgb, 16> kPalette = {{{0x00, 0x00, 0x00},
                                           {0x32, 0x32, 0xC8},
                                           {0x32, 0xC8, 0x32},
                                           {0x32, 0xC8, 0xC8},
                                           {0xC8, 0x32, 0x32},
                                           {0xC8, 0x32, 0xC8},
                                           {0xC8, 0xC8, 0x32},
                                           {0xC8, 0xC8, 0xC8},
                                           {0x64, 0x64, 0x64},
                                           {0x00, 0x00, 0xFF},
                                           {0x00, 0xFF, 0x00},
                                           {0x00, 0xFF, 0xFF},
                                           {0xFF, 0x00, 0x00},
                                           {0xFF, 0x00, 0xFF},
                                           {0xFF, 0xFF, 0x00},
                                           {0xFF, 0xFF, 0xFF}}};

struct LayerColorIndex {
  int number;
  int color;  // index into kPalette
};

// The usual colours of the standard layers of a board. The inner copper
// layers 2..15 are shown as below.
constexpr LayerColorIndex kStandardColors[] = {
    {1, 4},  {16, 1}, {17, 2}, {18, 2}, {19, 6}, {20, 15}, {21, 7}, {22, 7}, {23, 15}, {24, 15},
    {25, 7}, {26, 7}, {27, 7}, {28, 7}, {29, 7}, {30, 7},  {31, 7}, {32, 7}, {33, 6},  {34, 6},
    {35, 7}, {36, 7}, {37, 7}, {38, 7}, {39, 4}, {40, 1},  {41, 4}, {42, 1}, {43, 2},  {44, 7},
    {45, 7}, {46, 3}, {47, 7}, {48, 7}, {49, 7}, {51, 7},  {52, 7}};

// Indexed by layer - 2, so it needs one entry for each layer from 2 to 15: layer 5 takes entry 3,
// which is palette colour 5.
constexpr int kInnerLayerColors[] = {1, 4, 2, 5, 3, 6, 9, 12, 10, 13, 11, 14, 8, 15};

}  // namespace

// Layer 100 is in neither table and gets 9 + 100 % 6 = 13. A negative number counts as 0, as its
// remainder could otherwise take the index below 9.
Rgb LayerColor(int layer) {
  for (const LayerColorIndex& standard : kStandardColors)
    if (standard.number == layer) return kPalette[static_cast<std::size_t>(standard.color)];
  if (layer >= 2 && layer <= 15)
    return kPalette[static_cast<std::size_t>(kInnerLayerColors[layer - 2])];
  // The bright colours but white, so that layer 199 stands out from 198.
  return kPalette[static_cast<std::size_t>(9 + (layer < 0 ? 0 : layer) % 6)];
}

std::string ColorText(Rgb color) {
  // Seven characters and the terminating null: each byte gives two digits, as in #3232c8.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
  return text;
}

LayerNames::LayerNames() {
  // Slot 0 stays empty, so that a layer's number is its index.
  for (int layer = 1; layer <= kLastLayer; ++layer)
    names_[static_cast<std::size_t>(layer)] = StandardLayerName(layer);
}

int LayerNames::Find(std::string_view name) const {
  // Goes up from 1, so of two layers with the same name the lower number is found.
  for (int layer = 1; layer <= kLastLayer; ++layer)
    if (EqualsIgnoringCase(names_[static_cast<std::size_t>(layer)], name)) return layer;
  return 0;
}

// A number outside 1 to kLastLayer is ignored, and a longer name is cut to its first 64
// characters.
void LayerNames::Define(int layer, std::string_view name) {
  constexpr std::size_t kLongestName = 64;
  if (layer >= 1 && layer <= kLastLayer)
    names_[static_cast<std::size_t>(layer)] = std::string(name.substr(0, kLongestName));
}

}  // namespace pixtrace
