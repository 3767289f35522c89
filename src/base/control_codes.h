#pragma once

// The PC's control codes: the keys the program reads as codes, and the
// bytes the console acts on rather than shows.

namespace pixtrace {

inline constexpr unsigned char kBell = 7;
inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kTab = 9;
inline constexpr unsigned char kLineFeed = 10;
inline constexpr unsigned char kCursorHome = 11;
inline constexpr unsigned char kFormFeed = 12;  // clears the screen
inline constexpr unsigned char kEnter = 13;     // also the carriage return
inline constexpr unsigned char kEscape = 27;
inline constexpr unsigned char kCursorRight = 28;
inline constexpr unsigned char kCursorLeft = 29;
inline constexpr unsigned char kCursorUp = 30;
inline constexpr unsigned char kCursorDown = 31;
// What a terminal's Backspace key sends; the PC keyboard gives kBackspace.
inline constexpr unsigned char kDelete = 127;

}  // namespace pixtrace
