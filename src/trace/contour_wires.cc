/*
 * Writes the contour opening, then passes each outline traced from the marks to a WireLines
 * writer, with one template serving both mark types.
 */
#include "trace/contour_wires.h"

#include "script/circle_lines.h"
#include "script/wire_lines.h"
#include "trace/outline_paths.h"

namespace pixtrace {

namespace {

template <class Marks>
void WriteWires(ScriptFile& out, const Marks& marks, int32_t width, int32_t height,
                const RunSettings& settings) {
  WriteContourOpening(out);
  WireLines lines(out, settings.scaleX, settings.scaleY, settings.shift);
  // The corners are valid only during the call, since the tracer reuses their buffer for the next
  // outline. A width or height below 1 yields no outline.
  TraceOutlines(marks, width, height,
                [&lines](std::span<const CellCorner> corners) { lines.Write(corners); });
}

}  // namespace

void WriteContourWires(ScriptFile& out, const MarkGrid& grid, int32_t width, int32_t height,
                       const RunSettings& settings) {
  WriteWires(out, grid, width, height, settings);
}

void WriteContourWires(ScriptFile& out, const PackedMarks& marks, int32_t width, int32_t height,
                       const RunSettings& settings) {
  WriteWires(out, marks, width, height, settings);
}

}  // namespace pixtrace
