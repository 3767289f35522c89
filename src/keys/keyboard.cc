#include "keys/keyboard.h"

#include <algorithm>
#include <cstdlib>

#include "base/cp850.h"
#include "base/run_error.h"

namespace pixtrace {

namespace {

// The bytes of one key's escape sequence or UTF-8 character arrive
// together; a lone Escape is followed by nothing within this time.
constexpr int kSequenceTimeoutMs = 100;

// Raw mode for exactly one read, left again on every way out.
class RawMode {
 public:
  explicit RawMode(Platform& platform) : platform_(platform) { platform_.EnterRawMode(); }
  ~RawMode() { platform_.LeaveRawMode(); }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  Platform& platform_;
};

}  // namespace

// The line being edited on a terminal. A change rewrites the line from the
// first character that differs to its end, so typing at the end writes
// just that character; lines over several screen rows stay right because
// every position is reckoned from the line's start.
class Keyboard::LineEditor {
 public:
  explicit LineEditor(Console& console)
      : console_(console), visible_(console.isTerminal()) {
    if (visible_ && console_.column() >= Console::kWidth) {
      // The prompt filled its row; typing begins on the next one.
      console_.LineEnd();
      startedOnNewRow_ = true;
    }
    start_ = console_.column();
    spot_ = {0, start_};
  }

  const std::string& text() const { return text_; }
  size_t cursor() const { return cursor_; }

  void Insert(unsigned char byte) {
    if (text_.size() >= static_cast<size_t>(kMaxLine)) {
      Beep();
      return;
    }
    text_.insert(cursor_, 1, static_cast<char>(byte));
    ++cursor_;
    Refresh();
  }
  void Backspace() {
    if (cursor_ == 0) return;
    text_.erase(cursor_ - 1, 1);
    --cursor_;
    Refresh();
  }
  void Delete() {
    if (cursor_ >= text_.size()) return;
    text_.erase(cursor_, 1);
    Refresh();
  }
  void MoveCursor(size_t position) {
    cursor_ = std::min(position, text_.size());
    Refresh();
  }
  void Replace(const std::string& text) {
    text_ = text.substr(0, static_cast<size_t>(kMaxLine));
    cursor_ = text_.size();
    Refresh();
  }
  void Beep() {
    console_.Beep();
    console_.Flush();
  }
  // Enter: the cursor goes to the start of the next line.
  void Finish() {
    if (visible_) {
      cursor_ = text_.size();
      Refresh(false);
      if (!(startedOnNewRow_ && text_.empty())) console_.LineEnd();
    } else {
      // Output that is no terminal gets the line as typed, as a stream
      // input's echo would be.
      console_.Put(text_);
      console_.LineEnd();
    }
    console_.Flush();
  }

 private:
  static constexpr int kWidth = Console::kWidth;

  // Where the console's cursor stands: a row counted from the line's first
  // row, and a column 0..80 (80: behind the row's last character).
  struct Spot {
    int row;
    int column;
    bool operator==(const Spot&) const = default;
  };
  static int OffsetOf(Spot spot) { return spot.row * kWidth + spot.column; }
  static Spot CellAt(int offset) { return {offset / kWidth, offset % kWidth}; }
  // After writing up to `offset` the console stays on the row of the last
  // character, in column 80 when that character filled the row.
  static Spot AfterWriting(int offset) {
    return offset % kWidth == 0 ? Spot{offset / kWidth - 1, kWidth} : CellAt(offset);
  }

  void GoTo(Spot target) {
    if (spot_ == target) return;
    for (int r = spot_.row; r > target.row; --r) console_.Put("\x1e");
    for (int r = spot_.row; r < target.row; ++r) console_.Put("\x1f");
    console_.MoveToColumn(target.column + 1);
    spot_ = target;
  }
  void Write(const std::string& characters) {
    if (characters.empty()) return;
    int end = OffsetOf(spot_) + static_cast<int>(characters.size());
    console_.Put(characters);
    spot_ = AfterWriting(end);
  }

