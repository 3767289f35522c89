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
    EXPECT_EQ(fault.message, "the line is longer than 65536 characters");
  }
  EXPECT_LE(file.given_, 1 << 20);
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

}  // namespace
}  // namespace pixtrace
