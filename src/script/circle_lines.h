#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "io/files.h"
#include "io/line_writer.h"
#include "model/run_settings.h"
#include "script/field_table.h"
#include "script/marked_pairs.h"

namespace pixtrace {

// The four lines that open the contour section: layer 199 named Contour,
// shown alone, current, line width 0.
void WriteContourOpening(ScriptFile& out);

// The lines "CIRCLE (X Y) (X Y2);" of one attempt, built in place. X is the
// same for every circle of a column, so it is formatted once per column;
// the Y values come from the attempt's tables per row.
class CircleLines {
 public:
  // Every X moved by shift.x and every Y by shift.y.
  CircleLines(ScriptFile& out, float scaleX, float scaleY, DrawingShift shift);

  // Room for the Y fields of rows 0..lastRow (FieldTable::Reserve).
  void ReserveRows(int32_t lastRow) {
    rowY_.Reserve(lastRow);
    rowY2_.Reserve(lastRow);
  }
  void StartColumn(int32_t column);
  // The circle of the current column in `row`.
  void Write(int32_t row) {
    // The fixed copies below may write up to a field's room past the
    // line's end; the writer's room counts them.
    char* p = lines_.Begin();
    std::memcpy(p, head_, sizeof head_);  // "CIRCLE (", X and one blank
    p += headSize_;
    p += rowY_.Append(p, row);
    std::memcpy(p, ") (", 3);
    p += 3;
    std::memcpy(p, x_, sizeof x_);
    p += xSize_;
    *p++ = ' ';
    p += rowY2_.Append(p, row);
    std::memcpy(p, ");", 2);
    p += 2;
    lines_.End(p, columnMarked_ || rowY_.marked() || rowY2_.marked());
  }
  // The circles of the current column in the rows that `next(row)` gives
  // one after another until it returns false: the same bytes as Write for
  // each, built straight in the file's buffer with what they copy held here
  // rather than read again for every line.
  template <typename NextRow>
  void Rows(NextRow next) {
    int32_t row = 0;
    if (!next(row)) return;
    if (!lines_.HandsOver()) return RowLines(next, row);
    HandOverRows(next, row);
  }
  // The circles of the current column in the rows of its `blocks` words
  // (ColumnRows), none of them before word `block` < blocks: where the
  // echo takes lines handed over and the rows outnumber the words, it is
  // given the words in place of the rows.
  void RowsOf(const uint64_t* column, std::size_t blocks, std::size_t block) {
    // Held in the lambda, not read again through references for every line.
    auto next = [rows = ColumnRows(column, blocks, block, column[block])](int32_t& at) mutable {
      return rows.Next(at);
    };
    int32_t row = 0;
    if (!next(row)) return;
    if (!lines_.HandsOver()) return RowLines(next, row);
    HandOverColumn(column, blocks, next, row);
  }

 private:
  // The column's lines as the echo takes them, without their rows.
  HandedLines Handed() const;
  // RowsOf's lines from `row` on where the echo takes them handed over.
  // Never inlined, so that the lines written without a hand-over keep
  // their loop inlined in the writer's.
  template <typename NextRow>
  [[gnu::noinline]] void HandOverColumn(const uint64_t* column, std::size_t blocks, NextRow& next,
                                        int32_t row) {
    // Where the rows take less memory than the words, the rows.
    if (ColumnRows::Rows(column, blocks) <= blocks) return HandOverRows(next, row);
    HandedLines handed = Handed();
    handed.marks = HandedLines::Marks::columnRows;
    handed.words.assign(column, column + blocks);
    std::size_t count = 1;
    auto counted = [&](int32_t& at) {
      if (!next(at)) return false;
      ++count;
      return true;
    };
    lines_.HandOver(handed, [&] {
      RowLines(counted, row);
      handed.count = count;
    });
  }
  // The lines from `row` on, the echo given their rows instead (as
  // HandedLines::pairs).
  template <typename NextRow>
  void HandOverRows(NextRow& next, int32_t row) {
    HandedLines handed = Handed();
    handed.pairs.emplace_back(row, row);
    auto noted = [&](int32_t& at) {
      if (!next(at)) return false;
      handed.pairs.emplace_back(at, at);
      return true;
    };
    lines_.HandOver(handed, [&] { RowLines(noted, row); });
  }
  template <typename NextRow>
  void RowLines(NextRow& next, int32_t row) {
    char head[sizeof head_], x[sizeof x_];
    std::memcpy(head, head_, sizeof head);
    std::memcpy(x, x_, sizeof x);
    const auto headSize = static_cast<std::size_t>(headSize_);
    const auto xSize = static_cast<std::size_t>(xSize_);
    for (;;) {
      const auto room = lines_.RunRoom();
      FieldTable::Kept keptY = rowY_.KeptFields(), keptY2 = rowY2_.KeptFields();
      char* p = room.next;
      int64_t lines = 0;
      bool more = true;
      try {
        while (p != nullptr && p <= room.last) {
          char* q = p;
          std::memcpy(q, head, sizeof head);
          q += headSize;
          q += rowY_.AppendKept(q, row, keptY);
          std::memcpy(q, ") (", 3);
          q += 3;
          std::memcpy(q, x, sizeof x);
          q += xSize;
          *q++ = ' ';
          q += rowY2_.AppendKept(q, row, keptY2);
          std::memcpy(q, ");\r\n", 4);
          p = q + 4;
          ++lines;
          if (!(more = next(row))) break;
        }
      } catch (...) {
        // The lines ended stay, as they would line by line.
        if (p != nullptr) lines_.EndRun(p, lines, true);
        throw;
      }
      if (p != nullptr) lines_.EndRun(p, lines, columnMarked_ || rowY_.marked() || rowY2_.marked());
      if (!more) return;
      // No room for this one: the road of a single line, which flushes.
      Write(row);
      if (!next(row)) return;
    }
  }

  // "CIRCLE (" and four fields of at most 32 characters with their literals.
  static constexpr std::size_t kMost = 8 + 4 * 32 + 7 + 1;

  LineWriter lines_;
  double scaleX_;
  double shiftX_;
  float scaleY_;
  double shiftY_;
  FieldTable rowY_;
  FieldTable rowY2_;
  char x_[32] = {};
  int xSize_ = 0;
  char head_[48] = {};  // "CIRCLE (", X and one blank
  int headSize_ = 0;
  bool columnMarked_ = false;  // X holds the overflow mark "%"
};

}  // namespace pixtrace
