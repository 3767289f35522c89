/*
 * Draws the edited line on a terminal with escape sequences, collecting each update in one string
 * that Send writes at once. Positions are cell offsets divided by the width into row and column;
 * row_ and column_ follow the terminal's cursor and shown_ holds the text on screen, so Render can
 * send just the difference. Begin sets this state after the prompt and has to run before any
 * rendering. With a width of zero or less the drawing methods do nothing, which also keeps the
 * divisions by width_ from being reached.
 */
#include "keys/line_view.h"

#include <algorithm>

namespace pixtrace {

namespace {

constexpr char kCsi[] = "\x1b[";
constexpr char kEraseToEnd[] = "\x1b[J";

}  // namespace

LineView::LineView(Platform& platform, Console& console)
    : platform_(platform),
      console_(console),
      prompt_(console.currentLine()),
      width_(platform.TerminalWidth()) {
  if (width_ <= 0) return;
  std::string out;
  Begin(out);
  Send(out);
}

void LineView::Begin(std::string& out) {
  if (static_cast<int>(prompt_.size()) >= Console::kWidth) {
    // The prompt filled the program's 80 columns; typing begins on the next row.
    startedOnNewRow_ = true;
    out += "\r\n";
    start_ = 0;
  } else {
    // A 40-cell prompt on a 40-column terminal gives start_ 40, that is row 1, column 0, and the
    // line break below makes that position real.
    start_ = CellsOf(prompt_, prompt_.size());
    // A prompt that ends at the terminal's edge leaves the cursor there; the
    // line starts on the next row.
    if (start_ > 0 && start_ % width_ == 0) out += "\r\n";
  }
  row_ = start_ / width_;
  column_ = start_ % width_;
  shown_.clear();
}

int LineView::CellsOf(const std::string& text, std::size_t count) const {
  int cells = 0;
  for (std::size_t i = 0; i < count && i < text.size(); ++i)
    cells += console_.charset().Cells(static_cast<unsigned char>(text[i]));
  return cells;
}

// Sends just the moves needed and records the new position. Offset 85 at width 40 is row 2, column
// 5; from row 0 that is two rows down and column 6, as the terminal counts columns from 1. Moving
// down does not scroll, so the target row must already exist.
void LineView::MoveTo(std::string& out, int offset) {
  int row = offset / width_;
  int column = offset % width_;
  if (row < row_) out += kCsi + std::to_string(row_ - row) + "A";
  if (row > row_) out += kCsi + std::to_string(row - row_) + "B";
  if (column != column_ || row != row_) {
    out += column == 0 ? std::string("\r") : kCsi + std::to_string(column + 1) + "G";
  }
  row_ = row;
  column_ = column;
}

void LineView::Render(std::string& out, const LineEdit& line) {
  const std::string& text = line.text();
  if (text != shown_) {
    int shownEnd = OffsetOf(shown_, shown_.size());
    // If the new text merely extends the shown one and the cursor stands at its end, the added
    // characters suffice: from "ab" to "abc" just the c is sent. Otherwise the text is drawn again
    // from its first character.
    bool appended = text.size() > shown_.size() && text.compare(0, shown_.size(), shown_) == 0 &&
                    row_ * width_ + column_ == shownEnd;
    std::size_t from = appended ? shown_.size() : 0;
    int fromOffset = OffsetOf(text, from);
    MoveTo(out, fromOffset);
    // Without this, a shorter text would leave the tail of the old one on screen.
    if (!appended && !shown_.empty()) out += kEraseToEnd;
    for (std::size_t i = from; i < text.size(); ++i)
      console_.charset().Append(out, static_cast<unsigned char>(text[i]));
    int end = OffsetOf(text, text.size());
    // Text that ends at the terminal's edge leaves the cursor waiting there;
    // the next row is begun so that every position is a real cell.
    if (end > fromOffset && end % width_ == 0) out += "\r\n";
    // Writing the text moved the terminal's cursor without MoveTo, so the tracked position is set
    // here.
    row_ = end / width_;
    column_ = end % width_;
    shown_ = text;
  }
  MoveTo(out, OffsetOf(text, line.cursor()));
}

void LineView::Show(const LineEdit& line) {
  if (width_ <= 0) return;
  std::string out;
  Render(out, line);
  Send(out);
}

// Expects the cursor at the start of a cleared row. Begin empties shown_, which makes Render print
// the whole line again.
void LineView::Restart(std::string& out, const LineEdit& line) {
  for (char c : prompt_) console_.charset().Append(out, static_cast<unsigned char>(c));
  Begin(out);
  Render(out, line);
}

// Climbs to the prompt's first row, erases downward and draws everything at the new width. A
// prompt that filled the console's width lies above row 0: at width 30 it adds (80 + 29) / 30 = 3
// rows.
void LineView::Redraw(const LineEdit& line) {
  if (width_ <= 0) return;
  // The rows above the cursor as they were drawn at the old width.
  int up = row_ + (startedOnNewRow_ ? (Console::kWidth + width_ - 1) / width_ : 0);
  std::string out;
  if (up > 0) out += kCsi + std::to_string(up) + "A";
  out += "\r";
  out += kEraseToEnd;
  // The lower bound of 1 keeps the divisions by width_ valid if the terminal now reports no width.
  width_ = std::max(1, platform_.TerminalWidth());
  Restart(out, line);
  Send(out);
}

void LineView::List(const std::vector<std::string>& names, const LineEdit& line) {
  if (width_ <= 0) return;
  std::string out;
  MoveTo(out, OffsetOf(shown_, shown_.size()));
  // Text that ended at the terminal's edge has already begun a fresh row, so no further break is
  // needed.
  if (column_ != 0 || row_ == 0) out += "\r\n";
  int widest = 0;
  for (const std::string& name : names) widest = std::max(widest, CellsOf(name, name.size()));
  // Two blanks part the columns: a widest name of 10 cells at width 80 gives 80 / 12 = 6 per row.
  // A name wider than the terminal still gets a row.
  int perRow = std::max(1, width_ / (widest + 2));
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    for (char c : name) console_.charset().Append(out, static_cast<unsigned char>(c));
    bool rowEnds = (i + 1) % static_cast<std::size_t>(perRow) == 0 || i + 1 == names.size();
    if (rowEnds) {
      out += "\r\n";
    } else {
      out.append(static_cast<std::size_t>(widest + 2 - CellsOf(name, name.size())), ' ');
    }
  }
  Restart(out, line);
  Send(out);
}

void LineView::Finish(const LineEdit& line) {
  if (width_ <= 0) return;
  std::string out;
  Render(out, line);
  // The cursor may stand inside a wrapped line; ending the row from there would let later output
  // overwrite the rest.
  MoveTo(out, OffsetOf(shown_, shown_.size()));
  // A row begun after text that filled the one before is already fresh.
  if (!(column_ == 0 && (row_ > 0 || startedOnNewRow_))) out += "\r\n";
  Send(out);
}

// Removes the typed text but leaves the prompt; with shown_ empty, the next Show draws the line in
// full.
void LineView::Erase() {
  if (width_ <= 0) return;
  std::string out;
  MoveTo(out, start_);
  out += kEraseToEnd;
  shown_.clear();
  Send(out);
}

void LineView::Beep() { BeepOnTerminal(platform_, console_); }

void BeepOnTerminal(Platform& platform, Console& console) {
  if (platform.TerminalWidth() > 0) {
    platform.WriteTerminal("\a");
  } else {
    console.Beep();
    console.Flush();
  }
}

void LineView::Send(const std::string& out) {
  if (!out.empty()) platform_.WriteTerminal(out);
}

}  // namespace pixtrace
