#pragma once

#include <cstddef>
#include <vector>

#include "io/files.h"

namespace pixtrace {

// Builds the script's lines one at a time where it costs least: straight in
// the file's buffer while the buffer has room, else in a line of its own
// that is appended whole. Either way the file gets the same bytes in the
// same blocks, with the same flushes and errors.
class LineWriter {
 public:
  // `most`: the most one line may take, counting whatever fixed-size copies
  // write past its end.
  LineWriter(ScriptFile& out, std::size_t most) : out_(out), own_(most, ' '), most_(most) {}

  // Where the next line is built; it has room for `most` characters.
  char* Begin() {
    char* room = out_.LineRoom(most_);
    start_ = room != nullptr ? room : own_.data();
    return start_;
  }
  // Ends the line begun last, whose characters end at `end`, with its line
  // end. Nothing of a line begun and not ended reaches the file.
  void End(char* end) {
    if (start_ == own_.data()) {
      out_.AppendLine(start_, static_cast<std::size_t>(end - start_));
    } else {
      out_.EndLineAt(end);
    }
  }

 private:
  ScriptFile& out_;
  std::vector<char> own_;
  std::size_t most_;
  char* start_ = nullptr;
};

}  // namespace pixtrace
