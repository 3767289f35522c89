#pragma once

#include "os/platform.h"

namespace pixtrace {

// What one key press on a terminal gave. The control keys of the line
// editor (Ctrl-A for Home, Ctrl-B for Left, ...) are named here, once.
enum class KeyKind {
  character,  // `byte` is its code page 850 byte
  enter,
  backspace,
  del,
  left,
  right,
  home,
  end,
  up,
  down,
  tab,
  escape,
  ctrlD,
  resized,  // the terminal's size changed while waiting
  refused,  // a character code page 850 does not have
  ignored,  // a key without a character (a function key, Alt with a key)
};

struct Key {
  KeyKind kind;
  unsigned char byte = 0;  // the character, or the control byte that gave the key
};

// Turns the bytes of a terminal in raw mode into keys: escape sequences
// consumed whole, UTF-8 characters as their code page 850 byte under a
// UTF-8 locale. End of input throws InputEnded.
class KeyDecoder {
 public:
  explicit KeyDecoder(Platform& platform);

  Key Next();
  // The next byte (the one read ahead first), a negative platform result
  // otherwise. With `timeoutMs` (within one key's bytes) a resize is waited
  // through.
  int NextByte(int timeoutMs = -1);

 private:
  Key FromByte(unsigned char byte);
  Key EscapeSequence();
  Key Utf8Character(unsigned char lead);

  Platform& platform_;
  bool utf8_;
  int pushedBack_ = -1;  // a byte read ahead and not used yet
};

}  // namespace pixtrace
