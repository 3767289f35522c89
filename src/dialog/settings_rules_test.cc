/*
 * Checks the rules that turn dialog answers into RunSettings and UnitNames, calling each setter
 * and comparing both the stored value and the returned flag. The flag counts as much as the value,
 * since false marks an answer that was replaced. In the second test one RunSettings passes through
 * the scale, wire width, layer and filter checks in turn, so a few of them rest on what an earlier
 * call left.
 */
#include "dialog/settings_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/run_error.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

TEST(SettingsRules, ResolutionGivesBothScalesInSinglePrecisionAndInch) {
  struct Case {
    float dpi;
    float scale;
    bool taken;
  };
  // The expected scale is divided in double and then rounded to float, and is compared exactly. A
  // negative resolution is taken as it is and gives a negative scale; 0 counts as 600 and reports
  // false.
  for (Case c : std::vector<Case>{{300, static_cast<float>(1.0 / 300), true},
                                  {-300, static_cast<float>(-1.0 / 300), true},
                                  {0, static_cast<float>(1.0 / 600), false}}) {
    SCOPED_TRACE(c.dpi);
    RunSettings settings;
    UnitNames units;
    EXPECT_EQ(SetResolution(settings, units, c.dpi), c.taken);
    EXPECT_EQ(settings.scaleX, c.scale);
    EXPECT_EQ(settings.scaleY, c.scale);
    EXPECT_EQ(units.gridUnit(), "INCH");
  }
  RunSettings settings;
  UnitNames units;
  try {
    // 1 / 1e-40 is about 1e40, beyond the largest float of about 3.4e38, so the call must raise
    // and not store an infinity.
    SetResolution(settings, units, 1e-40f);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, ErrorNumber::overflow);
  }
}

TEST(SettingsRules, ReplacementsOfUnitScalesLayerAndFilter) {
  UnitNames units;
  EXPECT_TRUE(SetGridUnit(units, 2));
  EXPECT_EQ(units.gridUnit(), "MM  ");
  // 'a' - '0' is 49, a number like any other outside 1..4. MM was set just before, so the check
  // after the loop shows that a refused unit leaves the old one in place.
  for (int32_t unit : {0, 5, -1, 'a' - '0'}) EXPECT_FALSE(SetGridUnit(units, unit));
  EXPECT_EQ(units.gridUnit(), "MM  ");

  RunSettings settings;
  SetScaleFactors(settings, 0, 0);
  EXPECT_EQ(settings.scaleX, 1.0f);
  EXPECT_EQ(settings.scaleY, 1.0f);
  SetScaleFactors(settings, 0.5f, 0);
  EXPECT_EQ(settings.scaleY, 0.5f);
  // Only a scale Y of 0 follows scale X; a negative one stays. Scale X is left at 2 for the wire
  // width below.
  SetScaleFactors(settings, 2, -3);
  EXPECT_EQ(settings.scaleY, -3.0f);
  SetWireWidth(settings);
  EXPECT_EQ(settings.wireWidth, 0.5f);

  struct Layer {
    int16_t answer, layer;
    bool taken;
  };
  // 199 is the odd case: the layer changes to 200 but the answer still counts as taken.
  for (Layer c : std::vector<Layer>{{1, 1, true},
                                    {198, 198, true},
                                    {199, 200, true},
                                    {255, 255, true},
                                    {0, 198, false},
                                    {-1, 198, false},
                                    {256, 198, false},
                                    {1000, 198, false}}) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(SetLayer(settings, c.answer), c.taken);
    EXPECT_EQ(settings.layer, c.layer);
  }

  struct Filter {
    std::optional<int32_t> answer;
    int32_t filter;
    bool taken;
  };
  for (const Filter& c : std::vector<Filter>{{255, 255, true},
                                             {0, 0, true},
                                             {256, 0, false},
                                             {-1, 0, false},
                                             {std::nullopt, 0, false}}) {
    // Starts from a value no case expects, so a 0 found afterwards was written by the call.
    settings.colorFilter = 7;
    EXPECT_EQ(SetColorFilter(settings, c.answer), c.taken);
    EXPECT_EQ(settings.colorFilter, c.filter);
  }
}

}  // namespace
}  // namespace pixtrace
