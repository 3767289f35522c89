#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error_number.h"

// The one seam between the program and the operating system. Everything the
// program needs from outside (standard streams, the terminal, files, the
// clock, free memory) passes through Platform. The real implementation is
// platform-posix; tests use the in-memory FakePlatform of platform-fake.

namespace pixtrace {

// ReadInputByte results besides 0..255.
inline constexpr int kInputEnded = -1;
inline constexpr int kInputTimedOut = -2;
// The terminal's size changed while a read in raw mode waited.
inline constexpr int kWindowResized = -3;

// The path by which OpenInput reads standard input.
inline constexpr const char* kStandardInputPath = "/dev/stdin";

// One name in a folder, for completing a typed path.
struct FolderEntry {
  std::string name;
  bool isFolder = false;
};

// What a file operation reports: nothing, or the program's error number.
using FileError = std::optional<ErrorNumber>;

// One read of a file: the bytes read (0 at the end of the file), or the
// error that stopped it.
struct ReadResult {
  std::size_t count = 0;
  FileError error;
};

// Which file an open file is, whatever name or link it was opened by: the
// device and inode of the POSIX platform, the file's entry in the fake.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A file opened read-only (the bitmap). It is never created or changed.
class InputFile {
 public:
  InputFile() = default;
  explicit InputFile(std::optional<FileIdentity> identity) : identity_(identity) {}
  virtual ~InputFile() = default;
  // The file this is, where the platform knows it.
  const std::optional<FileIdentity>& identity() const { return identity_; }
  // Reads up to `size` bytes into `buffer`.
  virtual ReadResult Read(unsigned char* buffer, std::size_t size) = 0;

 private:
  std::optional<FileIdentity> identity_;
};

// A file opened for writing (the script).
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all `size` bytes.
  virtual FileError Write(const char* data, std::size_t size) = 0;
  virtual FileError Close() = 0;
  // Ends the file after a failure: a replacement (CreateReplacement) is
  // dropped and the old file stays; any other file is closed as by Close.
  virtual void Abandon() { (void)Close(); }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Standard streams, chosen once at start-up.
  virtual bool InputIsTerminal() = 0;
  virtual bool OutputIsTerminal() = 0;
  // The locale's character set as the C library names it ("UTF-8",
  // "ANSI_X3.4-1968", "ISO-8859-1", ...).
  virtual std::string LocaleCharset() = 0;
  bool LocaleIsUtf8();
  // The value of an environment variable; nullopt when it is not set.
  virtual std::optional<std::string> EnvironmentValue(const std::string& name) = 0;
  // Writes bytes to standard output, all of them, in one go.
  virtual void WriteOutput(std::string_view bytes) = 0;
  // Writes a line's text to standard error.
  virtual void WriteDiagnostic(std::string_view text) = 0;
  // The next byte of standard input, or kInputEnded. With a timeout in
  // milliseconds (>= 0) it returns kInputTimedOut when no byte came in time.
  virtual int ReadInputByte(int timeoutMs = -1) = 0;
  // Raw terminal input (no canonical mode, no echo, signals kept), only while
  // a key or a line is being read. Nothing happens when input is no terminal.
  virtual void EnterRawMode() = 0;
  virtual void LeaveRawMode() = 0;

  // The terminal the line editor draws on: standard output when that is a
  // terminal, otherwise the controlling terminal (/dev/tty) while input is a
  // terminal. Its width in columns; 0 when there is no such terminal.
  virtual int TerminalWidth() = 0;
  // Writes bytes to that terminal in one go.
  virtual void WriteTerminal(std::string_view bytes) = 0;
  // Whether the terminal's size changed since the last call.
  virtual bool TakeWindowResized() = 0;
  // What a signal that ends the program writes to that terminal, after the
  // terminal settings are restored.
  virtual void SetTerminalFarewell(std::string_view bytes) = 0;

  // The entries of a folder ("." and ".." left out), nullopt when it cannot
  // be read.
  virtual std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) = 0;

  // Files. On failure the result is null and `error` receives the
  // program's error number (the errno table of the platform); on success
  // `error` is left as it was.
  // An input that cannot be read twice (a pipe, a FIFO, a terminal; not a
  // regular file or a disk) is read once into memory, within FreeMemory(),
  // and every later open of the same path reads the same bytes from the
  // start (see HeldInputs); a read beyond the free memory is error 7.
  // kStandardInputPath names standard input.
  virtual std::unique_ptr<InputFile> OpenInput(const std::string& path, ErrorNumber& error) = 0;
  // Creates or empties `path` for writing. When `path` is the very file open
  // as `openInput` (same device and inode), nothing is emptied and the error
  // is 55.
  virtual std::unique_ptr<OutputFile> CreateOutput(const std::string& path,
                                                   const InputFile* openInput,
                                                   ErrorNumber& error) = 0;
  // Writes a new `path` without touching the file it replaces until the new
  // one is complete: the bytes go to a fresh temporary file beside the file
  // `path` leads to (a symbolic link keeps its link, the file it points to
  // is replaced), and Close moves it over that file. Dropped, abandoned or
  // failing at Close, it leaves the old file as it was and no temporary
  // file behind. A path that leads to no regular file (a device) is
  // written directly, as CreateOutput does. Error 55 as for CreateOutput.
  virtual std::unique_ptr<OutputFile> CreateReplacement(const std::string& path,
                                                        const InputFile* openInput,
                                                        ErrorNumber& error) = 0;
  // Standard output as a file to write the script to.
  virtual std::unique_ptr<OutputFile> OpenStandardOutput(ErrorNumber& error) = 0;
  // Which file `path` leads to (links followed); nullopt when it leads to none.
  virtual std::optional<FileIdentity> IdentityOfPath(const std::string& path) = 0;

  // Local time of day in seconds since midnight, with hundredths.
  virtual double SecondsSinceMidnight() = 0;
  // Sleeps (never spins) for about `seconds`.
  virtual void Sleep(double seconds) = 0;
  // Bytes the program could still allocate for one large table.
  virtual double FreeMemory() = 0;
  // FreeMemory() as far as the question "do `bytes` fit below it" needs it
  // (asked in single precision): its answer is always FreeMemory()'s, and
  // so is the figure wherever they fit; where they cannot, the system's
  // remaining limits may be left unread.
  virtual double FreeMemoryFor(double bytes) = 0;
  // The system's error (an errno value) of the last file operation that
  // failed on this thread, for the words of a message; 0 where unknown.
  virtual int LastFileErrno() { return 0; }

  // A shared library by its file name ("libjpeg.so.62"), loaded when first
  // asked for and kept to the end; null when it cannot be loaded. So a
  // library is loaded only for the picture that needs it.
  virtual void* LoadLibrary(const std::string& name) = 0;
  // The address of `symbol` in a library LoadLibrary gave; null if none.
  virtual void* LibrarySymbol(void* library, const char* symbol) = 0;
};

inline bool IsUtf8Charset(const std::string& charset) {
  return charset == "UTF-8" || charset == "utf-8" || charset == "UTF8" || charset == "utf8";
}

inline bool Platform::LocaleIsUtf8() { return IsUtf8Charset(LocaleCharset()); }

}  // namespace pixtrace
