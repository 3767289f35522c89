/*
 * Simulates the operating system in plain strings, maps and queues that a test fills beforehand
 * and inspects afterwards. Keyboard input is taken from a queue in which two negative values stand
 * for events, not bytes. Opening a path checks the errors set by the test first; what opens is a
 * small reader or writer working directly on the string stored for that path. Those objects hold
 * pointers or references into the platform's maps, so the platform and the entry must outlive
 * them. A replacement is written under a temporary entry and takes over the real path in Close.
 */
#include "os/platform-fake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "os/shared_libraries.h"

namespace pixtrace {

namespace {

// "sub/a.bmp" gives "sub", and a name without a slash gives "", the entry that stands for the
// current folder in `folders`.
std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// A fake file is its entry in `files`: the same entry, the same file.
FileIdentity IdentityOf(const std::string* contents) {
  // The string's address serves as the file's number. Map nodes stay where they are when other
  // entries come and go, so the identity holds as long as the entry does.
  return {0, reinterpret_cast<std::uintptr_t>(contents)};
}

class FakeInputFile : public InputFile {
 public:
  explicit FakeInputFile(const std::string* data) : InputFile(IdentityOf(data)), data_(data) {}
  ReadResult Read(unsigned char* buffer, std::size_t size) override {
    // The entry is read live, so it may have become shorter than `offset_` since the last read;
    // the comparison keeps the unsigned subtraction from wrapping round.
    std::size_t left = data_->size() > offset_ ? data_->size() - offset_ : 0;
    std::size_t n = std::min(size, left);
    std::memcpy(buffer, data_->data() + offset_, n);
    offset_ += n;
    return {n, std::nullopt};
  }

 private:
  const std::string* data_;
  std::size_t offset_ = 0;
};

// A pipe's bytes are taken from the front of its entry as they are read.
class FakePipeFile : public InputFile {
 public:
  explicit FakePipeFile(std::string* data) : InputFile(IdentityOf(data)), data_(data) {}
  ReadResult Read(unsigned char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, data_->size());
    std::memcpy(buffer, data_->data(), n);
    // Erasing from the entry itself means that a second reader on the same pipe goes on where this
    // one stopped, unlike FakeInputFile with its own offset.
    data_->erase(0, n);
    return {n, std::nullopt};
  }

 private:
  std::string* data_;
};

// The bytes go to `contents`; the failure rules go by `name`, the path the
// program asked for.
class FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(FakePlatform& platform, std::string name, std::string& contents)
      : platform_(platform), name_(std::move(name)), contents_(contents) {}
  FileError Write(const char* data, std::size_t size) override {
    if (name_ == platform_.failingOutputPath && platform_.writeFailsAfter >= 0) {
      // With writeFailsAfter 10 and 8 bytes written, room is 2: a write of 5 keeps 2 bytes and
      // fails, as a disk that fills up would. A write that exactly fits succeeds, and a limit of 0
      // fails the first write that has bytes.
      long room = platform_.writeFailsAfter - written_;
      if (room < static_cast<long>(size)) {
        if (room > 0) Keep(data, static_cast<std::size_t>(room));
        return platform_.writeError;
      }
    }
    Keep(data, size);
    return std::nullopt;
  }
  FileError Close() override { return platform_.closeError; }

 protected:
  FakePlatform& platform_;
  std::string name_;

 private:
  void Keep(const char* data, std::size_t size) {
    contents_.append(data, size);
    // Counts per open file, so the failure limit starts afresh when the same path is opened again.
    written_ += static_cast<long>(size);
  }
  std::string& contents_;
  long written_ = 0;
};

