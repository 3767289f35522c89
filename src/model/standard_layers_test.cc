/*
 * Checks the layer lookups against literal values: listed pairs in both directions, spellings that
 * must or must not match, and the side of each number from 0 to 255.
 */
#include "model/standard_layers.h"

#include <gtest/gtest.h>

namespace pixtrace {
namespace {

TEST(StandardLayers, NamesAndNumbersBothWays) {
  const struct {
    const char* name;
    int layer;
  } kCases[] = {
      {"Top", 1},        {"Route2", 2},     {"Route15", 15},   {"Bottom", 16},   {"tPlace", 21},
      {"bPlace", 22},    {"tOrigins", 23},  {"bOrigins", 24},  {"tNames", 25},   {"bNames", 26},
      {"tValues", 27},   {"bValues", 28},   {"tStop", 29},     {"bStop", 30},    {"tCream", 31},
      {"bCream", 32},    {"tFinish", 33},   {"bFinish", 34},   {"tGlue", 35},    {"bGlue", 36},
      {"tTest", 37},     {"bTest", 38},     {"tKeepout", 39},  {"bKeepout", 40}, {"tRestrict", 41},
      {"bRestrict", 42}, {"vRestrict", 43}, {"Drills", 44},    {"Holes", 45},    {"Milling", 46},
      {"Measures", 47},  {"Document", 48},  {"Reference", 49}, {"tDocu", 51},    {"bDocu", 52}};
  for (const auto& c : kCases) {
    EXPECT_EQ(FindStandardLayer(c.name), c.layer) << c.name;
    EXPECT_EQ(StandardLayerName(c.layer), c.name) << c.layer;
  }
}

TEST(StandardLayers, AnyCaseButNoOtherSpelling) {
  EXPECT_EQ(FindStandardLayer("TPLACE"), 21);
  EXPECT_EQ(FindStandardLayer("tstop"), 29);
  EXPECT_EQ(FindStandardLayer("route7"), 7);
  // "Route1" and "Route16" lie just outside the built range 2..15. "tPlace " shows that a trailing
  // blank counts, and "21" that a number is not accepted as a name.
  for (const char* unknown : {"", "tSilk", "Route1", "Route16", "Route", "tPlace ", "21", "BMP198"})
    EXPECT_EQ(FindStandardLayer(unknown), 0) << unknown;
  EXPECT_EQ(StandardLayerName(100), "");
  EXPECT_EQ(StandardLayerName(199), "");
}

TEST(StandardLayers, BottomSide) {
  int bottom[256] = {};
  // Layers not listed stay 0, so the loop below also shows that even layers such as 20, 44 and 48
  // are not taken for bottom ones.
  for (int layer : {16, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 52}) bottom[layer] = 1;
  for (int layer = 0; layer <= 255; ++layer)
    EXPECT_EQ(IsBottomLayer(layer), bottom[layer] == 1) << layer;
  EXPECT_EQ(StopLayerOfSilk(21), 29);
  EXPECT_EQ(StopLayerOfSilk(22), 30);
  // A stop layer is not silkscreen, so it has no stop layer of its own.
  EXPECT_EQ(StopLayerOfSilk(29), 0);
  EXPECT_EQ(StopLayerOfSilk(1), 0);
}

}  // namespace
}  // namespace pixtrace
