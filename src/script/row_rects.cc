#include "script/row_rects.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "console/number_format.h"
#include "console/run_error.h"
#include "run/run_state.h"

namespace pixtrace {

const RectTexts kWholeImageTexts = {
    "RECT (######.###### ", "######.######)", " (######.###### ", " ######.######);"};
const RectTexts kLineByLineTexts = {
    "RECT (######.######", "######.######)", "(######.######", "######.######);"};

namespace {

using Cell = MarkGrid::Cell;

// The widest CoordField that AppendCoordField writes.
constexpr std::size_t kFieldRoom = 32;

// A format text split around its CoordField. A text without one is all
// literal, and the number follows it.
struct Pieces {
  std::string_view before;
  std::string_view after;
};

Pieces Split(std::string_view text) {
  const std::size_t at = text.find(kCoordField);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + kCoordField.size())};
}

char* Copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// The lines of one row. A line is built in place while its run is open and
// written whole when the run ends, so an error inside a run leaves no part of
// its line in the file. The Y values are the same for every run of the row:
// they and the literals around them are formatted once, at the row's first
// run.
class RowLines {
 public:
  RowLines(ScriptFile& out, const RectTexts& texts, int32_t rowNumber,
           float scaleX, float scaleY)
      : out_(out),
        startX_(Split(texts.startX)),
        startY_(Split(texts.startY)),
        endX_(Split(texts.endX)),
        endY_(Split(texts.endY)),
        rowNumber_(rowNumber),
        scaleX_(scaleX),
        scaleY_(scaleY) {}

  // The run start for column x, its first column.
  void Start(int32_t x) {
    if (line_ == nullptr) PrepareRow();
    char* p = line_ + startX_.before.size();
    p += AppendCoordField(p, (static_cast<double>(x) - 0.5) * scaleX_);
    open_ = Copy(p, std::string_view(middle_, middleSize_));
  }

  // The run end for column x, the first column after the run.
  void End(int32_t x) {
    char* p = open_;
    p += AppendCoordField(p, (static_cast<double>(x - 1) + 0.5) * scaleX_);
    p = Copy(p, std::string_view(tail_, tailSize_));
    out_.Append(line_, static_cast<std::size_t>(p - line_));
    out_.LineEnd();
  }

 private:
  void PrepareRow() {
    const std::size_t literals = startX_.before.size() + startX_.after.size() +
                                 startY_.before.size() + startY_.after.size() +
                                 endX_.before.size() + endX_.after.size() +
                                 endY_.before.size() + endY_.after.size();
    // The line with four fields, and the middle and the tail with one each.
    const std::size_t need = 3 * literals + 6 * kFieldRoom;
    char* storage = local_.data();
    if (need > local_.size()) {
      heap_.resize(need);
      storage = heap_.data();
    }
    line_ = storage;
    Copy(line_, startX_.before);
    middle_ = line_ + literals + 4 * kFieldRoom;
    tail_ = middle_ + literals + kFieldRoom;

    // X1 is followed by the Y1 piece and the literals before X2.
    char* p = Copy(middle_, startX_.after);
    p = Copy(p, startY_.before);
    p += AppendCoordField(p, (static_cast<double>(rowNumber_) - 0.5) * scaleY_);
    p = Copy(p, startY_.after);
    p = Copy(p, endX_.before);
    middleSize_ = static_cast<std::size_t>(p - middle_);

    // X2 is followed by the Y2 piece.
    p = Copy(tail_, endX_.after);
    p = Copy(p, endY_.before);
    p += AppendCoordField(p, (static_cast<double>(rowNumber_) + 0.5) * scaleY_);
    p = Copy(p, endY_.after);
    tailSize_ = static_cast<std::size_t>(p - tail_);
  }

  ScriptFile& out_;
  Pieces startX_, startY_, endX_, endY_;
  int32_t rowNumber_;
  double scaleX_;  // the single scales widened
  double scaleY_;
  std::array<char, 512> local_;
  std::vector<char> heap_;  // only for texts too long for local_
  char* line_ = nullptr;    // set at the row's first run
  char* open_ = nullptr;    // where X2 goes
  char* middle_ = nullptr;
  char* tail_ = nullptr;
  std::size_t middleSize_ = 0;
  std::size_t tailSize_ = 0;
};

// The first column from `x` on, before `end`, whose cell differs from
// `value`, or `end`. Eight cells are compared at a time.
int32_t NextChange(const Cell* cells, int32_t x, int32_t end, Cell value) {
  static_assert(sizeof(Cell) == 1);
  const uint64_t pattern = 0x0101010101010101ULL * value;
  while (end - x >= 8) {
    uint64_t word;
    std::memcpy(&word, cells + x, sizeof word);
    const uint64_t differ = word ^ pattern;
    if (differ != 0) {
      const int bit = std::endian::native == std::endian::little
                          ? std::countr_zero(differ)
                          : std::countl_zero(differ);
      return x + bit / 8;
    }
    x += 8;
  }
  while (x < end && cells[x] == value) ++x;
  return x;
}

}  // namespace

void WriteRowRects(RunState& state, int32_t gridRow, int32_t rowNumber,
                   const RectTexts& texts) {
  const int32_t width = state.geometry.width;
  if (width <= 0) return;  // no cell is read
  const MarkGrid& grid = state.markGrid;
  const Cell* cells = grid.RowData(gridRow);  // a row outside the grid is error 9
  // A header width beyond the grid: the scan reads up to the grid's last
  // column, and the read after it is error 9.
  const int32_t inside = std::min(width, grid.lastColumn() + 1);

  RowLines lines(state.scriptFile, texts, rowNumber, state.settings.scaleX,
                 state.settings.scaleY);
  Cell runState = 0;
  int32_t x = NextChange(cells, 0, inside, runState);
  while (x < inside) {
    if (runState == 0) {
      lines.Start(x);
      runState = 1;
    } else {
      lines.End(x);
      runState = 0;
    }
    x = NextChange(cells, x + 1, inside, runState);
  }
  if (inside < width) RaiseError(9);
  if (runState == 1) lines.End(width);
}

}  // namespace pixtrace
