#pragma once

#include <string>
#include <string_view>

#include "io/destination.h"
#include "os/platform.h"
#include "text/terminal_charset.h"

namespace pixtrace {

// The PC colour numbers the dialog writes in, by name (foreground on the
// black background 0), and what turns one blinking.
namespace pc {
inline constexpr int kBlack = 0;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kLightGrey = 7;  // normal text
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightRed = 12;  // error messages
inline constexpr int kBrightWhite = 15;
inline constexpr int kBlinking = 16;
}  // namespace pc

// The 80-column console. It keeps the text layer's column and colour pair
// and renders every write for the device: ANSI colours, cursor moves and
// the locale's characters on a terminal, plain code page 850 bytes in a
// stream. A terminal that takes no escape sequences (TERM dumb) gets the
// stream's ways of moving, in its characters. Output is buffered and handed
// to the platform in one go at Flush (before every read and at the end).
class Console : public Destination {
 public:
  static constexpr int kWidth = 80;

  explicit Console(Platform& platform);

  bool IsConsole() const override { return true; }
  void Put(std::string_view text) override;
  void LineEnd() override;

  // PC colour numbers: 0..15, +16 blinking. Background 0 is black.
  void SetColors(int foreground, int background);
  void SetColors(int foreground);
  int foreground() const { return foreground_; }
  int background() const { return background_; }

  void ClearScreen();
  // The cursor goes to `column` (counted from 1) of its current row.
  void MoveToColumn(int column);
  void Beep();

  // Hands the buffered output to the platform.
  void Flush();
  // At the end of the program: flushes and resets all attributes on a
  // terminal.
  void Finish();

  // The terminal's cursor went to the start of the next line without the
  // console writing it (the line editor or the terminal's own echo did).
  void NoteLineEndShown();

  Platform& platform() { return platform_; }
  bool isTerminal() const { return terminal_; }
  const TerminalCharset& charset() const { return charset_; }
  // The current line's characters up to the column, as the screen shows them.
  std::string currentLine() const;

 private:
  Platform& platform_;
  bool terminal_;
  bool escapes_;  // a terminal that takes escape sequences
  bool colors_;   // ... and colour sequences
  TerminalCharset charset_;
  int foreground_ = 7;
  int background_ = 0;
  bool colorsSet_ = false;
  std::string pending_;
  std::string currentLine_;  // the current line's characters, for MoveToColumn in a stream

  void PutByte(unsigned char byte);
  // The control bytes that move the cursor or blank a character.
  void PutTab();
  void PutBackspace();
  void PutCursorHome();
  void MoveCursorAlongTheLine(bool right);
  // One character that takes a column, wrapping before column 80 is passed.
  void PutVisible(unsigned char byte);
  // Terminal only: the cursor to `column_` of its row.
  void EmitCursorColumn();
  const char* LineEndBytes() const { return terminal_ ? "\r\n" : "\n"; }
};

}  // namespace pixtrace
