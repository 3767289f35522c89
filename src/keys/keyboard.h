#pragma once

#include <string>
#include <vector>

#include "base/control_codes.h"
#include "text/console.h"
#include "os/platform.h"

namespace pixtrace {

// Keys and lines from standard input: a line editor in raw mode on a
// terminal, one byte per key from a stream. End of input throws InputEnded.
class Keyboard {
 public:
  static constexpr int kMaxLine = 255;

  Keyboard(Platform& platform, Console& console);

  // One key, not shown; Enter gives kEnter.
  unsigned char ReadKey();
  // One edited line of at most 255 characters, shown as typed (echoed after
  // the fact from a stream); Enter ends it and the console goes to the start
  // of the next line.
  std::string ReadLine();

 private:
  // What one key press on a terminal gave.
  enum class KeyKind { byte, escape, left, right, home, end, del, up, down, ignored, refused };
  struct TerminalKey {
    KeyKind kind;
    unsigned char byte = 0;
  };
  class LineEditor;

  int NextByte(int timeoutMs = -1);
  int NextByteOrEnd();
  unsigned char ReadStreamKey();
  std::string ReadStreamLine();
  unsigned char ReadTerminalKey();
  std::string ReadTerminalLine();
  TerminalKey ReadTerminalInput();
  TerminalKey ReadEscapeSequence();
  TerminalKey ReadUtf8Character(unsigned char lead);

  Platform& platform_;
  Console& console_;
  bool terminalInput_;
  std::vector<std::string> history_;
  int pushedBack_ = -1;        // a byte read ahead and not used yet
  bool skipLineFeed_ = false;  // a stream key "\r" was Enter; a "\n" after it belongs to it
};

}  // namespace pixtrace
