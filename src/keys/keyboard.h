#pragma once

#include <string>

#include "base/control_codes.h"
#include "keys/key_decoder.h"
#include "keys/line_edit.h"
#include "keys/line_history.h"
#include "os/platform.h"
#include "text/console.h"

namespace pixtrace {

class LineView;

// What a line question asks for: earlier answers are recalled per
// question, and a path is completed with Tab.
struct LineQuestion {
  std::string history;
  bool completesPaths = false;
};

// Keys and lines from standard input: a line editor in raw mode on a
// terminal, one byte per key from a stream. End of input (Ctrl-D on a
// terminal) throws InputEnded.
class Keyboard {
 public:
  static constexpr int kMaxLine = static_cast<int>(LineEdit::kMaxLength);

  Keyboard(Platform& platform, Console& console);

  // One key, not shown; Enter gives kEnter.
  unsigned char ReadKey();
  // One edited line of at most 255 characters, shown as typed (echoed after
  // the fact from a stream); Enter ends it and the console goes to the start
  // of the next line.
  std::string ReadLine(const LineQuestion& question = {});

 private:
  struct StreamLine {
    std::string text;
    bool tooLong = false;
  };
  enum class Edited { changed, refused, unchanged, entered, ended };

  int NextByteOrEnd();
  unsigned char ReadStreamKey();
  StreamLine ReadStreamLine();
  std::string ReadEchoedLine(bool terminalEchoes);
  unsigned char ReadTerminalKey();
  std::string EditLine(const LineQuestion& question);
  Edited ApplyKey(const Key& key, LineEdit& line, HistoryWalk& walk);
  bool Complete(LineEdit& line, LineView& view, bool listing);
  [[noreturn]] void EndInputAtKey();
  std::string FinishLine(LineView& view, const LineEdit& line, const LineQuestion& question,
                         bool ended);

  Platform& platform_;
  Console& console_;
  bool terminalInput_;
  KeyDecoder decoder_;
  LineHistory history_;
  bool skipLineFeed_ = false;  // a stream key "\r" was Enter; a "\n" after it belongs to it
};

}  // namespace pixtrace
