#pragma once

#include <cstdint>

#include "bitmap/row_source.h"
#include "model/packed_marks.h"

namespace pixtrace {

// Whether whole-image mode can keep its marks packed: rows split by the
// stored 1-, 4- or 8-bit list, a filter that is one of the depth's values
// (0..1, 0..15, 0..255), 1 <= width <= rowPixels, and bounds that the grid
// takes (height 1..32767, rowPixels up to 32767). Every other picture goes
// the byte grid's way, with its errors.
bool FitsPackedMarks(const BitmapGeometry& geometry, const PixelMasks& masks, int32_t filter);

// Whether the rows can be read as packed rows one at a time (line-by-line
// mode): FitsPackedMarks without the grid's bounds.
bool FitsPackedRows(const BitmapGeometry& geometry, const PixelMasks& masks, int32_t filter);

// UnpackRow for packed marks (rows that FitsPackedRows takes): reads the
// stored row into `row`, a pixel of the filter value inside the width a 1,
// every other bit 0, and counts every slot where the counts are shown. The
// row must be all 0 (whole-image mode fills each row once). A file that
// ends inside the row is error 5 after the bytes before its end were marked
// and counted.
void UnpackPackedRow(RowSource& source, PackedMarks& marks, int32_t row);

// The same into `wordsPerRow` words that are all 0 (column c at bit c % 64
// of word c / 64); a row of more slots than the words hold is error 9.
void UnpackPackedRow(RowSource& source, uint64_t* words, std::size_t wordsPerRow);

}  // namespace pixtrace
