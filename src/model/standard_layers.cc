/*
 * Translates between layer numbers and names in both directions and tells which side a layer is
 * on, using one constant table and a few number ranges. The inner copper names are built on
 * demand, so both lookups treat that range apart from the table. A failed lookup gives an empty
 * string or 0, values that no layer here uses.
 */
#include "model/standard_layers.h"

#include "base/ascii_case.h"

namespace pixtrace {

namespace {

struct StandardLayer {
  int number;
  std::string_view name;
};

// The inner copper layers 2..15 are "Route2".."Route15", made by number.
constexpr StandardLayer kStandardLayers[] = {
    {1, "Top"},        {16, "Bottom"},    {17, "Pads"},      {18, "Vias"},      {19, "Unrouted"},
    {20, "Dimension"}, {21, "tPlace"},    {22, "bPlace"},    {23, "tOrigins"},  {24, "bOrigins"},
    {25, "tNames"},    {26, "bNames"},    {27, "tValues"},   {28, "bValues"},   {29, "tStop"},
    {30, "bStop"},     {31, "tCream"},    {32, "bCream"},    {33, "tFinish"},   {34, "bFinish"},
    {35, "tGlue"},     {36, "bGlue"},     {37, "tTest"},     {38, "bTest"},     {39, "tKeepout"},
    {40, "bKeepout"},  {41, "tRestrict"}, {42, "bRestrict"}, {43, "vRestrict"}, {44, "Drills"},
    {45, "Holes"},     {46, "Milling"},   {47, "Measures"},  {48, "Document"},  {49, "Reference"},
    {51, "tDocu"},     {52, "bDocu"}};

constexpr int kFirstInnerLayer = 2;
constexpr int kLastInnerLayer = 15;
constexpr int kBottomLayer = 16;
// tPlace..bRestrict come in pairs, the top one odd; so do tDocu and bDocu.
constexpr int kFirstPairedLayer = 21;
// The range stops before vRestrict (43), which has no partner, so the even-number rule cannot
// reach Drills (44) or Milling (46).
constexpr int kLastPairedLayer = 42;
constexpr int kBottomDocu = 52;

}  // namespace

std::string StandardLayerName(int layer) {
  if (layer >= kFirstInnerLayer && layer <= kLastInnerLayer) return "Route" + std::to_string(layer);
  for (const StandardLayer& standard : kStandardLayers)
    if (standard.number == layer) return std::string(standard.name);
  return std::string();
}

int FindStandardLayer(std::string_view name) {
  for (const StandardLayer& standard : kStandardLayers)
    if (EqualsIgnoringCase(standard.name, name)) return standard.number;
  // Each built name is compared whole: "route7" gives 7, while "Route07" and "Route16" match
  // nothing.
  for (int layer = kFirstInnerLayer; layer <= kLastInnerLayer; ++layer)
    if (EqualsIgnoringCase("Route" + std::to_string(layer), name)) return layer;
  return 0;
}

bool IsBottomLayer(int layer) {
  if (layer == kBottomLayer || layer == kBottomDocu) return true;
  // Of the pairs the even number is the bottom one: 22 passes, 21 fails on parity.
  return layer >= kFirstPairedLayer + 1 && layer <= kLastPairedLayer && layer % 2 == 0;
}

// Names and docu layers (25, 51) get 0 too.
int StopLayerOfSilk(int layer) {
  constexpr int kTopPlace = 21, kBottomPlace = 22, kTopStop = 29, kBottomStop = 30;
  if (layer == kTopPlace) return kTopStop;
  if (layer == kBottomPlace) return kBottomStop;
  return 0;
}

}  // namespace pixtrace
