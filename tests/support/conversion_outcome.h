#pragma once

// A conversion by options run in process on the fake platform, for the
// tests that hold two roads of the conversion to the same bytes: the
// script, the exit status and what was printed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/conversion.h"
#include "cli/options.h"
#include "os/platform-fake.h"

namespace pixtrace::testing {

// Free memory that takes whole-image mode, and line by line.
inline constexpr double kWholeImage = 1e9;
inline constexpr double kLineByLine = 1;

struct ConversionOutcome {
  int status = 0;
  std::string script;  // "(none)" where out.scr was not left
  std::string output;
  std::string diagnostics;
};

// Converts `picture` as p.bmp with `options` (which name out.scr), where
// `oldScript` (if any) is out.scr before.
inline ConversionOutcome ConvertOnRoad(const std::string& picture, std::vector<std::string> options,
                                       double freeMemory, GridRoad road, long writeFailsAfter,
                                       const char* oldScript = nullptr) {
  FakePlatform fake;
  fake.files["p.bmp"] = picture;
  if (oldScript != nullptr) fake.files["out.scr"] = oldScript;
  fake.freeMemory = freeMemory;
  fake.writeFailsAfter = writeFailsAfter;
  options.push_back("p.bmp");
  ConversionOutcome run;
  run.status = RunConversion(fake, ParseCommandLine(options), nullptr, road);
  run.script = fake.files.count("out.scr") ? fake.files["out.scr"] : "(none)";
  run.output = fake.output;
  run.diagnostics = fake.diagnostics;
  return run;
}

inline void ExpectSameOutcome(const ConversionOutcome& one, const ConversionOutcome& other) {
  EXPECT_EQ(one.status, other.status);
  EXPECT_TRUE(one.script == other.script)
      << "script differs (" << one.script.size() << " and " << other.script.size() << " bytes)";
  EXPECT_EQ(one.output, other.output);
  EXPECT_EQ(one.diagnostics, other.diagnostics);
}

}  // namespace pixtrace::testing
