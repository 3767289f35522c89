#include "io/line_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "os/platform-fake.h"
#include "support/error_of.h"

namespace pixtrace {
namespace {

using test::ErrorOf;

// Where the disk fails and what reaches it: the line at which the error is
// raised and the file's bytes, for lines of many lengths around the
// buffer's edge.
struct FailingRun {
  long lineOfError = -1;
  std::optional<ErrorNumber> error;
  std::string contents;
  int column = -1;
};

// Lines written in pieces with Append and LineEnd, through a writer that
// builds them in the buffer where it has room, and through one whose lines
// never fit the buffer and so are always appended whole.
enum class LineRoad { pieces, inBuffer, ownLine };

constexpr std::size_t kLongerThanTheBuffer = 1 << 20;

FailingRun WriteUntilFailure(long after, LineRoad road) {
  FakePlatform platform;
  BitmapFile bitmap(platform);
  ScriptFile script(platform);
  platform.writeFailsAfter = after;
  platform.writeError = ErrorNumber::diskFull;
  script.Open("BMP.SCR", bitmap);
  const std::string text(200, 'x');
  LineWriter writer(script, road == LineRoad::ownLine ? kLongerThanTheBuffer : text.size());
  FailingRun run;
  long line = 0;
  run.error = ErrorOf([&] {
    for (; line < 20000; ++line) {
      const std::size_t size = static_cast<std::size_t>(line * 7 % 131);
      if (road == LineRoad::pieces) {
        script.Append(text.data(), size);
        script.LineEnd();
      } else {
        char* room = writer.Begin();
        std::memcpy(room, text.data(), text.size());  // more than the line
        writer.End(room + size);
      }
    }
  });
  run.lineOfError = line;
  run.column = script.column();
  script.CloseQuietly();
  run.contents = platform.files["BMP.SCR"];
  return run;
}

// Lines built in the buffer's free room, or in the writer's own line, fail
// at the same line and byte as lines appended in pieces.
TEST(LineWriter, LinesFailAtTheSameLineAndByteAsPieces) {
  for (long after : {-1L, 0L, 1L, 262143L, 262144L, 262145L, 524287L, 524288L, 700001L}) {
    SCOPED_TRACE(after);
    for (long shift = 0; shift < 140; shift += 13) {
      const long at = after < 0 ? after : after + shift;
      const FailingRun pieces = WriteUntilFailure(at, LineRoad::pieces);
      for (LineRoad road : {LineRoad::inBuffer, LineRoad::ownLine}) {
        const FailingRun lines = WriteUntilFailure(at, road);
        EXPECT_EQ(lines.error, pieces.error);
        EXPECT_EQ(lines.lineOfError, pieces.lineOfError);
        EXPECT_EQ(lines.column, pieces.column);
        ASSERT_EQ(lines.contents, pieces.contents);
      }
    }
  }
}

// A line begun and not ended leaves nothing in the file.
TEST(LineWriter, ALineNotEndedIsNotWritten) {
  FakePlatform platform;
  BitmapFile bitmap(platform);
  ScriptFile script(platform);
  script.Open("BMP.SCR", bitmap);
  LineWriter writer(script, 16);
  char* p = writer.Begin();
  std::memcpy(p, "GRID;", 5);
  writer.End(p + 5);
  std::memcpy(writer.Begin(), "RECT", 4);
  script.Close();
  EXPECT_EQ(platform.files["BMP.SCR"], "GRID;\r\n");
}

TEST(LineWriter, ALineOnAClosedFileIsBadFileNumber) {
  FakePlatform platform;
  ScriptFile script(platform);
  LineWriter writer(script, 8);
  char* p = writer.Begin();
  p[0] = 'x';
  EXPECT_EQ(ErrorOf([&] { writer.End(p + 1); }), ErrorNumber::badFileNumber);
}

}  // namespace
}  // namespace pixtrace
