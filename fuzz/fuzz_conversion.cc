// Fuzzes a conversion by options: the first bytes choose the options and
// the memory mode, the rest is the bitmap. Whatever the bitmap, the run
// ends with status 0 or 1, and a failed one leaves the old script as it was
// and no temporary file. Where the second byte asks for it, the run's PNG
// preview drawn from the lines the writers hand over is the one drawn from
// their bytes: the same status, messages and file; where it asks for that,
// the PNG of a reduced picture drawn from the shapes the drawing recorded is
// the one drawn by reading the script back, or, the script gone, fails only
// for a script it could not record; and where it asks for that, the run on a
// mirrored bottom layer gives the same status, messages and script on the
// one layer's road with its rows mirrored as on the road by layers; and
// where it asks for that, the packed roads give the byte grid's status,
// messages and script.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "cli/conversion.h"
#include "cli/options.h"
#include "fuzz_run.h"
#include "os/platform-fake.h"
#include "preview/drawn_script.h"
#include "preview/preview.h"

namespace {

// The conversion with `arguments` and its PNG preview, drawn as the script
// is written: from the lines handed over (by three cells readings) or from
// the bytes; up to `recorded` shapes recorded for a picture longer than
// `longestSide`, the script gone before the preview where asked. The
// status, messages and preview.
std::string ConvertAndPreview(const std::string& bitmap, double memory,
                              const std::vector<std::string>& arguments, bool handed,
                              std::size_t recorded = 0, int32_t longestSide = 256,
                              int64_t budget = pixtrace::kPreviewMemoryBudget,
                              bool scriptGone = false) {
  pixtrace::FakePlatform fake;
  fake.files["f.bmp"] = bitmap;
  fake.freeMemory = memory;
  // Blocks of a few pieces, so that lines and handed lines cross their ends.
  pixtrace::DrawnScript drawn(pixtrace::kPreviewMemoryBudget, longestSide, true, 1500,
                              handed ? pixtrace::DrawnScript::kMostCellReadings : 1);
  drawn.TakeHandedLines(handed);
  drawn.RecordShapes(recorded);
  int status = pixtrace::RunConversion(fake, pixtrace::ParseCommandLine(arguments), &drawn);
  fake.freeMemory = 1e9;
  if (status == pixtrace::kExitSuccess) {
    drawn.Finish();
    if (scriptGone) fake.files.erase("out.scr");
    pixtrace::PreviewRequest request;
    request.scriptPath = "out.scr";
    request.previewPath = "out.png";
    request.longestSide = longestSide;
    request.memoryBudget = budget;
    request.drawn = &drawn;
    status = pixtrace::WritePreview(fake, request);
  }
  return std::to_string(status) + "\n" + fake.output + fake.diagnostics + "\n" +
         (fake.files.count("out.png") != 0 ? fake.files["out.png"] : "(none)");
}

// The conversion with `arguments` on `road`: the status, messages and
// script.
std::string ConvertOn(const std::string& bitmap, double memory,
                      const std::vector<std::string>& arguments, pixtrace::GridRoad road) {
  pixtrace::FakePlatform fake;
  fake.files["f.bmp"] = bitmap;
  fake.files["out.scr"] = "old";
  fake.freeMemory = memory;
  const int status =
      pixtrace::RunConversion(fake, pixtrace::ParseCommandLine(arguments), nullptr, road);
  return std::to_string(status) + "\n" + fake.output + fake.diagnostics + "\n" +
         fake.files["out.scr"];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  using pixtrace::FakePlatform;
  FakePlatform fake;
  const std::string bitmap(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (!pixtrace::fuzzing::PictureWorkFits(bitmap)) return 0;
  if (!pixtrace::fuzzing::PictureSizeFits(bitmap)) return 0;
  fake.files["f.bmp"] = bitmap;
  fake.files["out.scr"] = "old";
  // Whole-image mode for grids up to 4 MB, line by line beyond.
  fake.freeMemory = (data[1] & 1) != 0 ? 4e6 : 1;
  std::vector<std::string> arguments = {"-q", "-o", "out.scr", "--layer", "21"};
  const uint8_t choice = data[0];
  if (choice & 1) arguments.push_back("--merge");
  if (choice & 2) arguments.insert(arguments.end(), {"--scale", "2,3", "--unit", "mm"});
  switch ((choice >> 2) & 3) {
    case 0: break;  // the darkest colour
    case 1: arguments.insert(arguments.end(), {"--value", "white"}); break;
    case 2: arguments.insert(arguments.end(), {"--value", "1"}); break;
    default: arguments.insert(arguments.end(), {"--value", "#808080"}); break;
  }
  switch ((choice >> 4) & 3) {
    case 0: break;  // the dialog's circles
    case 2: arguments.insert(arguments.end(), {"--contour", "none"}); break;
    default: arguments.insert(arguments.end(), {"--contour", "wires"}); break;
  }
  switch (choice >> 6) {
    case 0: break;  // the dialog's place
    case 1: arguments.insert(arguments.end(), {"--origin", "center"}); break;
    case 2: arguments.insert(arguments.end(), {"--origin", "lower-left"}); break;
    default: arguments.insert(arguments.end(), {"--origin", "-99999.5,1e5"}); break;
  }
  arguments.push_back("f.bmp");
  const int status = pixtrace::RunCommandLine(fake, arguments);
  // A usage error only for a --value the picture cannot have.
  if (status == pixtrace::kExitUsage && fake.diagnostics.find("--value") == std::string::npos)
    std::abort();
  if (status != pixtrace::kExitSuccess && status != pixtrace::kExitFailure &&
      status != pixtrace::kExitUsage)
    std::abort();
  if (fake.files.count(FakePlatform::TemporaryOf("out.scr")) != 0) std::abort();
  if (status != pixtrace::kExitSuccess && fake.files["out.scr"] != "old") std::abort();
  if (status == pixtrace::kExitFailure && fake.diagnostics.rfind("pixtrace: ", 0) != 0)
    std::abort();
  if ((data[1] & 2) != 0 && status == pixtrace::kExitSuccess &&
      ConvertAndPreview(bitmap, fake.freeMemory, arguments, true) !=
          ConvertAndPreview(bitmap, fake.freeMemory, arguments, false))
    std::abort();
  // Where the second byte asks for it, the packed roads (RECT lines and
  // checks from a row's runs among them) give the byte grid's bytes.
  if ((data[1] & 64) != 0 &&
      ConvertOn(bitmap, fake.freeMemory, arguments, pixtrace::GridRoad::packedWhereItFits) !=
          ConvertOn(bitmap, fake.freeMemory, arguments, pixtrace::GridRoad::bytesOnly))
    std::abort();
  if ((data[1] & 32) != 0) {
    std::vector<std::string> mirrored = arguments;
    *std::find(mirrored.begin(), mirrored.end(), "21") = "16";
    if (ConvertOn(bitmap, fake.freeMemory, mirrored, pixtrace::GridRoad::packedWhereItFits) !=
        ConvertOn(bitmap, fake.freeMemory, mirrored, pixtrace::GridRoad::mirrorByLayers))
      std::abort();
  }
  if ((data[1] & 4) != 0 && status == pixtrace::kExitSuccess) {
    // A reduced picture (most are, on a side of 24), in one band or in
    // bands of a few rows, all of its shapes recorded or only a few.
    const std::size_t recorded = (data[1] & 8) != 0 ? 3 : std::size_t{1} << 20;
    const int64_t budget = (data[1] & 16) != 0 ? 2000 : pixtrace::kPreviewMemoryBudget;
    const std::string read =
        ConvertAndPreview(bitmap, fake.freeMemory, arguments, true, 0, 24, budget);
    if (ConvertAndPreview(bitmap, fake.freeMemory, arguments, true, recorded, 24, budget) != read)
      std::abort();
    const std::string gone =
        ConvertAndPreview(bitmap, fake.freeMemory, arguments, true, recorded, 24, budget, true);
    if (gone != read &&
        (gone.rfind("1\n", 0) != 0 || gone.find("cannot be read back") == std::string::npos))
      std::abort();
  }
  return 0;
}
