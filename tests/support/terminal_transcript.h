#pragma once

// Reads the terminal output of a test run back as text: each colour change
// becomes "<n>" with its PC colour number (0..15, +16 blinking), the reset
// at the end "<reset>", any other control sequence "<csi>", and "\r\n"
// becomes "\n".

#include <cstddef>
#include <string>

namespace pixtrace::test {

inline std::string DecodeTerminal(const std::string& out) {
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      const std::size_t end = out.find_first_of("ABCDGHJKm", i + 2);
      if (end == std::string::npos) {
        text += "<cut>";
        break;
      }
      const std::string body = out.substr(i + 2, end - i - 2);
      if (out[end] == 'm' && body == "0") {
        text += "<reset>";
      } else if (out[end] == 'm' && body.rfind("0;", 0) == 0) {
        int pc = 0;
        std::size_t at = 2;
        if (body.compare(at, 2, "5;") == 0) {
          pc += 16;
          at += 2;
        }
        const int ansi = std::stoi(body.substr(at));
        pc += ansi >= 90 ? 8 + kPcOfAnsi[(ansi - 90) & 7] : kPcOfAnsi[(ansi - 30) & 7];
        text += "<" + std::to_string(pc) + ">";
      } else {
        text += "<csi>";
      }
      i = end;
    } else if (out.compare(i, 2, "\r\n") == 0) {
      text += "\n";
      ++i;
    } else {
      text += out[i];
    }
  }
  return text;
}

}  // namespace pixtrace::test
