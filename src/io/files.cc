#include "io/files.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "text/cp850.h"
#include "base/run_error.h"

namespace pixtrace {

namespace {

// Both files move data in large blocks; the program still sees one byte
// per read.
constexpr std::size_t kBufferSize = 256 * 1024;

constexpr int kBadFileNumber = 52;
constexpr int kFileAlreadyOpen = 55;
constexpr int kDeviceIoError = 57;
constexpr int kInputPastEnd = 62;
constexpr int kBadFileName = 64;
constexpr unsigned char kEndOfFileMark = 26;

// An empty name is "Bad file number"; a NUL byte cannot reach the system
// (it would cut the name short), so it is an invalid name.
void CheckPath(const std::string& path) {
  if (path.empty()) RaiseError(kBadFileNumber);
  if (path.find('\0') != std::string::npos) RaiseError(kBadFileName);
}

// A path typed at a terminal with a UTF-8 locale holds code page 850 bytes,
// while the file names are UTF-8. Paths from a stream are the bytes as
// typed.
std::string SystemPath(Platform& platform, const std::string& path) {
  if (!platform.InputIsTerminal() || !platform.LocaleIsUtf8()) return path;
  std::string converted;
  for (unsigned char byte : path) AppendCp850AsUtf8(converted, byte);
  return converted;
}

std::unique_ptr<InputFile> OpenOrRaise(Platform& platform,
                                       const std::string& path) {
  CheckPath(path);
  int error = 0;
  std::unique_ptr<InputFile> file =
      platform.OpenInput(SystemPath(platform, path), error);
  if (file == nullptr) RaiseError(error != 0 ? error : kDeviceIoError);
  return file;
}

}  // namespace

BitmapFile::BitmapFile(Platform& platform) : platform_(platform) {}

void BitmapFile::Probe(const std::string& path) {
  if (isOpen()) RaiseError(kFileAlreadyOpen);
  std::unique_ptr<InputFile> file = OpenOrRaise(platform_, path);
  unsigned char first = 0;
  long count = file->Read(&first, 1);
  if (count < 0) RaiseError(static_cast<int>(-count));
  // Text reading treats byte 26 as the end of the file.
  if (count == 0 || first == kEndOfFileMark) RaiseError(kInputPastEnd);
}

void BitmapFile::Open(const std::string& path) {
  if (isOpen()) RaiseError(kFileAlreadyOpen);
  file_ = OpenOrRaise(platform_, path);
  if (buffer_.size() != kBufferSize) buffer_.resize(kBufferSize);
  next_ = end_ = nullptr;
  bytesRead_ = 0;
  atEnd_ = false;
}

// Reads the next block into the empty buffer; false at the end of the file.
bool BitmapFile::FillBuffer() {
  if (file_ == nullptr) RaiseError(kBadFileNumber);
  // The end stays the end: a pipe or terminal is not asked again.
  if (atEnd_) return false;
  long count = file_->Read(buffer_.data(), buffer_.size());
  if (count < 0) RaiseError(static_cast<int>(-count));
  if (count == 0) {
    atEnd_ = true;
    return false;
  }
  std::size_t size = std::min(static_cast<std::size_t>(count), buffer_.size());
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

void BitmapFile::RaiseEmptyCode() { RaiseError(5); }

void BitmapFile::Close() {
  file_.reset();
  next_ = end_ = nullptr;
}

ScriptFile::ScriptFile(Platform& platform) : platform_(platform) {}

void ScriptFile::Open(const std::string& path, const BitmapFile& bitmap) {
  if (isOpen()) RaiseError(kFileAlreadyOpen);
  CheckPath(path);
  int error = 0;
  std::unique_ptr<OutputFile> file =
      platform_.CreateOutput(path, bitmap.handle(), error);
  if (file == nullptr) RaiseError(error != 0 ? error : kDeviceIoError);
  file_ = std::move(file);
  if (buffer_.size() != kBufferSize) buffer_.resize(kBufferSize);
  used_ = 0;
  column_ = 0;
}

void ScriptFile::Put(std::string_view text) {
  Append(text.data(), text.size());
}

void ScriptFile::LineEnd() {
  Append("\r\n", 2);
  column_ = 0;
}

void ScriptFile::Append(const char* data, std::size_t size) {
  if (file_ == nullptr) RaiseError(kBadFileNumber);
  if (size > buffer_.size() - used_) FlushBuffer();
  if (size >= buffer_.size()) {
    int error = file_->Write(data, size);
    if (error != 0) RaiseError(error);
  } else {
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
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
  int error = file_->Write(buffer_.data(), size);
  if (error != 0) RaiseError(error);
}

void ScriptFile::Close() {
  if (file_ == nullptr) return;
  std::unique_ptr<OutputFile> file = std::move(file_);
  int writeError = 0;
  if (used_ > 0) {
    writeError = file->Write(buffer_.data(), used_);
    used_ = 0;
  }
  int closeError = file->Close();
  if (writeError != 0) RaiseError(writeError);
  if (closeError != 0) RaiseError(closeError);
}

void ScriptFile::CloseQuietly() {
  if (file_ == nullptr) return;
  std::unique_ptr<OutputFile> file = std::move(file_);
  if (used_ > 0) file->Write(buffer_.data(), used_);
  used_ = 0;
  file->Close();
}

}  // namespace pixtrace
