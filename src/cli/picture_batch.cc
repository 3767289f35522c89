/*
 * Refuses a conversion line whose script names clash, and converts several pictures by handing
 * RunConversion one single-picture copy of the line at a time.
 */
#include "cli/picture_batch.h"

#include <optional>
#include <string>

#include "cli/conversion.h"
#include "cli/exit_status.h"
#include "cli/script_names.h"

namespace pixtrace {

CommandLine RefuseScriptNameClash(Platform& platform, CommandLine line) {
  if (line.action != CommandLine::Action::convert) return line;
  // One picture with -o names its script itself (its clash with the
  // picture is the conversion's own error).
  if (line.bitmapPaths.size() == 1 && line.outputPath != ScriptPathFor(line.bitmapPath))
    return line;
  // One picture whose -o equals its default name, as in -o logo.scr logo.bmp, is checked here too.
  if (const std::optional<std::string> clash = ScriptNameClash(platform, line.bitmapPaths)) {
    line.action = CommandLine::Action::usageError;
    line.usageError = "pixtrace: " + *clash;
  }
  return line;
}

int RunConversions(Platform& platform, const CommandLine& line) {
  bool failed = false;
  for (const std::string& picture : line.bitmapPaths) {
    CommandLine one = line;
    one.bitmapPaths = {picture};
    one.bitmapPath = picture;
    // Overwrites any outputPath in the line, so a script name chosen with -o would be lost here.
    one.outputPath = ScriptPathFor(picture);
    one.oneLineSummary = true;
    if (RunConversion(platform, one) != kExitSuccess) failed = true;
  }
  return failed ? kExitFailure : kExitSuccess;
}

}  // namespace pixtrace
