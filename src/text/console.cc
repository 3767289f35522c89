#include "text/console.h"

#include "base/cp850.h"

namespace pixtrace {

namespace {

// ANSI colour index of each PC colour 0..7 (PC counts blue first, ANSI red).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr char kEsc[] = "\x1b[";
constexpr int kTabWidth = 8;

// The PC screen's glyphs of the control bytes 0..31 and of 127. A terminal
// would act on the bytes themselves (an ESC from an answer file could
// rewrite the screen or the terminal's settings), so it is shown these.
constexpr char32_t kControlGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr char32_t kDeleteGlyph = 0x2302;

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
      utf8_(platform.LocaleIsUtf8()) {}

void Console::Put(std::string_view text) {
  for (char c : text) PutByte(static_cast<unsigned char>(c));
}

void Console::LineEnd() {
  pending_ += terminal_ ? "\r\n" : "\n";
  column_ = 0;
  currentLine_.clear();
}

void Console::PutByte(unsigned char byte) {
  switch (byte) {
    case 10:
    case 13:
      LineEnd();
      return;
    case 9: {
      int blanks = kTabWidth - column_ % kTabWidth;
      for (int i = 0; i < blanks; ++i) PutVisible(' ');
      return;
    }
    case 8:
      if (column_ == 0) return;
      --column_;
      if (static_cast<int>(currentLine_.size()) > column_)
        currentLine_[static_cast<size_t>(column_)] = ' ';
      if (terminal_) {
        // Absolute moves: a terminal exactly 80 wide holds the cursor on the
        // last column after the 80th character, where "\b" would miss.
        EmitCursorColumn();
        pending_ += ' ';
        EmitCursorColumn();
      } else {
        pending_ += "\b \b";
      }
      return;
    case 7:
      Beep();
      return;
    case 11:
      if (!terminal_) {
        ClearScreen();
        return;
      }
      pending_ += kEsc;
      pending_ += 'H';
      column_ = 0;
      currentLine_.clear();
      return;
    case 12:
      ClearScreen();
      return;
    case 28:
    case 29:
      // The column follows the screen's cursor in a stream too, so that the
      // text layer is the same whatever the output; a stream shows nothing.
      if (byte == 28 ? column_ >= kWidth : column_ == 0) return;
      column_ += byte == 28 ? 1 : -1;
      if (terminal_) EmitCursorColumn();
      return;
    case 30:
    case 31:
      if (terminal_) {
        pending_ += kEsc;
        pending_ += byte == 30 ? 'A' : 'B';
      }
      return;
    default:
      PutVisible(byte);
      return;
  }
}

void Console::PutVisible(unsigned char byte) {
  if (column_ >= kWidth) {
    // The 80-column screen: the line breaks before the 81st character. A
    // stream gets no line end for it.
    if (terminal_) pending_ += "\r\n";
    column_ = 0;
    currentLine_.clear();
  }
  bool control = byte < 32 || byte == 127;
  if (terminal_ && control) {
    if (utf8_) {
      AppendUtf8(pending_, byte == 127 ? kDeleteGlyph : kControlGlyphs[byte]);
    } else {
      pending_ += '?';
    }
  } else if (terminal_ && utf8_) {
    AppendCp850AsUtf8(pending_, byte);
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
  if (!terminal_ || same) return;
  pending_ += SgrFor(foreground, background);
  colorsSet_ = true;
}

void Console::SetColors(int foreground) { SetColors(foreground, background_); }

void Console::ClearScreen() {
  if (terminal_) {
    pending_ += kEsc;
    pending_ += 'H';
    pending_ += kEsc;
    pending_ += "2J";
  } else if (column_ != 0) {
    pending_ += '\n';
  }
  column_ = 0;
  currentLine_.clear();
}

void Console::MoveToColumn(int column) {
  if (column < 1) column = 1;
  if (column > kWidth) column = kWidth;
  int target = column - 1;
  if (terminal_) {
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
  for (; column_ < target; ++column_) {
    pending_ += static_cast<int>(currentLine_.size()) > column_
                    ? currentLine_[static_cast<size_t>(column_)]
                    : ' ';
  }
}

void Console::Beep() { pending_ += '\a'; }

void Console::Flush() {
  if (pending_.empty()) return;
  platform_.WriteOutput(pending_);
  pending_.clear();
}

void Console::Finish() {
  if (terminal_ && colorsSet_) {
    pending_ += kEsc;
    pending_ += "0m";
    colorsSet_ = false;
  }
  Flush();
}

}  // namespace pixtrace
