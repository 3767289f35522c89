#include "preview/layer_colors.h"

#include <cstdio>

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

struct StandardLayer {
  int number;
  std::string_view name;
  int color;  // index into kPalette
};

// The standard layers of a board, with their usual colours. The inner
// copper layers 2..15 are named "Route2".."Route15" and shown as below.
constexpr StandardLayer kStandardLayers[] = {
    {1, "Top", 4},        {16, "Bottom", 1},     {17, "Pads", 2},      {18, "Vias", 2},
    {19, "Unrouted", 6},  {20, "Dimension", 15}, {21, "tPlace", 7},    {22, "bPlace", 7},
    {23, "tOrigins", 15}, {24, "bOrigins", 15},  {25, "tNames", 7},    {26, "bNames", 7},
    {27, "tValues", 7},   {28, "bValues", 7},    {29, "tStop", 7},     {30, "bStop", 7},
    {31, "tCream", 7},    {32, "bCream", 7},     {33, "tFinish", 6},   {34, "bFinish", 6},
    {35, "tGlue", 7},     {36, "bGlue", 7},      {37, "tTest", 7},     {38, "bTest", 7},
    {39, "tKeepout", 4},  {40, "bKeepout", 1},   {41, "tRestrict", 4}, {42, "bRestrict", 1},
    {43, "vRestrict", 2}, {44, "Drills", 7},     {45, "Holes", 7},     {46, "Milling", 3},
    {47, "Measures", 7},  {48, "Document", 7},   {49, "Reference", 7}, {51, "tDocu", 7},
    {52, "bDocu", 7}};

constexpr int kInnerLayerColors[] = {1, 4, 2, 5, 3, 6, 9, 12, 10, 13, 11, 14, 8, 15};

}  // namespace

Rgb LayerColor(int layer) {
  for (const StandardLayer& standard : kStandardLayers)
    if (standard.number == layer) return kPalette[static_cast<std::size_t>(standard.color)];
  if (layer >= 2 && layer <= 15)
    return kPalette[static_cast<std::size_t>(kInnerLayerColors[layer - 2])];
  // The bright colours but white, so that layer 199 stands out from 198.
  return kPalette[static_cast<std::size_t>(9 + (layer < 0 ? 0 : layer) % 6)];
}

std::string ColorText(Rgb color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
  return text;
}

LayerNames::LayerNames() {
  for (const StandardLayer& standard : kStandardLayers)
    names_[static_cast<std::size_t>(standard.number)] = standard.name;
  for (int layer = 2; layer <= 15; ++layer)
    names_[static_cast<std::size_t>(layer)] = "Route" + std::to_string(layer);
}

int LayerNames::Find(std::string_view name) const {
  for (int layer = 1; layer <= kLastLayer; ++layer)
    if (EqualsIgnoringCase(names_[static_cast<std::size_t>(layer)], name)) return layer;
  return 0;
}

void LayerNames::Define(int layer, std::string_view name) {
  constexpr std::size_t kLongestName = 64;
  if (layer >= 1 && layer <= kLastLayer)
    names_[static_cast<std::size_t>(layer)] = std::string(name.substr(0, kLongestName));
}

}  // namespace pixtrace
