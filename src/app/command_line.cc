#include "app/command_line.h"

#include <string>

#include "app/conversion.h"
#include "app/options.h"
#include "app/run_sequence.h"
#include "base/version.h"

namespace pixtrace {

namespace {

std::string VersionText() {
  return std::string(kProgramName) + " " + std::string(kVersion) + "\n" +
         std::string(kMakersNotice) + "\n";
}

}  // namespace

int RunCommandLine(Platform& platform, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return RunProgram(platform);
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    case CommandLine::Action::help:
      platform.WriteOutput(UsageText());
      return kExitSuccess;
    case CommandLine::Action::version:
      platform.WriteOutput(VersionText());
      return kExitSuccess;
    case CommandLine::Action::usageError:
      platform.WriteDiagnostic(line.usageError + "\n");
      return kExitUsage;
    case CommandLine::Action::convert:
      break;
  }
  return RunConversion(platform, line);
}

}  // namespace pixtrace
