#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/files.h"
#include "script/field_table.h"
#include "script/row_rects.h"

namespace pixtrace {

namespace rowlines {
// The widest CoordField that AppendCoordField writes, and what a table
// copies at once.
inline constexpr std::size_t kFieldRoom = 32;
// Pieces up to this size are copied with one fixed-size copy, which may
// write past their end: the place they go to always has this much room.
inline constexpr std::size_t kPieceRoom = 64;

inline char* CopyPiece(char* out, const char* text, std::size_t size) {
  if (size <= kPieceRoom) {
    std::memcpy(out, text, kPieceRoom);
  } else {
    std::memcpy(out, text, size);
  }
  return out + size;
}
}  // namespace rowlines

// The RECT lines of one row. A line is built while its run is open, straight
// in the file's buffer where there is room, and ended when the run ends, so
// an error inside a run leaves no part of its line in the file. The Y values
// are the same for every run of the row: they and the literals around them
// are formatted once, at the row's first run; the X values come from a
// table per column.
class RowLines {
 public:
  RowLines(ScriptFile& out, const RectTexts& texts, int32_t rowNumber,
           float scaleX, float scaleY);

  // The run start for column x, its first column.
  void Start(int32_t x) {
    if (line_ == nullptr) PrepareRow();
    char* p = out_.LineRoom(most_);
    if (p == nullptr) p = line_;
    lineStart_ = p;
    p = rowlines::CopyPiece(p, head_.text, head_.size);
    p += columns_.Append(p, x);
    open_ = rowlines::CopyPiece(p, middle_.text, middle_.size);
  }
  // The run end for column x, the first column after the run.
  void End(int32_t x) {
    char* p = open_;
    p += columns_.Append(p, x);
    p = rowlines::CopyPiece(p, tail_.text, tail_.size);
    if (lineStart_ == line_) {
      out_.AppendLine(line_, static_cast<std::size_t>(p - line_));
    } else {
      out_.EndLineAt(p);
    }
  }

 private:
  // A format text split around its CoordField. A text without one is all
  // literal, and the number follows it.
  struct Pieces {
    std::string_view before;
    std::string_view after;
  };
  // A run of bytes copied whole; `text` has room to copy more than `size`.
  struct Piece {
    const char* text = nullptr;
    std::size_t size = 0;
  };
  static Pieces Split(std::string_view text);
  void PrepareRow();

  ScriptFile& out_;
  FieldTable& columns_;
  Pieces startX_, startY_, endX_, endY_;
  int32_t rowNumber_;
  double scaleY_;  // the single scale widened
  std::vector<char> storage_;  // the pieces and a line, set at the row's first run
  Piece head_, middle_, tail_;
  char* line_ = nullptr;  // a line built here when the buffer has no room
  std::size_t most_ = 0;  // the most that one line may take, copies included
  char* lineStart_ = nullptr;
  char* open_ = nullptr;  // where X2 goes
};

}  // namespace pixtrace
