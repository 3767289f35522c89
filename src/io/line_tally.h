#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "os/platform.h"

namespace pixtrace {

// What reached a script file: its bytes, its RECT, CIRCLE and WIRE lines by
// their first letters, whichever way the lines were built, and whether a
// number field overflowed (the "%" mark, which the layout editor cannot read).
struct LineTally {
  int64_t bytes = 0;
  int64_t rectLines = 0;
  int64_t circleLines = 0;
  int64_t wireLines = 0;
  bool overflowedField = false;
  // Asked at the close, when given: true drops the script like an
  // overflowed field (a check of the whole picture that failed).
  std::function<bool()> refuseAtClose;

  // Counts bytes written in this order, in pieces of any size.
  void Count(const char* data, std::size_t size);

 private:
  // The first letters seen of the line being written, up to three.
  enum class At { lineStart, afterC, afterW, afterWI, inLine };
  At at_ = At::lineStart;
};

// `file` with every byte written to it counted in `tally`. A script with an
// overflowed field, or refused at its close, is abandoned then, not kept: a
// replacement then leaves the old file as it was.
std::unique_ptr<OutputFile> Tallied(std::unique_ptr<OutputFile> file, LineTally& tally);

}  // namespace pixtrace
