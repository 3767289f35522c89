/*
 * Formats the same made-up lines through WriteInOrder on one thread and on several, and expects
 * equal blocks, equal beforeItem calls and an equal error. Convert does one run on objects of its
 * own: FormatItem derives an item's lines from its number, and RecordingFile keeps the blocks in a
 * Written that outlives the ScriptFile. The run on one thread serves as the reference for the
 * others. A last test compares AppendLines with a LineWriter given the same text.
 */
#include "io/lines_in_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "io/line_writer.h"
#include "os/platform-fake.h"

namespace pixtrace {
namespace {

// Every block the script file hands over, and a write that fails.
struct Written {
  std::vector<std::string> blocks;
  int failingWrite = -1;  // the index of the write that fails, none when -1
};

class RecordingFile : public OutputFile {
 public:
  explicit RecordingFile(Written& written) : written_(written) {}
  FileError Write(const char* data, std::size_t size) override {
    if (static_cast<int>(written_.blocks.size()) == written_.failingWrite) {
      // The placeholder moves the count past failingWrite, so a write tried after the failure
      // would be recorded and show up in the comparison.
      written_.blocks.emplace_back("<failed>");
      return ErrorNumber::diskFull;
    }
    written_.blocks.emplace_back(data, size);
    return std::nullopt;
  }
  FileError Close() override { return std::nullopt; }

 private:
  Written& written_;
};

// Items of lines of many lengths: some items without a line, some with
// hundreds, lines from 1 to 400 characters, so that blocks end inside
// lines, between a line and its end, and on item ends.
void FormatItem(LineWriter& sink, int64_t item, int64_t failingItem) {
  // The lines depend on the item number alone, so it does not matter which thread formats an item.
  // The 1 added keeps item 0 from starting at zero, where the shifts below would stay.
  uint64_t x = static_cast<uint64_t>(item) * 0x9E3779B97F4A7C15ULL + 1;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  const int lines = item % 11 == 0 ? 0 : static_cast<int>(next() % 300);
  for (int i = 0; i < lines; ++i) {
    // An item without lines would not get here; 3, 777 and 1400 are no multiples of 11. Half the
    // item's lines are out when the error is raised.
    if (item == failingItem && i == lines / 2) RaiseError(ErrorNumber::subscriptOutOfRange);
    const std::size_t size = 1 + next() % 400;
    std::string line(size, static_cast<char>('a' + item % 26));
    line.replace(0, std::min<std::size_t>(size, 12), std::to_string(item * 1000 + i));
    char* start = sink.Begin();
    std::memcpy(start, line.data(), size);
    sink.End(start + size);
  }
}

struct Outcome {
  Written written;
  std::vector<int64_t> before;
  std::optional<ErrorNumber> error;
};

Outcome Convert(int threads, int64_t itemsPerTask, int failingWrite, int64_t failingItem) {
  FakePlatform platform;
  Outcome outcome;
  outcome.written.failingWrite = failingWrite;
  ScriptFile out(platform);
  out.OpenOn(std::make_unique<RecordingFile>(outcome.written));
  out.Put("PREAMBLE");
  out.LineEnd();
  try {
    WriteInOrder(
        out, {1, 1500, itemsPerTask, threads},
        [&](ScriptFile& file) -> ItemWriter {
          // Held by a shared_ptr because a std::function must be copyable, and the LineWriter has
          // to live as long as the function that uses it.
          auto lines = std::make_shared<LineWriter>(file, 512);
          return [lines, failingItem](int64_t item) { FormatItem(*lines, item, failingItem); };
        },
        [&](int64_t item) { outcome.before.push_back(item); });
    out.Put("CLOSING");
    out.LineEnd();
    // Close stands inside the try so that a RunError it raises becomes part of the outcome too.
    out.Close();
  } catch (const RunError& error) {
    outcome.error = error.number;
    out.CloseQuietly();
  }
  return outcome;
}

struct Case {
  const char* name;
  int failingWrite;
  int64_t failingItem;
};

class WriteInOrderTest : public ::testing::TestWithParam<Case> {};

TEST_P(WriteInOrderTest, SameBlocksItemsAndErrorAtEveryThreadCount) {
  const Case& c = GetParam();
  const Outcome alone = Convert(1, 1, c.failingWrite, c.failingItem);
  // Without this check a case whose failure is never reached would compare two successful runs and
  // pass for nothing.
  if (c.failingWrite >= 0 || c.failingItem >= 0) {
    ASSERT_TRUE(alone.error.has_value());
  }
  for (const int threads : {2, 3, 7, 16}) {
    for (const int64_t perTask : {1, 5, 64}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, " << perTask << " per task");
      const Outcome together = Convert(threads, perTask, c.failingWrite, c.failingItem);
      // The blocks are compared as separate strings, so a block that ends at another byte fails
      // the test even when the whole text is the same.
      EXPECT_EQ(together.written.blocks, alone.written.blocks);
      EXPECT_EQ(together.before, alone.before);
      EXPECT_EQ(together.error, alone.error);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteInOrderTest,
    ::testing::Values(Case{"AllWritten", -1, -1}, Case{"FirstWriteFails", 0, -1},
                      Case{"WriteFailsMidway", 37, -1}, Case{"ItemFailsEarly", -1, 3},
                      Case{"ItemFailsMidway", -1, 777}, Case{"WriteFailsBeforeItemFails", 5, 1400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteInOrder, AppendLinesGivesTheBlocksOfAppendLine) {
  FakePlatform platform;
  Written one, all;
  ScriptFile lineByLine(platform), atOnce(platform);
  lineByLine.OpenOn(std::make_unique<RecordingFile>(one));
  atOnce.OpenOn(std::make_unique<RecordingFile>(all));
  std::string text;
  LineWriter lines(lineByLine, 128);
  for (int i = 0; i < 40000; ++i) {
    const std::string line(static_cast<std::size_t>(1 + (i * 37) % 97),
                           static_cast<char>('A' + i % 26));
    char* start = lines.Begin();
    std::memcpy(start, line.data(), line.size());
    lines.End(start + line.size());
    text += line + "\r\n";
  }
  // The lines come to about 2 MB, several times a 256 KiB buffer, so the single call has to split
  // the text into blocks where the line by line writing did.
  atOnce.AppendLines(text.data(), text.size());
  lineByLine.Close();
  atOnce.Close();
  EXPECT_EQ(all.blocks, one.blocks);
}

}  // namespace
}  // namespace pixtrace
