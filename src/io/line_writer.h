#pragma once

#include <cstddef>
#include <utility>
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
  // write past its end. `kind`: the lines it writes, counted by their kind
  // where the file is tallied (unknown: read).
  LineWriter(ScriptFile& out, std::size_t most, LineKind kind = LineKind::unknown)
      : out_(out), own_(most, ' '), most_(most), kind_(kind) {}

  // Where the next line is built; it has room for `most` characters.
  char* Begin() {
    char* room = out_.LineRoom(most_);
    start_ = room != nullptr ? room : own_.data();
    return start_;
  }
  // Lines written one after another straight in the buffer, for as long as
  // each has room there (see ScriptFile::LineRunRoom); the line that has
  // not goes through Begin and End.
  ScriptFile::LineRun RunRoom() { return out_.LineRunRoom(most_); }
  void EndRun(char* end, int64_t lines, bool marked) { out_.EndLineRun(end, lines, kind_, marked); }
  // Whether the file's echo takes lines handed over (HandOver).
  bool HandsOver() const { return out_.HandOverEcho() != nullptr; }
  // The lines that `write` writes, where HandsOver, handed over to the
  // file's echo as `lines` (ScriptEcho::HandOver) once `write` has added
  // their pairs to them. A failure among them is handed over as lines not
  // known.
  template <typename Write>
  void HandOver(HandedLines& lines, Write write) {
    ScriptEcho& echo = *out_.HandOverEcho();
    echo.StartHandOver(out_.Position());
    try {
      write();
    } catch (...) {
      lines.broken = true;
      echo.HandOver(out_.Position(), std::move(lines));
      throw;
    }
    echo.HandOver(out_.Position(), std::move(lines));
  }
  // Ends the line begun last, whose characters end at `end`, with its line
  // end. Nothing of a line begun and not ended reaches the file. `marked`:
  // the line may hold an overflowed field's mark (it is read for it).
  void End(char* end, bool marked = true) {
    if (start_ == own_.data()) {
      out_.AppendLine(start_, static_cast<std::size_t>(end - start_), kind_, marked);
    } else {
      out_.EndLineAt(end, kind_, marked);
    }
  }

 private:
  ScriptFile& out_;
  std::vector<char> own_;
  std::size_t most_;
  LineKind kind_;
  char* start_ = nullptr;
};

}  // namespace pixtrace
