#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "io/line_writer.h"
#include "model/run_settings.h"
#include "script/field_table.h"
#include "script/marked_pairs.h"
#include "text/number_format.h"

namespace pixtrace {

// The four format texts of a rectangle line, each with one CoordField.
struct RectTexts {
  std::string_view startX;
  std::string_view startY;
  std::string_view endX;
  std::string_view endY;  // followed by the line end
  // A Y field that fills all of its characters (six before the point, or
  // a sign and five) is set off by a blank from the X field the texts join
  // it to, so that the two stay two numbers for the layout editor.
  bool fullYApart = false;
};

inline constexpr RectTexts kWholeImageTexts = {"RECT (######.###### ", "######.######)",
                                               " (######.###### ", " ######.######);"};
// The dialog's line-by-line lines write a full Y field against the X
// before it, as they always did; the command's set it apart.
inline constexpr RectTexts kLineByLineTexts = {"RECT (######.######", "######.######)",
                                               "(######.######", "######.######);"};
inline constexpr RectTexts kCommandLineByLineTexts = {"RECT (######.######", "######.######)",
                                                      "(######.######", "######.######);", true};
inline const RectTexts& LineByLineTexts(bool fullYApart) {
  return fullYApart ? kCommandLineByLineTexts : kLineByLineTexts;
}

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

// What a row's lines copy between their X fields: the middle (X1's
// literals, Y1, the literals before X2), and the joint (X2's literals, Y2,
// the line end and the next line's head).
struct PieceSizes {
  std::size_t middle;
  std::size_t joint;
  constexpr bool operator==(const PieceSizes&) const = default;
};
// Their sizes in the lines of `texts` whose Y fields have the usual 13
// characters.
constexpr PieceSizes UsualSizes(const RectTexts& texts) {
  const std::size_t field = kCoordField.size();
  const std::size_t head = texts.startX.find(kCoordField);
  return {texts.startX.size() - head - field + texts.startY.size() + texts.endX.find(kCoordField),
          texts.endX.size() - texts.endX.find(kCoordField) - field + texts.endY.size() + 2 + head};
}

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

// The `count` words of a row of packed marks `width` columns wide.
struct RowMarks {
  const uint64_t* words = nullptr;
  std::size_t count = 0;
  int32_t width = 0;
};

// The RECT lines of one attempt, row by row. A line is built while its run
// is open and ended when the run ends, so an error inside a run leaves no
// part of its line in the file. The Y values are the same for every run of
// a row: they and the literals around them are formatted once, at the
// row's first run; the X values come from the attempt's table per column.
class RectLines {
 public:
  // Every X moved by shift.x and every Y by shift.y.
  RectLines(ScriptFile& out, const RectTexts& texts, float scaleX, float scaleY,
            DrawingShift shift);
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
  // Where the runs are those of a row of packed marks (RowChanges) and
  // outnumber its words, the echo is given those marks in place of the
  // runs.
  template <typename NextRun>
  void Runs(NextRun next, RowMarks marks = {}) {
    int32_t start = 0, end = 0;
    if (!next(start, end)) return;
    if (!rowReady_) PrepareRow();
    if (!lines_.HandsOver()) return RunLinesOf(next, start, end);
    // The echo is given the row's runs instead of their lines.
    HandedLines handed = Handed();
    // Where the runs take less memory than the words, the runs.
    if (marks.words != nullptr && RowChanges::Runs(marks.words, marks.width) > marks.count) {
      handed.marks = HandedLines::Marks::rowRuns;
      handed.words.assign(marks.words, marks.words + marks.count);
      handed.width = marks.width;
      std::size_t count = 1;
      auto counted = [&](int32_t& first, int32_t& after) {
        if (!next(first, after)) return false;
        ++count;
        return true;
      };
      lines_.HandOver(handed, [&] {
        RunLinesOf(counted, start, end);
        handed.count = count;
      });
      return;
    }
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
  int YField(char* out, double value) const;
  // Sixteen bytes moved as one, and two of them.
  struct Block {
    char bytes[16];
  };
  struct Pair {
    Block first, second;
  };
  template <typename Held>
  static Held Load(const char* text) {
    Held held;
    std::memcpy(&held, text, sizeof held);
    return held;
  }
  template <typename NextRun>
  void RunLinesOf(NextRun& next, int32_t start, int32_t end) {
    const rectlines::PieceSizes sizes = {middle_.size, tail_.size + 2 + head_.size};
    // The usual lines of both modes with their sizes fixed, which frees
    // the registers they would take.
    static constexpr auto kByLine = rectlines::UsualSizes(kLineByLineTexts);
    static constexpr auto kWhole = rectlines::UsualSizes(kWholeImageTexts);
    static_assert(kByLine.middle <= sizeof(Block) && kByLine.joint <= sizeof(Pair));
    static_assert(kWhole.middle <= sizeof(Pair) && kWhole.joint <= sizeof(Pair));
    if (head_.size <= sizeof(Block) && sizes.joint <= sizeof(Pair) &&
        sizes.middle <= sizeof(Pair)) {
      if (sizes == kByLine) {
        RunLines<Block>(next, start, end, Fixed<kByLine.middle, kByLine.joint>{});
      } else if (sizes == kWhole) {
        RunLines<Pair>(next, start, end, Fixed<kWhole.middle, kWhole.joint>{});
      } else {
        RunLines<Pair>(next, start, end, sizes);
      }
      return;
    }
    // Pieces too wide to be held (a Y field overflowed): line by line.
    do {
      Start(start);
      End(end);
    } while (next(start, end));
  }
  // The row's lines as the echo takes them, without their runs.
  HandedLines Handed() const;
  // PieceSizes known when compiled.
  template <std::size_t kMiddle, std::size_t kJoint>
  struct Fixed {
    static constexpr std::size_t middle = kMiddle, joint = kJoint;
  };
  // Runs' lines from the run start..end on, until `next` has no more, each
  // built in the buffer while it has room there and both X fields are kept
  // in the table, else by Start and End. What a line copies is held whole:
  // the head (in a Block), the middle (in a `Middle`), and the joint, so
  // that a line is four or five stores. Nothing here throws: a line the
  // table does not hold yet (whose formatting may) goes through Start.
  template <typename Middle, typename NextRun, typename Sizes>
  void RunLines(NextRun& next, int32_t start, int32_t end, Sizes sizes) {
    const std::size_t headSize = head_.size, middleSize = sizes.middle, jointSize = sizes.joint,
                      usualSize = 2 * kCoordField.size() + middleSize + jointSize;
    const auto head = Load<Block>(head_.text);
    const auto middle = Load<Middle>(middle_.text);
    const auto joint = Load<Pair>(tail_.text);  // the line end and the head follow it
    for (;;) {
      const auto room = lines_.RunRoom();
      const FieldTable::Kept kept = columns_.KeptFields();
      int64_t lines = 0;
      if (room.next != nullptr && room.next <= room.last) {
        // p is a head's size into the line: where its X1 goes.
        std::memcpy(room.next, &head, sizeof head);
        char* p = room.next + headSize;
        char* const last = room.last + headSize;
        while (p <= last) {
          const char* x1 = FieldTable::Slot(kept, start);
          const char* x2 = FieldTable::Slot(kept, end);
          if (x1 == nullptr || x2 == nullptr) break;
          const unsigned char size1 = FieldTable::SlotSize(x1), size2 = FieldTable::SlotSize(x2);
          if (size1 == kCoordField.size() && size2 == kCoordField.size()) {
            // The usual line: every store's place known from p alone, so
            // no line waits on the loads of the one before.
            std::memcpy(p, x1, FieldTable::kShortRoom);
            std::memcpy(p + kCoordField.size(), &middle, sizeof middle);
            std::memcpy(p + kCoordField.size() + middleSize, x2, FieldTable::kShortRoom);
            std::memcpy(p + 2 * kCoordField.size() + middleSize, &joint, sizeof joint);
            p += usualSize;
          } else {
            if (!FieldTable::IsShort(size1) || !FieldTable::IsShort(size2)) break;
            std::memcpy(p, x1, FieldTable::kShortRoom);
            p += size1;
            std::memcpy(p, &middle, sizeof middle);
            p += middleSize;
            std::memcpy(p, x2, FieldTable::kShortRoom);
            p += size2;
            std::memcpy(p, &joint, sizeof joint);
            p += jointSize;
          }
          ++lines;
          if (!next(start, end)) {
            lines_.EndRun(p - headSize, lines, rowMarked_ || columns_.marked());
            return;
          }
        }
        lines_.EndRun(p - headSize, lines, rowMarked_ || columns_.marked());
      }
      // No room for this one, or a field to format: the road of a single
      // line, which flushes and formats.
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
  double scaleY_;               // the single scale widened
  std::size_t pieceRoom_;       // the room of each piece, its copy included
  std::vector<char> storage_;   // the head, the middle and the tail
  Piece head_, middle_, tail_;  // the tail followed by the line end and the head
  int32_t rowNumber_ = 0;
  bool rowReady_ = false;   // the middle and the tail hold rowNumber_'s Y values
  bool rowMarked_ = false;  // the literals or the row's Y values hold a "%"
  bool literalsMarked_ = false;
  bool fullYApart_;
  int64_t preparedRow_ = INT64_MIN;  // the row whose Y values the pieces hold
  std::size_t y2Size_ = 0;           // of its Y2 field, in the tail
  char* open_ = nullptr;             // where X2 goes
};

}  // namespace pixtrace