  void Refresh(bool flush = true) {
    if (!visible_) return;
    size_t same = 0;
    while (same < shown_.size() && same < text_.size() && shown_[same] == text_[same]) ++same;
    if (same < std::max(shown_.size(), text_.size())) {
      size_t from = same;
      int offset = start_ + static_cast<int>(from);
      if (OffsetOf(spot_) != offset) {
        // A row begun by the first changed character may not exist yet:
        // rewriting the character before it gets there.
        if (offset % kWidth == 0 && from > 0) --from, --offset;
        GoTo(CellAt(offset));
      }
      std::string characters = text_.substr(from);
      if (shown_.size() > text_.size()) characters.append(shown_.size() - text_.size(), ' ');
      Write(characters);
      shown_ = text_;
    }
    int target = start_ + static_cast<int>(cursor_);
    if (cursor_ == text_.size() && cursor_ > 0 && target % kWidth == 0) {
      if (spot_ != AfterWriting(target)) {
        GoTo(CellAt(target - 1));
        Write(text_.substr(cursor_ - 1, 1));
      }
    } else {
      GoTo(CellAt(target));
    }
    if (flush) console_.Flush();
  }

  Console& console_;
  bool visible_;
  bool startedOnNewRow_ = false;
  int start_ = 0;      // the console column where the line begins
  Spot spot_{0, 0};
  std::string shown_;  // the line as the screen shows it
  std::string text_;
  size_t cursor_ = 0;
};

Keyboard::Keyboard(Platform& platform, Console& console)
    : platform_(platform),
      console_(console),
      terminalInput_(platform.InputIsTerminal()) {}

unsigned char Keyboard::ReadKey() {
  console_.Flush();
  return terminalInput_ ? ReadTerminalKey() : ReadStreamKey();
}

std::string Keyboard::ReadLine() {
  console_.Flush();
  return terminalInput_ ? ReadTerminalLine() : ReadStreamLine();
}

int Keyboard::NextByte(int timeoutMs) {
  if (pushedBack_ >= 0) {
    int byte = pushedBack_;
    pushedBack_ = -1;
    return byte;
  }
  return platform_.ReadInputByte(timeoutMs);
}

int Keyboard::NextByteOrEnd() {
  int byte = NextByte();
  if (byte < 0) throw InputEnded{};
  return byte;
}

unsigned char Keyboard::ReadStreamKey() {
  int byte = NextByteOrEnd();
  if (skipLineFeed_) {
    skipLineFeed_ = false;
    if (byte == '\n') byte = NextByteOrEnd();
  }
  if (byte == '\r') {
    // Not waiting for a "\n" that may follow: the next read drops it.
    skipLineFeed_ = true;
    return kEnter;
  }
  if (byte == '\n') return kEnter;
  return static_cast<unsigned char>(byte);
}

std::string Keyboard::ReadStreamLine() {
  int byte = NextByte();
  if (skipLineFeed_) {
    skipLineFeed_ = false;
    if (byte == '\n') byte = NextByte();
  }
  if (byte < 0) throw InputEnded{};
  std::string line;
  bool tooLong = false;
  bool carriageReturn = false;  // held back: one "\r" at the line's end is dropped
  auto keep = [&](char c) {
    if (line.size() < static_cast<size_t>(kMaxLine)) {
      line += c;
    } else {
      tooLong = true;
    }
  };
  for (; byte >= 0 && byte != '\n'; byte = NextByte()) {
    if (carriageReturn) keep('\r');
    carriageReturn = byte == '\r';
    if (!carriageReturn) keep(static_cast<char>(byte));
  }
  console_.Put(line);
  if (tooLong) console_.Beep();
  console_.LineEnd();
  console_.Flush();
  return line;
}

Keyboard::TerminalKey Keyboard::ReadTerminalInput() {
  int byte = NextByteOrEnd();
  if (byte == kEscape) return ReadEscapeSequence();
  if (byte >= 0x80 && platform_.LocaleIsUtf8())
    return ReadUtf8Character(static_cast<unsigned char>(byte));
  return {KeyKind::byte, static_cast<unsigned char>(byte)};
}

Keyboard::TerminalKey Keyboard::ReadEscapeSequence() {
  int byte = NextByte(kSequenceTimeoutMs);
  if (byte < 0) return {KeyKind::escape};
  if (byte == kEscape) {
    pushedBack_ = byte;
    return {KeyKind::escape};
  }
  std::string parameters;
  int final = 0;
  if (byte == 'O') {
    final = NextByte(kSequenceTimeoutMs);
  } else if (byte == '[') {
    final = NextByte(kSequenceTimeoutMs);
    if (final == '[') {
      // The Linux console's function keys: ESC [ [ A .. E.
      NextByte(kSequenceTimeoutMs);
      return {KeyKind::ignored};
    }
    for (; final >= 0x20 && final <= 0x3F; final = NextByte(kSequenceTimeoutMs)) {
      if (parameters.size() < 16) parameters += static_cast<char>(final);
    }
    if (final >= 0 && (final < 0x40 || final > 0x7E)) {
      // Not part of a sequence after all: it is the next key.
      pushedBack_ = final;
      return {KeyKind::ignored};
    }
  } else {
    // Alt with a key.
    return {KeyKind::ignored};
  }
  switch (final) {
    case 'A': return {KeyKind::up};
    case 'B': return {KeyKind::down};
    case 'C': return {KeyKind::right};
    case 'D': return {KeyKind::left};
    case 'H': return {KeyKind::home};
    case 'F': return {KeyKind::end};
    case '~':
      switch (std::atoi(parameters.c_str())) {
        case 1: case 7: return {KeyKind::home};
        case 4: case 8: return {KeyKind::end};
        case 3: return {KeyKind::del};
        default: return {KeyKind::ignored};
      }
    default: return {KeyKind::ignored};
  }
}

Keyboard::TerminalKey Keyboard::ReadUtf8Character(unsigned char lead) {
  int length;
  char32_t codePoint;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return {KeyKind::refused};
  }
  for (int i = 1; i < length; ++i) {
    int byte = NextByte(kSequenceTimeoutMs);
    if (byte < 0 || (byte & 0xC0) != 0x80) {
      if (byte >= 0) pushedBack_ = byte;
      return {KeyKind::refused};
    }
    codePoint = (codePoint << 6) | static_cast<char32_t>(byte & 0x3F);
  }
  auto cp850 = Cp850FromCodePoint(codePoint);
  // An over-long form of an ASCII character is no character.
  if (!cp850 || *cp850 < 0x80) return {KeyKind::refused};
  return {KeyKind::byte, *cp850};
}

