// Fuzzes one road of the command's pictures (PIXTRACE_FUZZ_ROAD: bmp, png,
// jpeg, netpbm or svg): the input after one choice byte is the file, behind
// the first bytes of its format. Whatever the file, the conversion ends
// with status 0 or 1 (2 for a --value the picture cannot have), and a
// failed one says so on one line, keeps the old script and leaves no
// temporary file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/exit_status.h"
#include "fuzz_run.h"
#include "os/platform-fake.h"

namespace {

#define PIXTRACE_STRINGIFY2(x) #x
#define PIXTRACE_STRINGIFY(x) PIXTRACE_STRINGIFY2(x)

// The format's first bytes, so the fuzzer starts on its road.
std::string StartOfRoad() {
  const std::string road = PIXTRACE_STRINGIFY(PIXTRACE_FUZZ_ROAD);
  if (road == "bmp") return "BM";
  if (road == "png") return std::string("\x89PNG\r\n\x1A\n", 8);
  if (road == "jpeg") return "\xFF\xD8\xFF";
  if (road == "netpbm") return "P";
  return "<svg";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  using pixtrace::FakePlatform;
  const std::string picture =
      StartOfRoad() + std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (!pixtrace::fuzzing::PictureWorkFits(picture)) return 0;
  if (!pixtrace::fuzzing::PictureSizeFits(picture)) return 0;
  FakePlatform fake;
  fake.files["f"] = picture;
  fake.files["out.scr"] = "old";
  const uint8_t choice = data[0];
  fake.freeMemory = (choice & 1) != 0 ? 4e6 : 1;
  std::vector<std::string> arguments = {"-q", "-o", "out.scr"};
  // A small resolution, so an SVG renders few pixels; --width and --dpi
  // file set the size themselves.
  const int selection = (choice >> 1) & 7;
  if (selection < 5) arguments.insert(arguments.end(), {"--dpi", "96"});
  switch (selection) {
    case 0: break;  // 50 %
    case 1: arguments.insert(arguments.end(), {"--threshold", "auto"}); break;
    case 2: arguments.insert(arguments.end(), {"--threshold", "256", "--invert"}); break;
    case 3: arguments.insert(arguments.end(), {"--value", "1"}); break;
    case 4: arguments.insert(arguments.end(), {"--value", "#000000"}); break;
    case 5: arguments.insert(arguments.end(), {"--width", "3mm"}); break;
    case 6: arguments.insert(arguments.end(), {"--dpi", "file"}); break;
    default: arguments.insert(arguments.end(), {"--threshold", "12.5%", "--merge"}); break;
  }
  arguments.push_back("f");
  const int status = pixtrace::RunCommandLine(fake, arguments);
  if (status != pixtrace::kExitSuccess && status != pixtrace::kExitFailure &&
      status != pixtrace::kExitUsage)
    std::abort();
  if (fake.files.count(FakePlatform::TemporaryOf("out.scr")) != 0) std::abort();
  if (status != pixtrace::kExitSuccess) {
    if (fake.files["out.scr"] != "old") std::abort();
    if (fake.diagnostics.rfind("pixtrace: ", 0) != 0) std::abort();
    if (fake.diagnostics.find('\n') != fake.diagnostics.size() - 1) std::abort();
  }
  return 0;
}
