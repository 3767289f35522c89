// Fuzzes a conversion drawn by layers: the first bytes choose the layers,
// their selections, grows and shrinks, the mirror, the silk's clip and the
// memory mode, the rest is the bitmap. Whatever the bitmap, the run ends
// with status 0 or 1, or 2 where a --draw names a value the picture cannot
// have (an index of a picture without a colour table, as --value); a
// failed one says so in one line and leaves the old script as it was and
// no temporary file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "fuzz_run.h"
#include "os/platform-fake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  using pixtrace::FakePlatform;
  FakePlatform fake;
  const std::string bitmap(reinterpret_cast<const char*>(data) + 3, size - 3);
  if (!pixtrace::fuzzing::PictureWorkFits(bitmap)) return 0;
  // Each layer is a pass of its own line by line: a smaller picture keeps
  // the passes together within the bound of one conversion.
  auto field = [&bitmap](std::size_t at, int bytes) {
    int64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
      const std::size_t byte = at + static_cast<std::size_t>(i);
      value = value << 8 | (byte < bitmap.size() ? static_cast<unsigned char>(bitmap[byte]) : 0);
    }
    return value;
  };
  const bool core = field(14, 4) == 12;
  const int64_t width = core ? field(18, 2) : field(18, 4);
  const int64_t height = core ? field(20, 2) : field(22, 4);
  if (width * height > (int64_t{1} << 20)) return 0;
  fake.files["f.bmp"] = bitmap;
  fake.files["out.scr"] = "old";
  // Whole-image mode for grids up to 4 MB, line by line beyond.
  fake.freeMemory = (data[0] & 1) != 0 ? 4e6 : 1;
  std::vector<std::string> arguments = {"-q", "-o", "out.scr", "--scale", "1", "--unit", "mm"};
  if (data[0] & 2) arguments.push_back("--merge");
  if (data[0] & 4) arguments.push_back("--no-mirror");
  if (data[0] & 8) arguments.push_back("--keep-silk");
  static const char* const kSelections[] = {"dark",    "light", "1", "black",
                                            "#ff0000", "$0",    "7", "white"};
  arguments.insert(arguments.end(),
                   {"--draw", std::string(kSelections[data[1] & 7]) + "=tPlace,Bottom"});
  arguments.insert(arguments.end(), {"--draw", std::string(kSelections[(data[1] >> 3) & 7]) +
                                                   "=tStop,bPlace,bStop"});
  // Grows and shrinks of up to about three cells, in whole and part cells.
  static const char* const kAmounts[] = {"0mm",    "1mm", "-1mm",  "1.5mm",
                                         "-2.5mm", "3mm", "0.7mm", "-0.4mm"};
  arguments.insert(arguments.end(), {"--grow", std::string("tStop=") + kAmounts[data[2] & 7]});
  arguments.insert(arguments.end(),
                   {"--grow", std::string("Bottom=") + kAmounts[(data[2] >> 3) & 7]});
  if (data[1] & 0x40) arguments.insert(arguments.end(), {"--layer", "100"});
  arguments.push_back("f.bmp");
  const int status = pixtrace::RunCommandLine(fake, arguments);
  if (status != pixtrace::kExitSuccess && status != pixtrace::kExitFailure &&
      status != pixtrace::kExitUsage)
    std::abort();
  if (fake.files.count(FakePlatform::TemporaryOf("out.scr")) != 0) std::abort();
  if (status == pixtrace::kExitSuccess) return 0;
  if (fake.files["out.scr"] != "old") std::abort();
  if (fake.diagnostics.rfind("pixtrace: ", 0) != 0) std::abort();
  // A usage error is its one line and nothing else.
  if (status == pixtrace::kExitUsage &&
      (fake.diagnostics.find('\n') != fake.diagnostics.size() - 1 || !fake.output.empty()))
    std::abort();
  return 0;
}