// Written under FakePlatform::TemporaryOf(name), moved to `name` at Close.
class FakeReplacementFile : public FakeOutputFile {
 public:
  // The base gets the target's name but the temporary's string: failures set for the target apply
  // although the bytes go elsewhere. Assigning an empty string clears what an earlier temporary
  // left.
  FakeReplacementFile(FakePlatform& platform, const std::string& name)
      : FakeOutputFile(platform, name,
                       platform.files[FakePlatform::TemporaryOf(name)] = std::string()) {}
  // Dropping the object without Close discards the new contents; after Close, `done_` makes this
  // do nothing.
  ~FakeReplacementFile() override { Abandon(); }
  FileError Close() override {
    if (done_) return std::nullopt;
    if (platform_.closeError) {
      // A failed close removes the temporary and leaves the old entry at `name_` untouched.
      Abandon();
      return platform_.closeError;
    }
    done_ = true;
    auto temporary = platform_.files.find(FakePlatform::TemporaryOf(name_));
    // The contents are moved before the temporary entry is erased. `contents_` refers to that
    // erased entry from then on, so nothing may be written after Close or Abandon.
    platform_.files[name_] = std::move(temporary->second);
    platform_.files.erase(FakePlatform::TemporaryOf(name_));
    return std::nullopt;
  }
  void Abandon() override {
    if (done_) return;
    done_ = true;
    platform_.files.erase(FakePlatform::TemporaryOf(name_));
  }

 private:
  bool done_ = false;
};

}  // namespace

void FakePlatform::Type(const std::string& text) {
  // Going through unsigned char keeps bytes at 0..255. As a signed char, 0xFE would be -2 and be
  // taken for kPause, and 0xFD would be -3, kResize.
  for (unsigned char c : text) input.push_back(c);
}

void FakePlatform::WriteOutput(std::string_view bytes) { output.append(bytes); }

void FakePlatform::WriteDiagnostic(std::string_view text) { diagnostics.append(text); }

int FakePlatform::ReadInputByte(int timeoutMs) {
  while (!input.empty()) {
    int next = input.front();
    input.pop_front();
    // A marker is removed from the queue before it is acted on, so a pause times out one read and
    // the next read goes on behind it.
    if (next == kPause) {
      if (timeoutMs >= 0) return kInputTimedOut;
      continue;
    }
    if (next == kResize) {
      // With no width left in `newWidths` the width stays, but the resize is still reported.
      if (!newWidths.empty()) {
        terminalWidth = newWidths.front();
        newWidths.pop_front();
      }
      resized_ = true;
      resizedAt.push_back(output.size());
      // Outside raw mode the resize is just noted for TakeWindowResized and the read goes on to
      // the next value.
      if (rawMode) return kWindowResized;
      continue;
    }
    return next;
  }
  return kInputEnded;
}

void FakePlatform::EnterRawMode() {
  if (!inputIsTerminal) return;
  ++rawModeEntries;
  rawMode = true;
}

void FakePlatform::LeaveRawMode() { rawMode = false; }

std::optional<std::string> FakePlatform::EnvironmentValue(const std::string& name) {
  auto it = environment.find(name);
  if (it == environment.end()) return std::nullopt;
  return it->second;
}

int FakePlatform::TerminalWidth() {
  // Mirrors the real platform's choice of terminal: standard output if it is one, otherwise the
  // controlling terminal when input is typed. 0 means that there is none to draw on.
  if (outputIsTerminal || (inputIsTerminal && controllingTerminal)) return terminalWidth;
  return 0;
}

void FakePlatform::WriteTerminal(std::string_view bytes) {
  if (outputIsTerminal) {
    WriteOutput(bytes);
  } else if (inputIsTerminal && controllingTerminal) {
    terminal.append(bytes);
  }
}

bool FakePlatform::TakeWindowResized() {
  // Reading the flag clears it, so several resizes before one call are reported as one.
  bool resized = resized_;
  resized_ = false;
  return resized;
}

std::optional<std::vector<FolderEntry>> FakePlatform::ListFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // "." and "" name the same folder; entries in the current folder have no prefix, so "" is the
  // form that FolderOf yields for them.
  if (folder == ".") folder = "";
  if (!folders.count(folder)) return std::nullopt;
  auto nameIn = [&folder](const std::string& entry) -> std::optional<std::string> {
    // The folder's own markers "" and "." would otherwise be listed inside the current folder.
    // Comparing the whole parent also leaves out deeper entries: "a/b/c.bmp" is not in "a".
    if (entry.empty() || entry == "." || FolderOf(entry) != folder) return std::nullopt;
    return folder.empty() ? entry : entry.substr(folder.size() + 1);
  };
  std::vector<FolderEntry> entries;
  for (const auto& [file, contents] : files)
    if (auto name = nameIn(file)) entries.push_back({*name, false});
  for (const std::string& sub : folders)
    if (auto name = nameIn(sub)) entries.push_back({*name, true});
  return entries;
}