unsigned char Keyboard::ReadTerminalKey() {
  RawMode raw(platform_);
  for (;;) {
    TerminalKey key = ReadTerminalInput();
    switch (key.kind) {
      case KeyKind::byte:
        if (key.byte == '\r' || key.byte == '\n') return kEnter;
        if (key.byte == kDelete) return kBackspace;  // as the PC keyboard gives it
        return key.byte;
      case KeyKind::escape:
        return kEscape;
      case KeyKind::refused:
        console_.Beep();
        console_.Flush();
        break;
      default:
        break;  // a key without a character
    }
  }
}

std::string Keyboard::ReadTerminalLine() {
  RawMode raw(platform_);
  LineEditor editor(console_);
  size_t historyIndex = history_.size();
  std::string draft;  // the line being typed while earlier answers are shown
  for (;;) {
    TerminalKey key = ReadTerminalInput();
    switch (key.kind) {
      case KeyKind::byte: {
        unsigned char byte = key.byte;
        if (byte == '\r' || byte == '\n') {
          editor.Finish();
          std::string line = editor.text();
          if (!line.empty() && (history_.empty() || history_.back() != line))
            history_.push_back(line);
          return line;
        }
        if (byte == 127 || byte == 8) {
          editor.Backspace();
        } else if (byte == 1) {  // Ctrl-A
          editor.MoveCursor(0);
        } else if (byte == 5) {  // Ctrl-E
          editor.MoveCursor(std::string::npos);
        } else if (byte == 2) {  // Ctrl-B
          if (editor.cursor() > 0) editor.MoveCursor(editor.cursor() - 1);
        } else if (byte == 6) {  // Ctrl-F
          editor.MoveCursor(editor.cursor() + 1);
        } else if (byte >= 32) {
          editor.Insert(byte);
        }
        break;
      }
      case KeyKind::escape:
        editor.Replace("");
        break;
      case KeyKind::left:
        if (editor.cursor() > 0) editor.MoveCursor(editor.cursor() - 1);
        break;
      case KeyKind::right:
        editor.MoveCursor(editor.cursor() + 1);
        break;
      case KeyKind::home:
        editor.MoveCursor(0);
        break;
      case KeyKind::end:
        editor.MoveCursor(std::string::npos);
        break;
      case KeyKind::del:
        editor.Delete();
        break;
      case KeyKind::up:
        if (historyIndex > 0) {
          if (historyIndex == history_.size()) draft = editor.text();
          --historyIndex;
          editor.Replace(history_[historyIndex]);
        }
        break;
      case KeyKind::down:
        if (historyIndex < history_.size()) {
          ++historyIndex;
          editor.Replace(historyIndex == history_.size() ? draft : history_[historyIndex]);
        }
        break;
      case KeyKind::refused:
        editor.Beep();
        break;
      case KeyKind::ignored:
        break;
    }
  }
}

}  // namespace pixtrace
