#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "os/platform-fake.h"
#include "support/bmp_writer.h"

namespace pixtrace {
namespace {

using testing::MakeBitmap;

constexpr double kWholeImage = 1e9;
constexpr double kLineByLine = 1;

struct Outcome {
  int status;
  std::string script;
  std::string output;
  std::string diagnostics;
};

Outcome Convert(const std::string& bitmap, std::vector<std::string> options, double memory) {
  FakePlatform fake;
  fake.files["p.bmp"] = bitmap;
  fake.freeMemory = memory;
  options.push_back("p.bmp");
  const int status = RunCommandLine(fake, options);
  return {status, fake.files["BMP.SCR"], fake.output, fake.diagnostics};
}

std::string Logo() {
  return MakeBitmap({23, 17, 4, [](int c, int r) { return (c * 3 + r * 5) / 7 % 4; }});
}

// A layer's name is its number, in any case.
TEST(Layers, ANameWritesTheScriptOfItsNumber) {
  for (double memory : {kWholeImage, kLineByLine}) {
    const Outcome byNumber = Convert(Logo(), {"-q", "--layer", "21", "--value", "2"}, memory);
    ASSERT_EQ(byNumber.status, kExitSuccess) << byNumber.diagnostics;
    for (const char* name : {"tPlace", "TPLACE", "tplace"}) {
      const Outcome byName = Convert(Logo(), {"-q", "--layer", name, "--value", "2"}, memory);
      ASSERT_EQ(byName.status, kExitSuccess) << byName.diagnostics;
      EXPECT_EQ(byName.script, byNumber.script) << name;
    }
  }
}

}  // namespace
}  // namespace pixtrace
