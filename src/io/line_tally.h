#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "os/platform.h"

namespace pixtrace {

// The RECT, CIRCLE and WIRE lines among some bytes, by their first
// letters, and whether a number field overflowed (the "%" mark, which the
// layout editor cannot read).
struct LineCounts {
  int64_t rectLines = 0;
  int64_t circleLines = 0;
  int64_t wireLines = 0;
  bool overflowedField = false;

  void Add(const LineCounts& more) {
    rectLines += more.rectLines;
    circleLines += more.circleLines;
    wireLines += more.wireLines;
    overflowedField = overflowedField || more.overflowedField;
  }
};

// A line whose kind its writer knows, counted without reading its bytes.
enum class LineKind : uint8_t { unknown, rect, circle, wire };

// Reads bytes written in this order, in pieces of any size, and counts
// their lines by the first letters seen of the line being written.
class LineScan {
 public:
  void Count(const char* data, std::size_t size, LineCounts& counts);
  bool atLineStart() const { return at_ == At::lineStart; }

 private:
  // The first letters seen of the line being written, up to three.
  enum class At : uint8_t { lineStart, afterC, afterW, afterWI, inLine };
  At at_ = At::lineStart;
};

// What reached a script file: its bytes and its lines, whichever way they
// were built.
struct LineTally : LineCounts {
  int64_t bytes = 0;
  // Asked at the close, when given: true drops the script like an
  // overflowed field (a check of the whole picture that failed).
  std::function<bool()> refuseAtClose;
  // Where the bytes counted so far end: inside which line.
  LineScan scan;

  // Counts bytes written in this order, in pieces of any size, by reading
  // them.
  void Count(const char* data, std::size_t size) {
    bytes += static_cast<int64_t>(size);
    scan.Count(data, size, *this);
  }
  // Counts bytes whose lines were counted as they were built: `counts` of
  // them, `after` where they end.
  void Add(std::size_t size, const LineCounts& counts, const LineScan& after) {
    bytes += static_cast<int64_t>(size);
    LineCounts::Add(counts);
    scan = after;
  }
};

// `file` whose bytes are counted in `tally` by the ScriptFile that writes
// it. A script with an overflowed field, or refused at its close, is
// abandoned then, not kept: a replacement then leaves the old file as it
// was.
std::unique_ptr<OutputFile> Tallied(std::unique_ptr<OutputFile> file, LineTally& tally);

}  // namespace pixtrace
