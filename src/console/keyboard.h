#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "console/platform.h"

namespace pixtrace {

// Keys and lines from standard input: a line editor in raw mode on a
// terminal, one byte per key from a stream. End of input throws InputEnded.
class Keyboard {
 public:
  static constexpr int kMaxLine = 255;

  Keyboard(Platform& platform, Console& console);

  // One key, not shown; Enter gives 13.
  unsigned char ReadKey();
  // One edited line of at most 255 characters, shown as typed (echoed after
  // the fact from a stream); Enter ends it and the console goes to the start
  // of the next line.
  std::string ReadLine();

 private:
  Platform& platform_;
  Console& console_;
  std::vector<std::string> history_;
};

}  // namespace pixtrace
