#pragma once

// Runs the built program as a user would: in a folder of its own, its
// answers through a pipe or typed into a pseudo-terminal.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pixtrace::testing {

// A fresh temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  // In the folder `base` (a disk or a memory file system) instead of /tmp.
  explicit TempFolder(const std::string& base);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  static std::string ReadFile(const std::string& path);

 private:
  std::string path_;
};

struct RunOptions {
  // The address-space limit of the child in bytes (0: as inherited).
  long long addressSpaceLimit = 0;
  // The file size limit of the child in bytes, as `ulimit -f` (0: as inherited).
  long long fileSizeLimit = 0;
  // The program's arguments (none: the dialog).
  std::vector<std::string> arguments;
  // A pseudo-terminal's size in columns.
  int columns = 80;
  // Environment changes for the child: a value, or nullopt to unset it. A
  // pseudo-terminal session starts from TERM=xterm, a UTF-8 locale and no
  // NO_COLOR.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // In a pseudo-terminal: standard output to a pipe instead (`| tee`).
  bool outputToPipe = false;
  // Without root's override of file modes (its capabilities dropped), so a
  // folder's mode holds for the child as for any user.
  bool withoutFileOverride = false;
};

struct RunResult {
  std::string out;
  std::string err;
  int exitStatus = -1;  // -1 when ended by a signal
  int signal = 0;
};

// Runs the program in `folder` with `input` as its standard input (then
// closed) and captures both output streams.
RunResult RunWithPipes(const std::string& folder, const std::string& input,
                       const RunOptions& options = {});

// Runs the program with `arguments` and no input in `folder`.
RunResult RunCommand(const TempFolder& folder, std::vector<std::string> arguments,
                     long long addressSpaceLimit = 0);

// The names in the folder, sorted: a test sees a temporary file left behind.
std::vector<std::string> FolderContents(const TempFolder& folder);

// Whether process `pid` holds a file of `folder` open that has no name there
// (an unnamed file, or one already removed).
bool HoldsUnnamedFileIn(int pid, const TempFolder& folder);

// The program in a pseudo-terminal, driven key by key.
class TerminalSession {
 public:
  explicit TerminalSession(const std::string& folder, const RunOptions& options = {});
  ~TerminalSession();
  // Sends bytes as typed keys.
  void Type(const std::string& keys);
  // Reads the screen output until `text` has appeared (or `seconds` passed);
  // returns whether it appeared.
  bool WaitFor(const std::string& text, double seconds = 10);
  // Waits for the program's end; returns its result (output is the whole
  // screen stream seen so far).
  RunResult Wait(double seconds = 20);
  void Signal(int signalNumber);
  // The terminal made `columns` wide, as a window resize does.
  void Resize(int columns);
  // Reads what arrives for `seconds`.
  void Settle(double seconds = 0.3) { Pump(seconds); }
  const std::string& screen() const { return screen_; }
  // With `outputToPipe`: what came through the pipe.
  const std::string& piped() const { return piped_; }
  // The terminal settings as the program found them, and as they are now.
  bool SettingsUnchanged() const;

 private:
  void Pump(double seconds);
  int master_ = -1;
  int slave_ = -1;
  int pid_ = -1;
  int pipe_ = -1;
  std::string screen_;
  std::string piped_;
  std::vector<unsigned char> initialSettings_;
};

std::string ProgramPath();

}  // namespace pixtrace::testing
