#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/line_writer.h"
#include "model/run_settings.h"
#include "script/field_table.h"

namespace pixtrace {

// The four format texts of a rectangle line, each with one CoordField.
struct RectTexts {
  std::string_view startX;
  std::string_view startY;
  std::string_view endX;
  std::string_view endY;  // followed by the line end
};

extern const RectTexts kWholeImageTexts;
extern const RectTexts kLineByLineTexts;

// The edge half a cell below index x, (x - 0.5) x scale: where a cell's
// lower (or left) edge and the one before it's upper (or right) edge lie.
double HalfBelow(int32_t x, float scale);

namespace rectlines {
// The widest CoordField that AppendCoordField writes, and what a table
// copies at once.
inline constexpr std::size_t kFieldRoom = 32;
// Pieces up to this size are copied with one fixed-size copy, which may
// write past their end: the place they go to always has this much room.
inline constexpr std::size_t kPieceRoom = 64;

inline char* CopyPiece(char* out, const char* text, std::size_t size) {
  // Most pieces take a quarter or half the room: one or two moves instead
  // of four.
  if (size <= kPieceRoom / 4) {
    std::memcpy(out, text, kPieceRoom / 4);
  } else if (size <= kPieceRoom / 2) {
    std::memcpy(out, text, kPieceRoom / 2);
  } else if (size <= kPieceRoom) {
    std::memcpy(out, text, kPieceRoom);
  } else {
    std::memcpy(out, text, size);
  }
  return out + size;
}
}  // namespace rectlines

// The RECT lines of one attempt, row by row. A line is built while its run
// is open and ended when the run ends, so an error inside a run leaves no
// part of its line in the file. The Y values are the same for every run of
// a row: they and the literals around them are formatted once, at the
// row's first run; the X values come from the attempt's table per column.
class RectLines {
 public:
  // Every X moved by shift.x and every Y by shift.y.
  RectLines(ScriptFile& out, const RectTexts& texts, float scaleX, float scaleY,
            DrawingShift shift = {});
  RectLines(const RectLines&) = delete;
  RectLines& operator=(const RectLines&) = delete;

  // Room for the X fields of columns 0..lastX in the lines' own table
  // (FieldTable::Reserve).
  void ReserveColumns(int32_t lastX) { columns_.Reserve(lastX); }

  // The row of the runs that follow, `rowNumber` in their Y coordinates.
  void StartRow(int32_t rowNumber) {
    rowNumber_ = rowNumber;
    rowReady_ = false;
  }
  // The run start for column x, its first column.
  void Start(int32_t x) {
    if (!rowReady_) PrepareRow();
    char* p = lines_.Begin();
    p = rectlines::CopyPiece(p, head_.text, head_.size);
    p += columns_.Append(p, x);
    open_ = rectlines::CopyPiece(p, middle_.text, middle_.size);
  }
  // The run end for column x, the first column after the run.
  void End(int32_t x) {
    char* p = open_;
    p += columns_.Append(p, x);
    p = rectlines::CopyPiece(p, tail_.text, tail_.size);
    lines_.End(p, rowMarked_ || columns_.marked());
  }
  // The lines of the row's runs that `next(start, end)` gives one after
  // another until it returns false: the same bytes as Start and End for
  // each, built straight in the file's buffer with what they copy held
  // here rather than read again for every line.
  template <typename NextRun>
  void Runs(NextRun next) {
    int32_t start = 0, end = 0;
    if (!next(start, end)) return;
    if (!rowReady_) PrepareRow();
    if (!lines_.HandsOver()) return RunLinesOf(next, start, end);
    // The echo is given the row's runs instead of their lines.
    HandedLines handed = Handed();
    handed.pairs.emplace_back(start, end);
    auto noted = [&](int32_t& first, int32_t& after) {
      if (!next(first, after)) return false;
      handed.pairs.emplace_back(first, after);
      return true;
    };
    lines_.HandOver(handed, [&] { RunLinesOf(noted, start, end); });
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
  std::size_t Literals() const;
  void PrepareRow();
  // Sixteen bytes moved as one.
  struct Block {
    char bytes[16];
  };
  static constexpr std::size_t kShortPiece = sizeof(Block);
  static Block Load(const char* text) {
    Block block;
    std::memcpy(&block, text, sizeof block);
    return block;
  }
  template <typename NextRun>
  void RunLinesOf(NextRun& next, int32_t start, int32_t end) {
    if (head_.size <= kShortPiece && middle_.size <= kShortPiece && tail_.size <= kShortPiece) {
      RunLines<true>(next, start, end);
    } else {
      RunLines<false>(next, start, end);
    }
  }
  // The row's lines as the echo takes them, without their runs.
  HandedLines Handed() const;
  // Runs' lines from the run start..end on, the pieces held whole where
  // each fits a Block (`shortPieces`), until `next` has no more.
  template <bool shortPieces, typename NextRun>
  void RunLines(NextRun& next, int32_t start, int32_t end) {
    const Piece head = head_, middle = middle_, tail = tail_;
    const Block headBlock = Load(head.text), middleBlock = Load(middle.text),
                tailBlock = Load(tail.text);
    const auto copy = [](char* out, const Piece& piece, const Block& block) {
      if constexpr (shortPieces) {
        std::memcpy(out, &block, sizeof block);
        return out + piece.size;
      } else {
        return rectlines::CopyPiece(out, piece.text, piece.size);
      }
    };
    for (;;) {
      const auto room = lines_.RunRoom();
      FieldTable::Kept kept = columns_.KeptFields();
      char* p = room.next;
      int64_t lines = 0;
      bool more = true;
      try {
        while (p != nullptr && p <= room.last) {
          char* q = copy(p, head, headBlock);
          q += columns_.AppendKept(q, start, kept);
          q = copy(q, middle, middleBlock);
          q += columns_.AppendKept(q, end, kept);
          q = copy(q, tail, tailBlock);
          *q++ = '\r';
          *q++ = '\n';
          p = q;
          ++lines;
          if (!(more = next(start, end))) break;
        }
      } catch (...) {
        // The lines ended stay, as they would line by line.
        if (p != nullptr) lines_.EndRun(p, lines, true);
        throw;
      }
      if (p != nullptr) lines_.EndRun(p, lines, rowMarked_ || columns_.marked());
      if (!more) return;
      // No room for this one: the road of a single line, which flushes.
      Start(start);
      End(end);
      if (!next(start, end)) return;
    }
  }

  DrawingShift shift_;
  float scaleX_;
  Pieces startX_, startY_, endX_, endY_;
  LineWriter lines_;
  FieldTable columns_;
  double scaleY_;              // the single scale widened
  std::size_t pieceRoom_;      // the room of each piece, its copy included
  std::vector<char> storage_;  // the head, the middle and the tail
  Piece head_, middle_, tail_;
  int32_t rowNumber_ = 0;
  bool rowReady_ = false;   // the middle and the tail hold rowNumber_'s Y values
  bool rowMarked_ = false;  // the literals or the row's Y values hold a "%"
  char* open_ = nullptr;    // where X2 goes
};

}  // namespace pixtrace
