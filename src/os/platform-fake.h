#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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

  // --- what the test sets up ---
  std::deque<int> input;  // bytes 0..255 (and kPause)
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool utf8 = false;
  std::map<std::string, std::string> files;      // path -> contents
  std::set<std::string> folders = {"", "."};     // folders that exist
  std::map<std::string, ErrorNumber> openErrors;  // path -> error on any open
  // The script's writes fail with `writeError` once this many bytes were
  // written to `failingOutputPath` (-1: never).
  std::string failingOutputPath = "BMP.SCR";
  long writeFailsAfter = -1;
  ErrorNumber writeError = ErrorNumber::diskFull;
  FileError closeError;  // error of the output's close
  // Called at the start of every OpenInput, e.g. to make a file vanish
  // between the probe and the byte-wise open.
  std::function<void(const std::string& path)> onOpenInput;
  double clock = 0;    // seconds since midnight
  double freeMemory = 1e9;

  // --- what the program did ---
  std::string output;       // standard output
  std::string diagnostics;  // standard error
  std::vector<double> sleeps;
  int rawModeEntries = 0;
  bool rawMode = false;
  std::vector<std::string> openedForOutput;

  // Queues bytes of `text` as input.
  void Type(const std::string& text);

  bool InputIsTerminal() override { return inputIsTerminal; }
  bool OutputIsTerminal() override { return outputIsTerminal; }
  bool LocaleIsUtf8() override { return utf8; }
  void WriteOutput(std::string_view bytes) override;
  void WriteDiagnostic(std::string_view text) override;
  int ReadInputByte(int timeoutMs = -1) override;
  void EnterRawMode() override;
  void LeaveRawMode() override;
  std::unique_ptr<InputFile> OpenInput(const std::string& path, ErrorNumber& error) override;
  std::unique_ptr<OutputFile> CreateOutput(const std::string& path, const InputFile* openInput,
                                           ErrorNumber& error) override;
  FileError RenameFile(const std::string& from, const std::string& to) override;
  void RemoveFile(const std::string& path) override { files.erase(path); }
  double SecondsSinceMidnight() override { return clock; }
  void Sleep(double seconds) override;
  double FreeMemory() override { return freeMemory; }
};

}  // namespace pixtrace
