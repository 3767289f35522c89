#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "os/platform.h"

namespace pixtrace {

// Reads a text file line by line through one buffer, so the memory needed
// does not grow with the file: only a line longer than the buffer makes it
// grow, to hold that line. Lines end with LF or CR LF; the last one needs no
// line end. A line longer than kLongestLine is refused as soon as that many
// bytes have been seen, never read whole. The longest line holds a WIRE
// path of some 70000 corners as the program writes them (one outline of a
// detailed logo), and stays small beside a preview's bands.
class LineReader {
 public:
  static constexpr std::size_t kLongestLine = std::size_t{2} << 20;

  static constexpr std::size_t kBufferSize = 1 << 20;
  // The least buffer, whatever is asked.
  static constexpr std::size_t kSmallestBuffer = (1 << 16) + 2;

  // A buffer of `bufferSize` bytes (at least kSmallestBuffer) to begin with.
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
  void Grow();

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