std::unique_ptr<InputFile> FakePlatform::OpenInput(const std::string& path, ErrorNumber& error) {
  // The hook runs before any lookup, so a file it removes or an error it sets already counts for
  // this open.
  if (onOpenInput) onOpenInput(path);
  if (auto it = openErrors.find(path); it != openErrors.end()) {
    error = it->second;
    return nullptr;
  }
  // A held input is asked for before the pipe is opened anew, since reading has already taken
  // bytes from the pipe's entry.
  if (std::unique_ptr<InputFile> again = heldInputs_.Reopen(path)) return again;
  if (auto pipe = pipes.find(path); pipe != pipes.end())
    return heldInputs_.Hold(path, std::make_unique<FakePipeFile>(&pipe->second), freeMemory);
  auto it = files.find(path);
  if (it == files.end()) {
    // The error depends on whether the parent is in `folders`: "x.bmp" is a missing file,
    // "nodir/x.bmp" a missing path.
    error = folders.count(FolderOf(path)) ? ErrorNumber::fileNotFound : ErrorNumber::pathNotFound;
    return nullptr;
  }
  return std::make_unique<FakeInputFile>(&it->second);
}

bool FakePlatform::RefusesOutput(const std::string& path, const InputFile* openInput,
                                 ErrorNumber& error) const {
  if (auto it = openErrors.find(path); it != openErrors.end()) {
    error = it->second;
    return true;
  }
  // Compares identities, not names, and runs before the caller clears or creates anything, so a
  // refused output leaves the open input's contents whole.
  if (auto it = files.find(path); openInput != nullptr && it != files.end() &&
                                  openInput->identity() == IdentityOf(&it->second)) {
    error = ErrorNumber::fileAlreadyOpen;
    return true;
  }
  return false;
}

std::unique_ptr<OutputFile> FakePlatform::CreateOutput(const std::string& path,
                                                       const InputFile* openInput,
                                                       ErrorNumber& error) {
  if (RefusesOutput(path, openInput, error)) return nullptr;
  // Creates the entry when it is missing. The reference stays valid while other files are added,
  // because a map does not move its nodes.
  std::string& contents = files[path];
  contents.clear();
  openedForOutput.push_back(path);
  return std::make_unique<FakeOutputFile>(*this, path, contents);
}

std::string FakePlatform::TemporaryOf(const std::string& path) { return path + ".partial"; }

std::unique_ptr<OutputFile> FakePlatform::CreateReplacement(const std::string& path,
                                                            const InputFile* openInput,
                                                            ErrorNumber& error) {
  if (RefusesOutput(path, openInput, error)) return nullptr;
  // The target's path is recorded, not the temporary's; a refused open is not recorded.
  openedForOutput.push_back(path);
  return std::make_unique<FakeReplacementFile>(*this, path);
}

std::optional<FileIdentity> FakePlatform::IdentityOfPath(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) return std::nullopt;
  return IdentityOf(&it->second);
}

std::unique_ptr<OutputFile> FakePlatform::OpenStandardOutput(ErrorNumber&) {
  openedForOutput.push_back("-");
  // Shares `output` with WriteOutput, so script and other text appear in the order they were
  // written.
  return std::make_unique<FakeOutputFile>(*this, "-", output);
}

void* FakePlatform::LoadLibrary(const std::string& name) {
  if (missingLibraries.count(name) != 0) return nullptr;
  return posix::LoadLibrary(name);
}

void* FakePlatform::LibrarySymbol(void* library, const char* symbol) {
  return posix::LibrarySymbol(library, symbol);
}

void FakePlatform::Sleep(double seconds) {
  sleeps.push_back(seconds);
  // Wraps at midnight: 86399 plus a sleep of 2 gives 1.
  clock = std::fmod(clock + seconds, 86400.0);
}

}  // namespace pixtrace
