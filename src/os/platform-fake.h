#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/script_name.h"
#include "os/held_input.h"
#include "os/platform.h"

namespace pixtrace {

// An in-memory platform for tests: scripted input, captured output, files in
// a map, a clock that moves only when the program sleeps, and a chosen
// free-memory figure.
class FakePlatform : public Platform {
 public:
  // A value in `input` that makes a read with a timeout time out (a read
  // without timeout passes over it).
  static constexpr int kPause = -2;
  // A value in `input` that resizes the terminal to the next of `newWidths`.
  static constexpr int kResize = -3;

  // --- what the test sets up ---
  std::deque<int> input;  // bytes 0..255 (and kPause, kResize)
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool utf8 = false;
  std::string charset = "ANSI_X3.4-1968";  // the locale's when not `utf8`
  std::map<std::string, std::string> environment = {{"TERM", "xterm"}};
  int terminalWidth = 80;
  std::deque<int> newWidths;
  // Whether /dev/tty can be opened (a terminal as input but not as output).
  bool controllingTerminal = true;
  std::map<std::string, std::string> files;  // path -> contents
  // Inputs that are read as a pipe is: every read takes its bytes away.
  // Standard input is the pipe at kStandardInputPath.
  std::map<std::string, std::string> pipes;
  std::set<std::string> folders = {"", "."};      // folders that exist
  std::map<std::string, ErrorNumber> openErrors;  // path -> error on any open
  // The script's writes fail with `writeError` once this many bytes were
  // written to `failingOutputPath` (-1: never; "-" is standard output).
  std::string failingOutputPath = kDialogScriptName;
  long writeFailsAfter = -1;
  ErrorNumber writeError = ErrorNumber::diskFull;
  FileError closeError;  // error of the output's close
  // Called at the start of every OpenInput, e.g. to make a file vanish
  // between the probe and the byte-wise open.
  std::function<void(const std::string& path)> onOpenInput;
  // Libraries that LoadLibrary does not find, as if not installed.
  std::set<std::string> missingLibraries;
  double clock = 0;  // seconds since midnight
  double freeMemory = 1e9;

  // --- what the program did ---
  std::string output;                  // standard output
  std::string diagnostics;             // standard error
  std::string terminal;                // what went to /dev/tty
  std::vector<std::size_t> resizedAt;  // the size of `output` at each resize
  std::string farewell;
  std::vector<double> sleeps;
  int rawModeEntries = 0;
  bool rawMode = false;
  std::vector<std::string> openedForOutput;

  // Queues bytes of `text` as input.
  void Type(const std::string& text);

  bool InputIsTerminal() override { return inputIsTerminal; }
  bool OutputIsTerminal() override { return outputIsTerminal; }
  std::string LocaleCharset() override { return utf8 ? "UTF-8" : charset; }
  std::optional<std::string> EnvironmentValue(const std::string& name) override;
  void WriteOutput(std::string_view bytes) override;
  void WriteDiagnostic(std::string_view text) override;
  int ReadInputByte(int timeoutMs = -1) override;
  void EnterRawMode() override;
  void LeaveRawMode() override;
  int TerminalWidth() override;
  void WriteTerminal(std::string_view bytes) override;
  bool TakeWindowResized() override;
  void SetTerminalFarewell(std::string_view bytes) override { farewell = bytes; }
  std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) override;
  std::unique_ptr<InputFile> OpenInput(const std::string& path, ErrorNumber& error) override;
  std::unique_ptr<OutputFile> CreateOutput(const std::string& path, const InputFile* openInput,
                                           ErrorNumber& error) override;
  // Where a replacement is written until it is closed.
  static std::string TemporaryOf(const std::string& path);
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& path, const InputFile* openInput,
                                                ErrorNumber& error) override;
  // The script on standard output goes to `output`; failures go by "-".
  std::unique_ptr<OutputFile> OpenStandardOutput(ErrorNumber& error) override;
  std::optional<FileIdentity> IdentityOfPath(const std::string& path) override;
  double SecondsSinceMidnight() override { return clock; }
  void Sleep(double seconds) override;
  double FreeMemory() override { return freeMemory; }
  double FreeMemoryFor(double) override { return freeMemory; }
  // The system's libraries, except those named in `missingLibraries`.
  void* LoadLibrary(const std::string& name) override;
  void* LibrarySymbol(void* library, const char* symbol) override;

 private:
  // An output the test set to fail, or the open input itself: error set, true.
  bool RefusesOutput(const std::string& path, const InputFile* openInput, ErrorNumber& error) const;
  bool resized_ = false;
  HeldInputs heldInputs_;
};

}  // namespace pixtrace
