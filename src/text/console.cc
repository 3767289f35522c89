#include "text/console.h"

#include <algorithm>

#include "base/control_codes.h"
#include "text/terminal_conventions.h"

namespace pixtrace {

namespace {

// ANSI colour index of each PC colour 0..7 (PC counts blue first, ANSI red).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kEsc[] = "\x1b[";
constexpr int kTabWidth = 8;

// What a signal that ends the program leaves on the terminal: the shell's
// prompt on a fresh line, after the attributes are reset where colours may
// have been set.
constexpr char kFarewell[] = "\r\n";
constexpr char kColourFarewell[] = "\x1b[0m\r\n";

std::string SgrFor(int foreground, int background) {
  int fg = foreground & 31;
  int bg = background & 15;
  std::string sgr = kEsc;
  sgr += "0;";
  if (fg >= 16) sgr += "5;";
  int fgColor = fg & 15;
  sgr += std::to_string((fgColor < 8 ? 30 : 90) + kAnsiOfPc[fgColor & 7]);
  sgr += ';';
  sgr += std::to_string((bg < 8 ? 40 : 100) + kAnsiOfPc[bg & 7]);
  sgr += 'm';
  return sgr;
}

}  // namespace

Console::Console(Platform& platform)
    : platform_(platform),
      terminal_(platform.OutputIsTerminal()),
      escapes_(terminal_ && TerminalTakesEscapes(platform)),
      colors_(terminal_ && TerminalTakesColours(platform)),
      charset_(platform.LocaleCharset()) {
  platform_.SetTerminalFarewell(colors_ ? kColourFarewell : kFarewell);
}

void Console::Put(std::string_view text) {
  for (char c : text) PutByte(static_cast<unsigned char>(c));
}

void Console::LineEnd() {
  pending_ += LineEndBytes();
  NoteLineEndShown();
}

void Console::NoteLineEndShown() {
  column_ = 0;
  currentLine_.clear();
}

std::string Console::currentLine() const {
  std::string line = currentLine_.substr(0, static_cast<size_t>(column_));
  line.resize(static_cast<size_t>(column_), ' ');
  return line;
}

void Console::PutByte(unsigned char byte) {
  switch (byte) {
    case kLineFeed:
    case kEnter: LineEnd(); return;
    case kTab: PutTab(); return;
    case kBackspace: PutBackspace(); return;
    case kBell: Beep(); return;
    case kCursorHome: PutCursorHome(); return;
    case kFormFeed: ClearScreen(); return;
    case kCursorRight:
    case kCursorLeft: MoveCursorAlongTheLine(byte == kCursorRight); return;
    case kCursorUp:
    case kCursorDown:
      if (escapes_) {
        pending_ += kEsc;
        pending_ += byte == kCursorUp ? 'A' : 'B';
      }
      return;
    default: PutVisible(byte); return;
  }
}

void Console::PutTab() {
  const int blanks = kTabWidth - column_ % kTabWidth;
  for (int i = 0; i < blanks; ++i) PutVisible(' ');
}

// The character before the cursor is blanked and the cursor stays on it.
void Console::PutBackspace() {
  if (column_ == 0) return;
  --column_;
  if (static_cast<int>(currentLine_.size()) > column_)
    currentLine_[static_cast<size_t>(column_)] = ' ';
  if (escapes_) {
    // Absolute moves: a terminal exactly 80 wide holds the cursor on the
    // last column after the 80th character, where "\b" would miss.
    EmitCursorColumn();
    pending_ += ' ';
    EmitCursorColumn();
  } else {
    pending_ += "\b \b";
  }
}

// Where the cursor cannot be moved, the screen is cleared instead.
void Console::PutCursorHome() {
  if (!escapes_) {
    ClearScreen();
    return;
  }
  pending_ += kEsc;
  pending_ += 'H';
  column_ = 0;
  currentLine_.clear();
}

// The column follows the screen's cursor in a stream too, so that the text
// layer is the same whatever the output; a stream shows nothing.
void Console::MoveCursorAlongTheLine(bool right) {
  if (right ? column_ >= kWidth : column_ == 0) return;
  column_ += right ? 1 : -1;
  if (escapes_) EmitCursorColumn();
}

void Console::PutVisible(unsigned char byte) {
  if (column_ >= kWidth) {
    // The 80-column screen: the line breaks before the 81st character. A
    // stream gets no line end for it.
    if (terminal_) pending_ += "\r\n";
    column_ = 0;
    currentLine_.clear();
  }
  if (terminal_) {
    charset_.Append(pending_, byte);
  } else {
    pending_ += static_cast<char>(byte);
  }
  if (static_cast<int>(currentLine_.size()) <= column_)
    currentLine_.resize(static_cast<size_t>(column_) + 1, ' ');
  currentLine_[static_cast<size_t>(column_)] = static_cast<char>(byte);
  ++column_;
}

void Console::EmitCursorColumn() {
  pending_ += kEsc;
  pending_ += std::to_string(column_ + 1);
  pending_ += 'G';
}

void Console::SetColors(int foreground, int background) {
  bool same = colorsSet_ && foreground == foreground_ && background == background_;
  foreground_ = foreground;
  background_ = background;
  if (!colors_ || same) return;
  pending_ += SgrFor(foreground, background);
  colorsSet_ = true;
}

void Console::SetColors(int foreground) { SetColors(foreground, background_); }

void Console::ClearScreen() {
  if (escapes_) {
    pending_ += kEsc;
    pending_ += 'H';
    pending_ += kEsc;
    pending_ += "2J";
  } else if (column_ != 0) {
    pending_ += LineEndBytes();
  }
  column_ = 0;
  currentLine_.clear();
}

void Console::MoveToColumn(int column) {
  if (column < 1) column = 1;
  if (column > kWidth) column = kWidth;
  int target = column - 1;
  if (escapes_) {
    column_ = target;
    EmitCursorColumn();
    return;
  }
  if (target == column_) return;
  // A stream cannot move its cursor: it shows the line again, so that the
  // stream looks like the screen when a terminal displays it.
  if (target < column_) {
    pending_ += '\r';
    column_ = 0;
  }
  // The line's own characters up to the target, then blanks where it is
  // shorter; a stream takes them in one piece, as the row counter of
  // line-by-line mode moves back on every row.
  const auto from = static_cast<size_t>(column_);
  const auto to = static_cast<size_t>(target);
  const size_t kept = std::min(std::max(currentLine_.size(), from), to);
  if (terminal_) {
    for (size_t i = from; i < kept; ++i)
      charset_.Append(pending_, static_cast<unsigned char>(currentLine_[i]));
    for (size_t i = kept; i < to; ++i) charset_.Append(pending_, ' ');
  } else {
    pending_.append(currentLine_, from, kept - from);
    pending_.append(to - kept, ' ');
  }
  column_ = target;
}

void Console::Beep() { pending_ += '\a'; }

void Console::Flush() {
  if (pending_.empty()) return;
  platform_.WriteOutput(pending_);
  pending_.clear();
}

void Console::Finish() {
  if (colorsSet_) {
    pending_ += kEsc;
    pending_ += "0m";
    colorsSet_ = false;
  }
  Flush();
}

}  // namespace pixtrace
