#include "keys/keyboard.h"

#include "base/run_error.h"
#include "keys/line_edit.h"
#include "keys/line_view.h"
#include "keys/path_completion.h"
#include "text/terminal_conventions.h"

namespace pixtrace {

namespace {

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

Keyboard::Keyboard(Platform& platform, Console& console)
    : platform_(platform),
      console_(console),
      terminalInput_(platform.InputIsTerminal()),
      decoder_(platform) {}

unsigned char Keyboard::ReadKey() {
  console_.Flush();
  return terminalInput_ ? ReadTerminalKey() : ReadStreamKey();
}

std::string Keyboard::ReadLine(const LineQuestion& question) {
  console_.Flush();
  if (!terminalInput_) return ReadEchoedLine(false);
  // A terminal that takes no escape sequences keeps its own line editing
  // and echo; the line is read as from a stream.
  if (!TerminalTakesEscapes(platform_)) return ReadEchoedLine(console_.isTerminal());
  return EditLine(question);
}

int Keyboard::NextByteOrEnd() {
  int byte = decoder_.NextByte();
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

Keyboard::StreamLine Keyboard::ReadStreamLine() {
  int byte = decoder_.NextByte();
  if (skipLineFeed_) {
    skipLineFeed_ = false;
    if (byte == '\n') byte = decoder_.NextByte();
  }
  if (byte < 0) throw InputEnded{};
  StreamLine line;
  bool carriageReturn = false;  // held back: one "\r" at the line's end is dropped
  auto keep = [&line](char c) {
    if (line.text.size() < static_cast<size_t>(kMaxLine)) {
      line.text += c;
    } else {
      line.tooLong = true;
    }
  };
  for (; byte >= 0 && byte != '\n'; byte = decoder_.NextByte()) {
    if (carriageReturn) keep('\r');
    carriageReturn = byte == '\r';
    if (!carriageReturn) keep(static_cast<char>(byte));
  }
  return line;
}

// The line is written after the prompt unless the terminal's own echo
// showed it already.
std::string Keyboard::ReadEchoedLine(bool terminalEchoes) {
  StreamLine line = ReadStreamLine();
  if (terminalEchoes) {
    if (line.tooLong) console_.Beep();
    console_.NoteLineEndShown();
  } else {
    console_.Put(line.text);
    if (line.tooLong) console_.Beep();
    console_.LineEnd();
  }
  console_.Flush();
  return line.text;
}

// Ctrl-D at a key question: the shell's prompt, and the message, begin on
// a fresh line.
void Keyboard::EndInputAtKey() {
  if (console_.column() != 0) platform_.WriteTerminal("\r\n");
  console_.NoteLineEndShown();
  throw InputEnded{};
}

unsigned char Keyboard::ReadTerminalKey() {
  RawMode raw(platform_);
  for (;;) {
    Key key = decoder_.Next();
    switch (key.kind) {
      case KeyKind::character: return key.byte;
      case KeyKind::enter: return kEnter;
      case KeyKind::backspace: return kBackspace;  // as the PC keyboard gives it
      case KeyKind::escape: return kEscape;
      case KeyKind::ctrlD: EndInputAtKey();
      case KeyKind::refused: BeepOnTerminal(platform_, console_); break;
      default:
        // Other control keys give their byte; keys without a character nothing.
        if (key.byte != 0) return key.byte;
        break;
    }
  }
}

Keyboard::Edited Keyboard::ApplyKey(const Key& key, LineEdit& line, HistoryWalk& walk) {
  switch (key.kind) {
    case KeyKind::character:
      return line.Insert(static_cast<char>(key.byte)) ? Edited::changed : Edited::refused;
    case KeyKind::enter: return Edited::entered;
    case KeyKind::backspace: line.Backspace(); break;
    case KeyKind::del: line.Delete(); break;
    case KeyKind::ctrlD:
      if (line.text().empty()) return Edited::ended;
      line.Delete();
      break;
    case KeyKind::left: line.Left(); break;
    case KeyKind::right: line.Right(); break;
    case KeyKind::home: line.MoveTo(0); break;
    case KeyKind::end: line.MoveTo(line.text().size()); break;
    case KeyKind::escape: line.Replace(""); break;
    case KeyKind::up:
      if (auto earlier = walk.Back(line.text())) line.Replace(*earlier);
      break;
    case KeyKind::down:
      if (auto later = walk.Forward()) line.Replace(*later);
      break;
    case KeyKind::refused: return Edited::refused;
    default: return Edited::unchanged;
  }
  return Edited::changed;
}

// Tab: the path completed as far as it is unique; when that adds nothing,
// a beep, or with `listing` (a second Tab) the candidates. Returns whether
// the next Tab lists: the line still fits several names, as in a shell.
bool Keyboard::Complete(LineEdit& line, LineView& view, bool listing) {
  PathCompletion completion = CompletePath(platform_, line.text().substr(0, line.cursor()));
  bool added = false;
  for (char c : completion.added) added = line.Insert(c) || added;
  bool ambiguous = completion.candidates.size() > 1;
  if (added) {
    view.Show(line);
  } else if (listing && ambiguous) {
    view.List(completion.candidates, line);
  } else {
    view.Beep();
  }
  return ambiguous;
}

std::string Keyboard::EditLine(const LineQuestion& question) {
  RawMode raw(platform_);
  LineView view(platform_, console_);
  LineEdit line;
  HistoryWalk walk(history_.Answers(question.history));
  bool afterTab = false;
  for (;;) {
    if (platform_.TakeWindowResized()) view.Redraw(line);
    Key key = decoder_.Next();
    if (key.kind == KeyKind::tab && question.completesPaths) {
      afterTab = Complete(line, view, afterTab);
      continue;
    }
    afterTab = false;
    switch (ApplyKey(key, line, walk)) {
      case Edited::changed: view.Show(line); break;
      case Edited::refused: view.Beep(); break;
      case Edited::unchanged: break;
      case Edited::entered: return FinishLine(view, line, question, false);
      case Edited::ended: FinishLine(view, line, question, true);
    }
  }
}

// Enter, or Ctrl-D on an empty line (the end of input).
std::string Keyboard::FinishLine(LineView& view, const LineEdit& line, const LineQuestion& question,
                                 bool ended) {
  if (console_.isTerminal()) {
    view.Finish(line);
    console_.NoteLineEndShown();
  } else {
    // The transcript gets the line as a stream's echo would write it.
    view.Erase();
    if (ended) {
      platform_.WriteTerminal("\r\n");
    } else {
      console_.Put(line.text());
      console_.LineEnd();
    }
  }
  console_.Flush();
  if (ended) throw InputEnded{};
  history_.Add(question.history, line.text());
  return line.text();
}

}  // namespace pixtrace
