#include "os/posix_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "os/errno_map.h"
#include "os/posix_memory.h"
#include "os/posix_replacement.h"

namespace pixtrace::posix {

namespace {

// An empty path, or one the system cannot even be given (a NUL byte).
FileError PathError(const std::string& path) {
  if (path.empty()) return ErrorNumber::badFileNumber;
  if (path.find('\0') != std::string::npos) return ErrorNumber::badFileName;
  return std::nullopt;
}

// Whether the folder that would hold `path` exists: the text before its
// last "/", so "nodir/" asks for "nodir" itself.
bool ParentFolderExists(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  std::string parent;
  if (slash == std::string::npos) {
    parent = ".";
  } else if (slash == 0) {
    parent = "/";
  } else {
    parent = path.substr(0, slash);
  }
  struct stat info {};
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ErrorNumber ErrorForPath(int err, const std::string& path) {
  return ErrorNumberForErrno(err, err == ENOENT ? ParentFolderExists(path) : true);
}

// Opens `path` and reads its status; on failure -1, with `error` set.
int OpenAndStat(const std::string& path, int flags, struct stat& info, ErrorNumber& error) {
  int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    error = ErrorForPath(errno, path);
    return -1;
  }
  if (fstat(fd, &info) != 0) {
    error = ErrorNumberForErrno(errno, true);
    close(fd);
    return -1;
  }
  return fd;
}

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, const struct stat& info)
      : InputFile(IdentityOf(info)), fd_(fd), awaitWriter_(S_ISFIFO(info.st_mode)) {}
  ~PosixInputFile() override { close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  ReadResult Read(unsigned char* buffer, std::size_t size) override {
    if (awaitWriter_) AwaitWriter();
    for (;;) {
      ssize_t count = read(fd_, buffer, size);
      if (count >= 0) return {static_cast<std::size_t>(count), std::nullopt};
      if (errno != EINTR) return {0, ErrorNumberForErrno(errno, true)};
    }
  }

 private:
  // A FIFO opened before its writer reads as ended until one comes; as for
  // any reader of a FIFO, the first read waits for it. (The open did not:
  // opened without waiting, the FIFO reports no hang-up before a writer.)
  void AwaitWriter() {
    awaitWriter_ = false;
    struct pollfd wait {
      fd_, POLLIN, 0
    };
    while (poll(&wait, 1, -1) < 0 && errno == EINTR) {
    }
  }

  int fd_;
  bool awaitWriter_;
};

class PosixOutputFile : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) close(fd_);
  }
  PosixOutputFile(const PosixOutputFile&) = delete;
  PosixOutputFile& operator=(const PosixOutputFile&) = delete;

  FileError Write(const char* data, std::size_t size) override {
    if (fd_ < 0) return ErrorNumber::badFileNumber;
    int err = WriteAll(fd_, data, size);
    if (err != 0) return ErrorNumberForErrno(err, true);
    return std::nullopt;
  }
  FileError Close() override {
    if (fd_ < 0) return std::nullopt;
    int fd = fd_;
    fd_ = -1;
    // On Linux the descriptor is gone even when close reports EINTR.
    if (close(fd) != 0 && errno != EINTR) return ErrorNumberForErrno(errno, true);
    return std::nullopt;
  }

 private:
  int fd_;
};

}  // namespace

int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Someone made the descriptor non-blocking: wait until it takes more.
        struct pollfd wait {
          fd, POLLOUT, 0
        };
        if (poll(&wait, 1, -1) < 0 && errno != EINTR) return errno;
        continue;
      }
      return errno;
    }
    if (written == 0) return ENOSPC;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::string text;
  char block[4096];
  while (text.size() < (1u << 20)) {
    ssize_t count = read(fd, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    text.append(block, static_cast<std::size_t>(count));
  }
  close(fd);
  return text;
}

std::unique_ptr<InputFile> OpenInput(const std::string& path, HeldInputs& held,
                                     ErrorNumber& error) {
  if (const FileError pathError = PathError(path)) {
    error = *pathError;
    return nullptr;
  }
  if (std::unique_ptr<InputFile> again = held.Reopen(path)) return again;
  // Non-blocking, so that a FIFO without a writer cannot hang the open
  // (its first read waits for one).
  struct stat info {};
  int fd = OpenAndStat(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, info, error);
  if (fd < 0) return nullptr;
  if (S_ISDIR(info.st_mode)) {
    error = ErrorNumberForErrno(EISDIR, true);
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = ErrorNumberForErrno(errno, true);
    close(fd);
    return nullptr;
  }
  auto file = std::make_unique<PosixInputFile>(fd, info);
  // What a second open could not read again from its start is held.
  if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)) return file;
  return held.Hold(path, std::move(file), FreeMemory());
}

std::unique_ptr<OutputFile> CreateOutput(const std::string& path, const InputFile* openInput,
                                         ErrorNumber& error) {
  if (const FileError pathError = PathError(path)) {
    error = *pathError;
    return nullptr;
  }
  // No O_TRUNC: the file is emptied only once it is known not to be the
  // open bitmap.
  struct stat info {};
  int fd = OpenAndStat(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, info, error);
  if (fd < 0) return nullptr;
  if (openInput != nullptr && openInput->identity() == IdentityOf(info)) {
    error = ErrorNumber::fileAlreadyOpen;
    close(fd);
    return nullptr;
  }
  // Devices and FIFOs have nothing to empty.
  if (S_ISREG(info.st_mode)) {
    while (ftruncate(fd, 0) != 0) {
      if (errno == EINTR) continue;
      error = ErrorNumberForErrno(errno, true);
      close(fd);
      return nullptr;
    }
  }
  return std::make_unique<PosixOutputFile>(fd);
}

std::unique_ptr<OutputFile> CreateReplacement(const std::string& path, const InputFile* openInput,
                                              ErrorNumber& error) {
  if (const FileError pathError = PathError(path)) {
    error = *pathError;
    return nullptr;
  }
  const std::optional<std::string> followed = LinkTarget(path);
  if (!followed) {
    // As the kernel's own refusal of such a link.
    error = ErrorNumberForErrno(EACCES, true);
    return nullptr;
  }
  const std::string& target = *followed;
  struct stat info {};
  if (stat(target.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = ErrorForPath(errno, target);
      return nullptr;
    }
    return CreateReplacementFile(target, nullptr, error);
  }
  if (!S_ISREG(info.st_mode)) return CreateOutput(path, openInput, error);
  if (openInput != nullptr && openInput->identity() == IdentityOf(info)) {
    error = ErrorNumber::fileAlreadyOpen;
    return nullptr;
  }
  // A file that may not be written is not replaced either, though its
  // folder would allow it.
  if (access(target.c_str(), W_OK) != 0) {
    error = ErrorForPath(errno, target);
    return nullptr;
  }
  return CreateReplacementFile(target, &info, error);
}

std::unique_ptr<OutputFile> OpenStandardOutput(ErrorNumber& error) {
  // A copy of the descriptor: closing the script leaves standard output open.
  const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) {
    error = ErrorNumberForErrno(errno, true);
    return nullptr;
  }
  return std::make_unique<PosixOutputFile>(fd);
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return IdentityOf(info);
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) {
  DIR* folder = opendir(path.empty() ? "." : path.c_str());
  if (folder == nullptr) return std::nullopt;
  std::vector<FolderEntry> entries;
  std::string prefix = path.empty() || path.back() == '/' ? path : path + "/";
  while (struct dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    bool isFolder = stat((prefix + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    entries.push_back({name, isFolder});
  }
  closedir(folder);
  return entries;
}

}  // namespace pixtrace::posix
