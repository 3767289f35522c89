#pragma once

#include <cstdint>
#include <functional>

#include "io/files.h"
#include "io/lines_in_order.h"
#include "model/color_counts.h"

namespace pixtrace {

// The rows of whole-image mode, row 1 first: each row unpacked, then its
// RECT lines written, with the same bytes, blocks, counts and errors as
//   for (row = 1 .. height) { unpack(row); writerFor(out)(row); }
// but the lines formatted on `threads` threads. The rows are unpacked on
// this thread, the file read in order, a window of rows ahead of their
// lines; the counts after each row are kept (what each row changed), so an
// error in a row's lines (a failing write) leaves the counts of the rows
// up to that one, and an error while unpacking comes after the lines of the
// rows before it. The writers must only read what the threads share.
void UnpackAndWriteRows(ScriptFile& out, ColorCounts& counts, int32_t height, int threads,
                        const std::function<void(int32_t row)>& unpack,
                        const ItemWriterFor& writerFor);

}  // namespace pixtrace
