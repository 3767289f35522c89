// Fuzzes the command-line parser: the input's bytes, split at NUL bytes,
// are the arguments.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  using pixtrace::CommandLine;
  const CommandLine line = pixtrace::ParseCommandLine(arguments);
  switch (line.action) {
    case CommandLine::Action::usageError:
      // One line of the program's own, no control byte in it.
      if (line.usageError.rfind("pixtrace: ", 0) != 0) std::abort();
      for (char c : line.usageError)
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
      break;
    case CommandLine::Action::convert:
      // One picture has its script; several take theirs from their names.
      if (line.bitmapPaths.empty() || line.bitmapPath != line.bitmapPaths.front()) std::abort();
      for (const std::string& path : line.bitmapPaths)
        if (path.empty()) std::abort();
      if ((line.bitmapPaths.size() == 1) == line.outputPath.empty()) std::abort();
      if (line.dpi && line.scaleX) std::abort();
      if (line.unit && !line.scaleX) std::abort();
      if (line.layer && (*line.layer < 1 || *line.layer > 255 || *line.layer == 199)) std::abort();
      if (line.value.index < 0 || line.value.index > 255) std::abort();
      if (line.scaleX && !(*line.scaleX > 0 && *line.scaleY > 0)) std::abort();
      break;
    default: break;
  }
  return 0;
}
