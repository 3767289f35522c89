// What the guides and the manual page say the script changes in the layout
// editor is what the program writes: every command of a script besides its
// drawing is named in all three, as the script spells it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "support/bmp_writer.h"

namespace pixtrace::testing {
namespace {

// The line with each run of blanks made one, as the documents write it.
std::string OneBlank(const std::string& line) {
  std::string out;
  for (const char c : line) {
    if (c == '\r') continue;
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  // The list form's blank before ";" ("CHANGE LAYER  198 ;") is not written.
  const std::size_t blank = out.rfind(" ;");
  if (blank != std::string::npos) out.erase(blank, 1);
  return out;
}

// The script's lines that draw nothing: the commands it gives the editor.
std::vector<std::string> Commands(const std::string& script) {
  std::vector<std::string> commands;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("RECT", 0) == 0 || line.rfind("CIRCLE", 0) == 0 || line.rfind("WIRE", 0) == 0)
      continue;
    commands.push_back(OneBlank(line));
  }
  return commands;
}

TEST(ScriptInTheEditor, TheDocumentsNameEveryCommandTheScriptGives) {
  TempFolder folder;
  folder.Write("logo.bmp", MakeBitmap({16, 8, 1, [](int col, int row) { return col > row; }}));
  RunResult run = RunCommand(folder, {"-q", "--dpi", "600", "--layer", "198", "--value", "1",
                                      "--min-feature", "0", "--min-gap", "0", "logo.bmp"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> commands = Commands(folder.Read("logo.scr"));
  ASSERT_EQ(commands.size(), 15u);
  const std::string source = std::string(PIXTRACE_SOURCE_DIR) + "/";
  for (const char* document : {"README.TXT", "LIESMICH.TXT", "doc/pixtrace.1.in"}) {
    const std::string text = TempFolder::ReadFile(source + document);
    for (const std::string& command : commands) {
      // The wire width (a quarter pixel) and the drawing's layer are named
      // by their command word; their numbers depend on the run.
      const std::string named = command.rfind("CHANGE WIDTH 0.", 0) == 0 ? "CHANGE WIDTH"
                                : command == "CHANGE LAYER 198;"         ? "CHANGE LAYER"
                                                                         : command;
      EXPECT_NE(text.find(named), std::string::npos) << document << " does not name " << command;
    }
  }
}

}  // namespace
}  // namespace pixtrace::testing
