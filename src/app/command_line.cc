#include "app/command_line.h"

#include <string>

#include "base/version.h"
#include "cli/conversion.h"
#include "cli/options.h"
#include "cli/picture_batch.h"
#include "cli/preview_target.h"
#include "preview/kept_shapes.h"
#include "preview/preview.h"
#include "session/run_sequence.h"

namespace pixtrace {

namespace {

int Preview(Platform& platform, const CommandLine& line, const std::string& scriptPath,
            const DrawnScript* drawn = nullptr) {
  PreviewRequest request;
  request.drawn = drawn;
  request.scriptPath = scriptPath;
  request.previewPath = line.previewPath;
  request.longestSide = line.previewSize.value_or(kDefaultLongestSide);
  request.quiet = line.quiet;
  return WritePreview(platform, request) == 0 ? kExitSuccess : kExitFailure;
}

// The preview's readers take a thread's stack each (commonly 8 MiB of
// address space): they run where that fits beside the preview's own
// memory and the conversion's; else the conversion's thread reads the echo.
bool RoomForReaders(Platform& platform) {
  constexpr double kConversion = 16 << 20;
  constexpr double kRoom =
      static_cast<double>(kPreviewMemoryBudget) + DrawnScript::kThreadsMemory + kConversion;
  return platform.FreeMemoryFor(kRoom) >= kRoom;
}

std::string VersionText() {
  return std::string(kProgramName) + " " + std::string(kVersion) + "\n" +
         std::string(kMakersNotice) + "\n";
}

}  // namespace

int RunCommandLine(Platform& platform, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return RunProgram(platform);
  const CommandLine line = RefusePreviewOverOthersFile(
      platform, RefuseScriptNameClash(
                    platform, RefusePreviewOverFileInUse(platform, ParseCommandLine(arguments))));
  switch (line.action) {
    case CommandLine::Action::help: platform.WriteOutput(UsageText()); return kExitSuccess;
    case CommandLine::Action::version: platform.WriteOutput(VersionText()); return kExitSuccess;
    case CommandLine::Action::usageError:
      platform.WriteDiagnostic(line.usageError + "\n");
      return kExitUsage;
    case CommandLine::Action::view: return Preview(platform, line, line.viewPath);
    case CommandLine::Action::convert: break;
  }
  if (line.bitmapPaths.size() > 1) return RunConversions(platform, line);
  if (line.previewPath.empty()) return RunConversion(platform, line);
  // The preview is drawn as the script is written.
  DrawnScript drawn(kPreviewMemoryBudget, line.previewSize.value_or(kDefaultLongestSide),
                    RoomForReaders(platform), DrawnScript::kBlockBytes,
                    DrawnScript::kMostCellReadings);
  // A reduced PNG is drawn from the shapes the drawing records.
  if (PreviewFormatOf(line.previewPath) == PreviewFormat::png)
    drawn.RecordShapes(static_cast<std::size_t>(kPreviewRecorded) / ShapeRecord::kShapeBytes);
  const int status = RunConversion(platform, line, &drawn);
  if (status != kExitSuccess) return status;
  drawn.Finish();
  return Preview(platform, line, line.outputPath, &drawn);
}

}  // namespace pixtrace
