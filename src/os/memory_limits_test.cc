#include "os/memory_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace pixtrace {
namespace {

// Reads the system's files from a fixture folder that stands in for "/".
ReadTextFile FixtureRoot(const std::string& name) {
  std::string root = std::string(PIXTRACE_SOURCE_DIR) + "/src/os/memory_limits_fixtures/" + name;
  return [root](const std::string& path) -> std::optional<std::string> {
    std::ifstream file(root + path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
}

constexpr double kMemAvailable = 8000000.0 * 1024;  // the fixtures' usual meminfo

struct FreeMemoryCase {
  const char* name;
  const char* fixture;  // a folder of memory_limits_fixtures/
  ProcessLimits limits;
  double expected;
};

class FreeMemoryFromFixture : public ::testing::TestWithParam<FreeMemoryCase> {};

TEST_P(FreeMemoryFromFixture, IsTheSmallestRoom) {
  const FreeMemoryCase& c = GetParam();
  EXPECT_DOUBLE_EQ(FreeMemoryFrom(FixtureRoot(c.fixture), c.limits), c.expected);
}

// Asked whether so many bytes fit, the reading that stops early answers as
// the whole figure does (compared in single precision), at the figure, on
// either side of it and of its rounding, and far from it; where they fit
// the figure is the whole one.
TEST_P(FreeMemoryFromFixture, AskedForASizeAnswersAsTheWholeFigure) {
  const FreeMemoryCase& c = GetParam();
  const ReadTextFile read = FixtureRoot(c.fixture);
  const double whole = FreeMemoryFrom(read, c.limits);
  const auto single = static_cast<double>(static_cast<float>(whole));
  for (double bytes : {whole, single, std::nextafter(single, 0.0), std::nextafter(single, 1e300),
                       whole - 1, whole + 1, whole / 2, whole * 2, 0.0, 1.0, 4e5, 6e5, 1e9, 1e13}) {
    SCOPED_TRACE(::testing::Message() << "bytes " << bytes);
    const double figure = FreeMemoryFor(read, c.limits, bytes);
    EXPECT_EQ(bytes < static_cast<double>(static_cast<float>(figure)), bytes < single);
    if (bytes < single) {
      EXPECT_EQ(figure, whole);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FreeMemoryFromFixture,
    ::testing::Values(
        // The own group's memory.max less memory.current; "max" above it.
        FreeMemoryCase{"CgroupV2OwnLimit", "v2_own_limit", {}, 104857600.0 - 4857600},
        // Three levels; the grandparent's limit leaves the least.
        FreeMemoryCase{"CgroupV2Nested", "v2_nested", {}, 50000000.0 - 20000000},
        // "max" at every level: no limit, MemAvailable counts.
        FreeMemoryCase{"CgroupV2Max", "v2_no_limit", {}, kMemAvailable},
        // The mount's root is the container's group: its limit is the mount
        // point's own files.
        FreeMemoryCase{"CgroupV2Container", "v2_container", {}, 268435456.0 - 68435456},
        // More used than allowed leaves nothing, not a negative figure.
        FreeMemoryCase{"CgroupV2OverLimit", "v2_over_limit", {}, 0},
        FreeMemoryCase{"CgroupV2EscapedMountPoint", "v2_escaped_mount", {}, 3000000.0 - 1000000},
        // A group without its usage file is passed over, its parent counts.
        FreeMemoryCase{"CgroupV2MissingUsage", "v2_missing_usage", {}, 700000000.0 - 100000000},
        // Version 1 memory controller beside a unified mount without memory
        // files; the huge "unlimited" value of v1 is no smaller room.
        FreeMemoryCase{"CgroupV1Hybrid", "v1_hybrid", {}, 1073741824.0 - 73741824},
        // No meminfo: the system call's figure.
        FreeMemoryCase{
            "NoMeminfo", "no_meminfo", {123456789.0, std::nullopt, std::nullopt}, 123456789.0},
        FreeMemoryCase{"NothingKnown", "no_meminfo", {}, 0},
        // Each process limit less what the process uses of it.
        FreeMemoryCase{"AddressSpaceLimit",
                       "process_limits",
                       {std::nullopt, 1e9, std::nullopt},
                       1e9 - 100000.0 * 1024},
        FreeMemoryCase{
            "DataLimit", "process_limits", {std::nullopt, 1e9, 5e8}, 5e8 - 200000.0 * 1024},
        FreeMemoryCase{"LimitAboveAvailable",
                       "process_limits",
                       {std::nullopt, 1e12, std::nullopt},
                       kMemAvailable},
        // Without /proc/self/status the whole limit is counted as room.
        FreeMemoryCase{
            "LimitWithoutStatus", "v2_no_limit", {std::nullopt, 1e9, std::nullopt}, 1e9}),
    [](const ::testing::TestParamInfo<FreeMemoryCase>& test) { return test.param.name; });

// The files a reading opens: a size above a process limit needs none, one
// far below every figure reads each system text once (the status only
// where a process limit needs what the process uses of it).
TEST(FreeMemoryFor, ReadsOnlyWhatTheAnswerNeeds) {
  std::map<std::string, int> reads;
  const ReadTextFile fixture = FixtureRoot("v1_hybrid");
  const ReadTextFile read = [&](const std::string& path) {
    ++reads[path];
    return fixture(path);
  };
  EXPECT_LE(FreeMemoryFor(read, {std::nullopt, 1e6, std::nullopt}, 2e6), 2e6);
  EXPECT_TRUE(reads.empty());
  EXPECT_EQ(FreeMemoryFor(read, {}, 1.0), FreeMemoryFrom(fixture, {}));
  EXPECT_EQ(reads["/proc/self/mountinfo"], 1);
  EXPECT_EQ(reads["/proc/self/cgroup"], 1);
  EXPECT_EQ(reads["/proc/meminfo"], 1);
  EXPECT_EQ(reads.count("/proc/self/status"), 0u);
}

TEST(CgroupRoom, IsNoneWithoutAGroupOfThatVersion) {
  EXPECT_FALSE(CgroupRoom(FixtureRoot("v2_own_limit"), CgroupVersion::memoryController));
  EXPECT_FALSE(CgroupRoom(FixtureRoot("v1_hybrid"), CgroupVersion::unified));
  EXPECT_FALSE(CgroupRoom(FixtureRoot("v2_no_limit"), CgroupVersion::unified));
  EXPECT_FALSE(CgroupRoom(FixtureRoot("no_meminfo"), CgroupVersion::unified));
}

struct KibFieldCase {
  const char* text;
  std::optional<double> expected;
};

class KibFieldOf : public ::testing::TestWithParam<KibFieldCase> {};

TEST_P(KibFieldOf, ReadsTheNamedLineOnly) {
  EXPECT_EQ(KibField(GetParam().text, "MemAvailable"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, KibFieldOf,
    ::testing::Values(KibFieldCase{"MemAvailable:   10 kB\n", 10240.0},
                      KibFieldCase{"MemTotal: 1 kB\nMemAvailable:\t7 kB", 7168.0},
                      // A name that only ends with the one asked for.
                      KibFieldCase{"XMemAvailable: 5 kB\nMemAvailable: 6 kB\n", 6144.0},
                      KibFieldCase{"XMemAvailable: 5 kB\n", std::nullopt},
                      KibFieldCase{"MemAvailable:\nMemTotal: 3 kB\n", std::nullopt},
                      KibFieldCase{"", std::nullopt}));

}  // namespace
}  // namespace pixtrace
