// Fuzzes the line editor on a terminal: any keys, at any width, with
// resizes on the way. Whatever was typed, the screen the emulator renders
// ends with the prompt and the line that was read, wrapped at the width the
// terminal had last.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/run_error.h"
#include "keys/keyboard.h"
#include "os/platform-fake.h"
#include "support/screen.h"
#include "text/console.h"

namespace {

constexpr unsigned char kResizeByte = 0xFF;  // followed by the new width

int WidthOf(unsigned char byte) { return 1 + byte % 140; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  pixtrace::FakePlatform platform;
  platform.inputIsTerminal = true;
  platform.outputIsTerminal = true;
  platform.terminalWidth = WidthOf(data[0]);
  std::vector<int> widths = {platform.terminalWidth};
  std::string prompt(data[1] % 81, 'p');
  for (size_t i = 2; i < size; ++i) {
    if (data[i] == kResizeByte && i + 1 < size) {
      platform.input.push_back(pixtrace::FakePlatform::kResize);
      widths.push_back(WidthOf(data[++i]));
      platform.newWidths.push_back(widths.back());
    } else if (data[i] != '\r' && data[i] != '\n' && data[i] != 4) {
      platform.input.push_back(data[i]);
    }
  }
  // A pause ends an escape sequence left open, so that Enter is a key.
  platform.input.push_back(pixtrace::FakePlatform::kPause);
  platform.input.push_back('\r');
  pixtrace::Console console(platform);
  pixtrace::Keyboard keyboard(platform, console);
  console.Put(prompt);
  std::string line = keyboard.ReadLine();
  console.Put("#");
  console.Flush();

  pixtrace::testing::Screen screen("", widths[0]);
  size_t from = 0;
  for (size_t i = 0; i < platform.resizedAt.size(); ++i) {
    screen.Feed(platform.output.substr(from, platform.resizedAt[i] - from));
    screen.Resize(widths[i + 1]);
    from = platform.resizedAt[i];
  }
  screen.Feed(platform.output.substr(from));
  int width = widths.back();
  std::string shown = prompt;
  for (char c : line) console.charset().Append(shown, static_cast<unsigned char>(c));
  std::vector<std::string> rows;
  // A prompt filling the 80 columns has the line begin on the next row.
  size_t promptEnd = prompt.size() == 80 ? 80 : 0;
  for (size_t at = 0; at < promptEnd; at += static_cast<size_t>(width))
    rows.push_back(prompt.substr(at, std::min<size_t>(width, promptEnd - at)));
  std::string rest = shown.substr(promptEnd);
  for (size_t at = 0; at < rest.size(); at += static_cast<size_t>(width))
    rows.push_back(rest.substr(at, static_cast<size_t>(width)));
  if (rest.empty() && promptEnd == 0) rows.push_back("");
  rows.push_back("#");
  for (std::string& row : rows)
    row.erase(row.find_last_not_of(' ') + 1);  // as the screen shows rows
  std::vector<std::string> lines = screen.Lines();
  // Rows above the redrawn prompt may keep what an earlier width left.
  if (lines.size() < rows.size() ||
      std::vector<std::string>(lines.end() - static_cast<long>(rows.size()), lines.end()) != rows)
    std::abort();
  return 0;
}
