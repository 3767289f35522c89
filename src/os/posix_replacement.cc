#include "os/posix_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "os/errno_map.h"

namespace pixtrace {

namespace {

constexpr int kMostLinks = 40;  // as the system's own limit (ELOOP)

// The temporary's name, for the signal handlers: a process interrupted
// while it writes leaves no temporary behind. Set and cleared by the one
// replacement being written; read only by RemoveUnfinishedReplacement.
char unfinishedPath[PATH_MAX + 1];
volatile sig_atomic_t unfinished = 0;

void MarkUnfinished(const std::string& path) {
  if (path.size() > PATH_MAX) return;
  std::memcpy(unfinishedPath, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  unfinished = 1;
}

void MarkFinished() { unfinished = 0; }

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

ErrorNumber ErrorOf(int err) { return ErrorNumberForErrno(err, true); }

class ReplacementFile : public OutputFile {
 public:
  ReplacementFile(int fd, std::string temporary, std::string target)
      : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {
    MarkUnfinished(temporary_);
    IgnoreFileSizeSignal();
  }
  ~ReplacementFile() override { Abandon(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  FileError Write(const char* data, std::size_t size) override {
    if (fd_ < 0) return ErrorNumber::badFileNumber;
    for (const char* end = data + size; data < end;) {
      const ssize_t written = write(fd_, data, static_cast<std::size_t>(end - data));
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return ErrorOf(errno);
      data += written;
    }
    return std::nullopt;
  }

  // The rename is the one step that makes the new script the file: any
  // failure or interruption before it leaves the old one. (No fsync: that
  // would guard against a crash of the system, not of the program, at the
  // cost of waiting for the disk with every script.)
  FileError Close() override {
    if (fd_ < 0) return std::nullopt;
    const int fd = fd_;
    fd_ = -1;
    int err = 0;
    if (close(fd) != 0 && errno != EINTR) err = errno;
    if (err == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) err = errno;
    if (err != 0) {
      unlink(temporary_.c_str());
      temporary_.clear();
      Finish();
      return ErrorOf(err);
    }
    temporary_.clear();
    Finish();
    return std::nullopt;
  }

  void Abandon() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
    Finish();
  }

 private:
  // A file size limit (ulimit -f) would end the process with SIGXFSZ in the
  // middle of the script; ignored, the write fails with EFBIG and the
  // replacement is dropped like any failed one.
  void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    fileSizeSignalIgnored_ = sigaction(SIGXFSZ, &ignore, &previousFileSizeAction_) == 0;
  }

  void Finish() {
    MarkFinished();
    if (fileSizeSignalIgnored_) sigaction(SIGXFSZ, &previousFileSizeAction_, nullptr);
    fileSizeSignalIgnored_ = false;
  }

  int fd_;
  struct sigaction previousFileSizeAction_ {};
  bool fileSizeSignalIgnored_ = false;
  std::string temporary_;  // empty once moved or removed
  std::string target_;
};

}  // namespace

std::string LinkTarget(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    char buffer[PATH_MAX];
    const ssize_t size = readlink(current.c_str(), buffer, sizeof buffer);
    if (size < 0 || static_cast<std::size_t>(size) >= sizeof buffer) return current;
    std::string next(buffer, static_cast<std::size_t>(size));
    if (next.empty()) return current;
    current = next[0] == '/' ? next : FolderOf(current) + next;
  }
  return path;
}

std::unique_ptr<OutputFile> CreateReplacementFile(const std::string& target,
                                                  const struct stat* existing, ErrorNumber& error) {
  std::string name = target.substr(FolderOf(target).size());
  std::string pattern = FolderOf(target) + "." + name + ".XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = ErrorNumberForErrno(errno, errno == ENOENT ? false : true);
    return nullptr;
  }
  const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : NewFileMode();
  // A mode that cannot be kept (another owner's file) is no reason to fail.
  (void)fchmod(fd, mode);
  return std::make_unique<ReplacementFile>(fd, pattern, target);
}

void RemoveUnfinishedReplacement() {
  if (!unfinished) return;
  unlink(unfinishedPath);
  unfinished = 0;
}

}  // namespace pixtrace
