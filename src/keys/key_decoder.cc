/*
 * Reads a terminal's bytes and gives one Key per call of Next. FromByte sorts the first byte and
 * leaves longer keys to EscapeSequence or Utf8Character, which fetch the rest with a time limit. A
 * byte that turns out to belong to the next key waits in pushedBack_, which NextByte empties
 * before it reads the platform again.
 */
#include "keys/key_decoder.h"

#include <cstdlib>
#include <string>

#include "base/control_codes.h"
#include "base/cp850.h"
#include "base/run_error.h"

namespace pixtrace {

namespace {

// The bytes of one key's escape sequence or UTF-8 character arrive
// together; a lone Escape is followed by nothing within this time.
constexpr int kSequenceTimeoutMs = 100;

// Modifiers are dropped: "1;5" with final D is still Left. A negative final, from a sequence cut
// off by the time limit, ends in the default case.
Key KeyOfFinal(int final, const std::string& parameters) {
  switch (final) {
    case 'A': return {KeyKind::up};
    case 'B': return {KeyKind::down};
    case 'C': return {KeyKind::right};
    case 'D': return {KeyKind::left};
    case 'H': return {KeyKind::home};
    case 'F': return {KeyKind::end};
    case '~':
      // atoi stops at the first character that is no digit, so "3;5" counts as 3, and no
      // parameters count as 0.
      switch (std::atoi(parameters.c_str())) {
        case 1:
        case 7: return {KeyKind::home};
        case 4:
        case 8: return {KeyKind::end};
        case 3: return {KeyKind::del};
        default: return {KeyKind::ignored};
      }
    default: return {KeyKind::ignored};
  }
}

}  // namespace

KeyDecoder::KeyDecoder(Platform& platform) : platform_(platform), utf8_(platform.LocaleIsUtf8()) {}

int KeyDecoder::NextByte(int timeoutMs) {
  if (pushedBack_ >= 0) {
    int byte = pushedBack_;
    pushedBack_ = -1;
    return byte;
  }
  for (;;) {
    int byte = platform_.ReadInputByte(timeoutMs);
    // After a resize the wait starts again with the full time; without a time limit the resize
    // goes to the caller.
    if (byte != kWindowResized || timeoutMs < 0) return byte;
  }
}

Key KeyDecoder::Next() {
  int byte = NextByte();
  // Tested before the general check, because this result is negative too and would otherwise end
  // the input.
  if (byte == kWindowResized) return {KeyKind::resized};
  if (byte < 0) throw InputEnded{};
  return FromByte(static_cast<unsigned char>(byte));
}

Key KeyDecoder::FromByte(unsigned char byte) {
  switch (byte) {
    case kEscape: return EscapeSequence();
    case kEnter:
    case kLineFeed: return {KeyKind::enter, byte};
    case kDelete:
    case kBackspace: return {KeyKind::backspace, byte};
    case 1: return {KeyKind::home, byte};   // Ctrl-A
    case 5: return {KeyKind::end, byte};    // Ctrl-E
    case 2: return {KeyKind::left, byte};   // Ctrl-B
    case 6: return {KeyKind::right, byte};  // Ctrl-F
    case 4: return {KeyKind::ctrlD, byte};
    case kTab: return {KeyKind::tab, byte};
    default: break;
  }
  if (byte < 32) return {KeyKind::ignored, byte};
  if (byte >= 0x80 && utf8_) return Utf8Character(byte);
  return {KeyKind::character, byte};
}

Key KeyDecoder::EscapeSequence() {
  int byte = NextByte(kSequenceTimeoutMs);
  if (byte < 0) return {KeyKind::escape, kEscape};
  if (byte == kEscape) {
    // The second Escape may begin a sequence of its own: ESC ESC [ D gives Escape and then Left.
    pushedBack_ = byte;
    return {KeyKind::escape, kEscape};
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
      // Parameters beyond 16 characters are still read, so that they do not turn up as typed text.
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
  return KeyOfFinal(final, parameters);
}

Key KeyDecoder::Utf8Character(unsigned char lead) {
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
    // A continuation byte without a lead, 0x80 to 0xBF, ends here, as does 0xF8 and above.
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
  // C3 A4 gives 3 << 6 | 0x24 = 0xE4, the letter ä, which is 0x84 here. C1 81 gives 0x41 and is
  // refused below.
  auto cp850 = Cp850FromCodePoint(codePoint);
  // An over-long form of an ASCII character is no character.
  if (!cp850 || *cp850 < 0x80) return {KeyKind::refused};
  return {KeyKind::character, *cp850};
}

}  // namespace pixtrace
