#pragma once

#include <cstdint>
#include <string>

namespace pixtrace {

// The stored row, counted from 1, that a file of uncompressed rows ends in,
// when `pixelBytes` bytes of its pixel data are there, in rows of
// `bytesPerRow` bytes (at least 1) of a picture `height` rows high.
int64_t RowWhereTheFileEnds(int64_t pixelBytes, int32_t bytesPerRow, int32_t height);

// The message for such a file: "the file ends inside row 2 of 4".
std::string FileEndsInsideRowText(int64_t row, int32_t height);

// Why a picture beyond the grid's bounds has no contour.
std::string NoContourBeyondGridText(int32_t width, int32_t height);

}  // namespace pixtrace
