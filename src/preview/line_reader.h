#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "os/platform.h"

namespace pixtrace {

// Reads a text file line by line through one fixed buffer, so the memory
// needed does not grow with the file. Lines end with LF or CR LF; the last
// one needs no line end. A line longer than kLongestLine is refused as soon
// as that many bytes have been seen, never read whole.
class LineReader {
 public:
  static constexpr std::size_t kLongestLine = 65536;

  static constexpr std::size_t kBufferSize = 1 << 20;

  // A buffer of `bufferSize` bytes, or the least that holds the longest line.
  explicit LineReader(InputFile& file, std::size_t bufferSize = kBufferSize);

  // The next line without its line end; false after the last one. Throws
  // ScriptFault for a line too long or a file that cannot be read.
  bool Next(std::string_view& line);
  // The number of the line Next gave last (0 before the first).
  int64_t LineNumber() const { return lineNumber_; }
  // Whether the file held any byte at all.
  bool SawAnyByte() const { return sawByte_; }

 private:
  bool Fill();

  InputFile& file_;
  std::size_t size_;
  std::unique_ptr<char[]> buffer_;  // not cleared: only what was read is used
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool sawByte_ = false;
  int64_t lineNumber_ = 0;
};

}  // namespace pixtrace
