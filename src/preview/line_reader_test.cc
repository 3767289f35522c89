#include "preview/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "preview/script_fault.h"

namespace pixtrace {
namespace {

// A file of `size` bytes given out in small reads of at most `step`:
// `text` repeated.
class RepeatingFile : public InputFile {
 public:
  RepeatingFile(std::string text, long long size, std::size_t step)
      : text_(std::move(text)), left_(size), step_(step) {}
  ReadResult Read(unsigned char* buffer, std::size_t size) override {
    const auto count = static_cast<std::size_t>(
        std::min<long long>(left_, static_cast<long long>(std::min(size, step_))));
    for (std::size_t i = 0; i < count; ++i)
      buffer[i] = static_cast<unsigned char>(text_[(given_ + i) % text_.size()]);
    given_ += count;
    left_ -= static_cast<long long>(count);
    return {count, std::nullopt};
  }
  long long given_ = 0;

 private:
  std::string text_;
  long long left_;
  std::size_t step_;
};

TEST(LineReader, GivesEveryLineAcrossBufferRefills) {
  const std::string line = "RECT (    -0.500000      0.500000) (     1.500000       1.500000);\r\n";
  const long long lines = 50000;
  RepeatingFile file(line, lines * static_cast<long long>(line.size()), 7777);
  LineReader reader(file, 0);  // the smallest buffer
  std::string_view got;
  long long count = 0;
  while (reader.Next(got)) {
    ASSERT_EQ(got, line.substr(0, line.size() - 2)) << count;
    ++count;
  }
  EXPECT_EQ(count, lines);
  EXPECT_EQ(reader.LineNumber(), lines);
}

// A line of a gigabyte is refused after the longest line's worth, without
// reading the rest.
TEST(LineReader, RefusesAGigabyteLineEarly) {
  RepeatingFile file("A", 1LL << 30, 1 << 16);
  LineReader reader(file, 1 << 20);
  std::string_view got;
  try {
    reader.Next(got);
    FAIL() << "no fault";
  } catch (const ScriptFault& fault) {
    EXPECT_EQ(fault.line, 1);
    EXPECT_EQ(fault.message, "the line is longer than 2097152 characters");
  }
  EXPECT_LE(file.given_, static_cast<long long>(LineReader::kLongestLine + 2));
}

TEST(LineReader, KeepsTheLongestLineAndEmptyLines) {
  const std::string longest(LineReader::kLongestLine, 'x');
  const std::string text = "\n" + longest + "\r\n\r\nlast";
  RepeatingFile file(text, static_cast<long long>(text.size()), 1000);
  LineReader reader(file, 0);
  std::string_view got;
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got, "");
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got, longest);
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got, "");
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got, "last");
  EXPECT_FALSE(reader.Next(got));
  EXPECT_TRUE(reader.SawAnyByte());
}

// Short lines of `size` bytes in all, the last one ended.
std::string ShortLines(std::size_t size) {
  std::string text(size, 'a');
  for (std::size_t at = 99; at < size; at += 100) text[at] = '\n';
  if (size > 0) text.back() = '\n';
  return text;
}

// Reads the lines before the long one; false if the file ended first.
bool SkipShortLines(LineReader& reader, std::string_view& got) {
  while (reader.Next(got))
    if (got.size() > 100) return true;
  return false;
}

// A line longer than the buffer (a long WIRE path) makes it grow, from the
// least buffer too, and the lines before and after it come as they are.
TEST(LineReader, GrowsItsBufferForALongLine) {
  for (const std::size_t bufferSize : {std::size_t{0}, std::size_t{1} << 20}) {
    std::string wire = "WIRE 0";
    while (wire.size() < 1500000) wire += " (   981.500000    456.500000)";
    wire += ";";
    const std::string text = ShortLines(250000) + wire + "\r\n" + wire + "\nend";
    RepeatingFile file(text, static_cast<long long>(text.size()), 4096);
    LineReader reader(file, bufferSize);
    std::string_view got;
    ASSERT_TRUE(SkipShortLines(reader, got));
    EXPECT_EQ(got, wire);
    ASSERT_TRUE(reader.Next(got));
    EXPECT_EQ(got, wire);
    ASSERT_TRUE(reader.Next(got));
    EXPECT_EQ(got, "end");
    EXPECT_FALSE(reader.Next(got));
  }
}

// The longest line ending in CR LF, wherever its line end falls in the
// buffer: `shift` bytes after the place where its CR is the buffer's last
// byte.
struct LineEndPlace {
  std::size_t bufferSize;
  std::size_t shift;
};

class LongestLineEnd : public testing::TestWithParam<LineEndPlace> {};

TEST_P(LongestLineEnd, IsAcceptedWhereverItFalls) {
  const LineEndPlace place = GetParam();
  const std::size_t size = std::max(place.bufferSize, LineReader::kLongestLine + 2);
  const std::string longest(LineReader::kLongestLine, 'x');
  const std::string text =
      ShortLines(size - LineReader::kLongestLine - 1 + place.shift) + longest + "\r\nend\n";
  RepeatingFile file(text, static_cast<long long>(text.size()), text.size());
  LineReader reader(file, place.bufferSize);
  std::string_view got;
  ASSERT_TRUE(SkipShortLines(reader, got));
  EXPECT_EQ(got, longest);
  ASSERT_TRUE(reader.Next(got));
  EXPECT_EQ(got, "end");
  EXPECT_FALSE(reader.Next(got));
}

INSTANTIATE_TEST_SUITE_P(Places, LongestLineEnd,
                         testing::Values(LineEndPlace{LineReader::kLongestLine + 2, 0},
                                         LineEndPlace{LineReader::kLongestLine + 2, 1},
                                         LineEndPlace{LineReader::kLongestLine + 2, 4},
                                         LineEndPlace{1 << 20, 0}, LineEndPlace{1 << 20, 1},
                                         LineEndPlace{1 << 20, 2}, LineEndPlace{1 << 20, 4},
                                         LineEndPlace{1 << 20, 100}, LineEndPlace{0, 0},
                                         LineEndPlace{0, 1}, LineEndPlace{0, 4}));

// One character more is too long, also when its CR is the buffer's last
// byte.
TEST(LineReader, RefusesALineOneLongerThanTheLongest) {
  const std::size_t size = LineReader::kLongestLine + 2;
  const std::string text = ShortLines(size - LineReader::kLongestLine - 2) +
                           std::string(LineReader::kLongestLine + 1, 'x') + "\r\n";
  RepeatingFile file(text, static_cast<long long>(text.size()), text.size());
  LineReader reader(file, size);
  std::string_view got;
  try {
    SkipShortLines(reader, got);
    FAIL() << "no fault";
  } catch (const ScriptFault& fault) {
    EXPECT_EQ(fault.message, "the line is longer than 2097152 characters");
  }
}

}  // namespace
}  // namespace pixtrace
