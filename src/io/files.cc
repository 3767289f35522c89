#include "io/files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "base/cp850.h"
#include "base/run_error.h"

namespace pixtrace {

namespace {

// Both files move data in large blocks; the program still sees one byte
// per read.
constexpr std::size_t kBufferSize = 256 * 1024;
// A replacement (the command's output file) is not seen before it is
// complete, so where in it a failing disk is noticed shows nowhere but in
// the time. Once it holds kLargeBlocksAfter bytes it goes in blocks four
// times as large, which cost the kernel less per byte of a large script
// than the dialog's, the ones its screen shows a failing disk after; a
// small script keeps its blocks, which a preview draws as they come.
constexpr std::size_t kLargeBufferSize = 1024 * 1024;
constexpr int64_t kLargeBlocksAfter = 4 * 1024 * 1024;

constexpr unsigned char kEndOfFileMark = 26;

// An empty name is "Bad file number"; a NUL byte cannot reach the system
// (it would cut the name short), so it is an invalid name.
void CheckPath(const std::string& path) {
  if (path.empty()) RaiseError(ErrorNumber::badFileNumber);
  if (path.find('\0') != std::string::npos) RaiseError(ErrorNumber::badFileName);
}

// A failed operation of the bitmap, with the system's error as its fact.
[[noreturn]] void RaiseFileFault(Platform& platform, ErrorNumber error, FaultKind kind) {
  RaiseError(error, Fault{kind, 0, 0, platform.LastFileErrno()});
}

std::unique_ptr<InputFile> OpenOrRaise(Platform& platform, const std::string& path) {
  CheckPath(path);
  ErrorNumber error = ErrorNumber::deviceIoError;  // should the platform name none
  std::unique_ptr<InputFile> file = platform.OpenInput(SystemPath(platform, path), error);
  if (file == nullptr) RaiseFileFault(platform, error, FaultKind::cannotOpen);
  return file;
}

}  // namespace

std::string SystemPath(Platform& platform, const std::string& path) {
  if (!platform.InputIsTerminal() || !platform.LocaleIsUtf8()) return path;
  std::string converted;
  for (unsigned char byte : path) AppendCp850AsUtf8(converted, byte);
  return converted;
}

BitmapFile::BitmapFile(Platform& platform) : platform_(platform) {}

void BitmapFile::Probe(const std::string& path) {
  if (isOpen()) RaiseError(ErrorNumber::fileAlreadyOpen);
  std::unique_ptr<InputFile> file = OpenOrRaise(platform_, path);
  unsigned char first = 0;
  const ReadResult read = file->Read(&first, 1);
  if (read.error) RaiseFileFault(platform_, *read.error, FaultKind::cannotRead);
  // Text reading treats byte 26 as the end of the file.
  if (read.count == 0 || first == kEndOfFileMark) {
    RaiseError(ErrorNumber::inputPastEnd, Fault{FaultKind::emptyFile, first});
  }
}

void BitmapFile::Open(const std::string& path) {
  if (isOpen()) RaiseError(ErrorNumber::fileAlreadyOpen);
  file_ = OpenOrRaise(platform_, path);
  if (buffer_.size() != kBufferSize) buffer_.resize(kBufferSize);
  next_ = end_ = nullptr;
  bytesRead_ = 0;
  atEnd_ = false;
  leading_.clear();
}

// Reads the next block into the empty buffer; false at the end of the file.
bool BitmapFile::FillBuffer() {
  if (file_ == nullptr) RaiseError(ErrorNumber::badFileNumber);
  // The end stays the end: a pipe or terminal is not asked again.
  if (atEnd_) return false;
  const ReadResult read = file_->Read(buffer_.data(), buffer_.size());
  if (read.error) RaiseFileFault(platform_, *read.error, FaultKind::cannotRead);
  if (read.count == 0) {
    atEnd_ = true;
    return false;
  }
  std::size_t size = std::min(read.count, buffer_.size());
  if (leading_.size() < kLeadingBytes) {
    const std::size_t kept = std::min(size, kLeadingBytes - leading_.size());
    leading_.insert(leading_.end(), buffer_.data(), buffer_.data() + kept);
  }
  next_ = buffer_.data();
  end_ = next_ + size;
  return true;
}

int BitmapFile::Refill() {
  if (!FillBuffer()) return -1;
  ++bytesRead_;
  return *next_++;
}

std::span<const unsigned char> BitmapFile::ReadBytes(std::size_t most) {
  if (most == 0) return {};
  if (next_ == end_ && !FillBuffer()) return {};
  const std::size_t count = std::min(most, static_cast<std::size_t>(end_ - next_));
  const unsigned char* first = next_;
  next_ += count;
  bytesRead_ += static_cast<int64_t>(count);
  return {first, count};
}

void BitmapFile::RaiseEmptyCode() { RaiseError(ErrorNumber::illegalFunctionCall); }

void BitmapFile::Close() {
  file_.reset();
  next_ = end_ = nullptr;
}

ScriptFile::ScriptFile(Platform& platform) : platform_(platform) {}

void ScriptFile::Open(const std::string& path, const BitmapFile& bitmap) {
  Open(ScriptTarget{ScriptTarget::Kind::created, path}, bitmap);
}

void ScriptFile::Open(const ScriptTarget& target, const BitmapFile& bitmap) {
  if (isOpen()) RaiseError(ErrorNumber::fileAlreadyOpen);
  failed_ = false;
  ErrorNumber error = ErrorNumber::deviceIoError;  // should the platform name none
  std::unique_ptr<OutputFile> file;
  if (target.kind == ScriptTarget::Kind::standardOutput) {
    file = platform_.OpenStandardOutput(error);
  } else {
    CheckPath(target.path);
    file = target.kind == ScriptTarget::Kind::replacement
               ? platform_.CreateReplacement(target.path, bitmap.handle(), error)
               : platform_.CreateOutput(target.path, bitmap.handle(), error);
  }
  if (file == nullptr) {
    Fail(error,
         error == ErrorNumber::fileAlreadyOpen ? FaultKind::sameFile : FaultKind::cannotCreate);
  }
  if (target.echo != nullptr) file = Echoed(std::move(file), *target.echo);
  if (target.tally != nullptr) file = Tallied(std::move(file), *target.tally);
  file_ = std::move(file);
  if (buffer_.size() != kBufferSize) buffer_.resize(kBufferSize);
  growing_ = target.kind == ScriptTarget::Kind::replacement;
  flushed_ = 0;
  used_ = 0;
  // written_ goes on across files: their echo is one stream.
  handOver_ = target.echo != nullptr && target.echo->TakesHandedLines() ? target.echo : nullptr;
  column_ = 0;
  tally_ = target.tally;
  if (tally_ != nullptr) scan_ = tally_->scan;
  pending_ = {};
}

void ScriptFile::AppendLines(const char* data, std::size_t size) {
  while (size > 0) {
    const std::size_t room = buffer_.size() - used_;
    if (file_ != nullptr && size <= room) {
      std::memcpy(buffer_.data() + used_, data, size);
      used_ += size;
      column_ = 0;
      if (tally_ != nullptr) scan_.Count(data, size, pending_);
      return;
    }
    // The lines that fit whole go in one copy; the first that does not goes
    // the way AppendLine takes it.
    const auto* lastEnd =
        file_ == nullptr ? nullptr : static_cast<const char*>(memrchr(data, '\n', room));
    if (lastEnd != nullptr) {
      const auto fit = static_cast<std::size_t>(lastEnd + 1 - data);
      std::memcpy(buffer_.data() + used_, data, fit);
      used_ += fit;
      column_ = 0;
      if (tally_ != nullptr) scan_.Count(data, fit, pending_);
      data += fit;
      size -= fit;
      continue;
    }
    const auto* end = static_cast<const char*>(std::memchr(data, '\r', size));
    const std::size_t text = end == nullptr ? size : static_cast<std::size_t>(end - data);
    AppendLine(data, text);
    const std::size_t taken = std::min(size, text + 2);
    data += taken;
    size -= taken;
  }
}

void ScriptFile::Put(std::string_view text) { Append(text.data(), text.size()); }

void ScriptFile::LineEnd() {
  Append("\r\n", 2);
  column_ = 0;
}

void ScriptFile::Append(const char* data, std::size_t size) {
  if (file_ == nullptr) RaiseError(ErrorNumber::badFileNumber);
  if (size > buffer_.size() - used_) FlushBuffer();
  if (size >= buffer_.size()) {
    LineCounts counts;
    if (tally_ != nullptr) scan_.Count(data, size, counts);
    if (const FileError error = WriteBlock(data, size)) Fail(*error);
    Commit(size, counts);
  } else {
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    if (tally_ != nullptr) scan_.Count(data, size, pending_);
  }
  // The column counts the bytes after the last line end.
  const char* last = data + size;
  const char* lineStart = data;
  for (const char* p = last; p != data; --p) {
    if (p[-1] == '\n' || p[-1] == '\r') {
      lineStart = p;
      column_ = 0;
      break;
    }
  }
  std::size_t added = static_cast<std::size_t>(last - lineStart);
  std::size_t column = static_cast<std::size_t>(column_) + added;
  column_ = static_cast<int>(std::min<std::size_t>(column, INT_MAX));
}

void ScriptFile::FlushBuffer() {
  if (used_ == 0) return;
  std::size_t size = used_;
  used_ = 0;  // a failed block is not written twice
  const LineCounts counts = std::exchange(pending_, {});
  if (const FileError error = WriteBlock(buffer_.data(), size)) Fail(*error);
  Commit(size, counts);
  flushed_ += static_cast<int64_t>(size);
  if (growing_ && flushed_ >= kLargeBlocksAfter) {
    growing_ = false;
    try {
      buffer_.resize(kLargeBufferSize);
    } catch (const std::bad_alloc&) {
      // No room for it (a tight address space): the blocks stay as they are.
    }
  }
}

void ScriptFile::Fail(ErrorNumber error, FaultKind kind) {
  failed_ = true;
  RaiseError(error, Fault{kind, 0, 0, platform_.LastFileErrno()});
}

FileError ScriptFile::WriteBlock(const char* data, std::size_t size) {
  const FileError error = file_->Write(data, size);
  if (!error) written_ += size;
  return error;
}

void ScriptFile::Close() {
  if (file_ == nullptr) return;
  handOver_ = nullptr;
  std::unique_ptr<OutputFile> file = std::move(file_);
  FileError writeError;
  if (used_ > 0) {
    writeError = file->Write(buffer_.data(), used_);
    if (!writeError) {
      written_ += used_;
      Commit(used_, pending_);
    }
    used_ = 0;
  }
  pending_ = {};
  // A replacement whose last block failed must not take the old file's place.
  if (writeError) {
    file->Abandon();
    Fail(*writeError);
  }
  if (const FileError closeError = file->Close()) Fail(*closeError);
}

void ScriptFile::CloseQuietly() {
  if (file_ == nullptr) return;
  handOver_ = nullptr;
  std::unique_ptr<OutputFile> file = std::move(file_);
  if (used_ > 0 && !file->Write(buffer_.data(), used_)) {
    written_ += used_;
    Commit(used_, pending_);
  }
  used_ = 0;
  pending_ = {};
  file->Abandon();
}

void CloseBothFiles(BitmapFile& bitmap, ScriptFile& script) {
  bitmap.Close();
  script.CloseQuietly();
}

}  // namespace pixtrace
