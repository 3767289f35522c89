#include "os/posix_replacement.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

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

constexpr int kNameAttempts = 100;

// Whether the kernel would follow the link `link` with fs.protected_symlinks
// set: in a sticky folder that anyone may write (/tmp) only a link of the
// user's own or of the folder's owner, never one another user planted
// there to point the script at a file of theirs.
bool MayFollow(const std::string& link) {
  const std::string folderPath = FolderOf(link);
  struct stat folder {};
  if (stat(folderPath.empty() ? "." : folderPath.c_str(), &folder) != 0) return true;
  if ((folder.st_mode & S_ISVTX) == 0 || (folder.st_mode & S_IWOTH) == 0) return true;
  struct stat self {};
  if (lstat(link.c_str(), &self) != 0) return true;  // gone: the open reports it
  return self.st_uid == geteuid() || self.st_uid == folder.st_uid;
}

// ".NAME.XXXXXX" beside `target`, the X's random letters and digits.
std::string FreshTemporaryName(const std::string& target) {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::string folder = FolderOf(target);
  std::string name = folder + "." + target.substr(folder.size()) + ".";
  for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
  return name;
}

class ReplacementFile : public OutputFile {
 public:
  // `temporary` names the file `fd` is; empty for an unnamed one (O_TMPFILE),
  // which gets a name only at Close.
  ReplacementFile(int fd, std::string temporary, std::string target)
      : fd_(fd), temporary_(std::move(temporary)), target_(std::move(target)) {
    if (!temporary_.empty()) MarkUnfinished(temporary_);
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
  // failure or interruption before it leaves the old one. An unnamed file
  // is linked in under a temporary name first, for as long as the rename
  // takes. (No fsync: that would guard against a crash of the system, not
  // of the program, at the cost of waiting for the disk with every script.)
  FileError Close() override {
    if (fd_ < 0) return std::nullopt;
    int err = temporary_.empty() ? LinkUnnamed() : 0;
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && errno != EINTR && err == 0) err = errno;
    if (err == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) err = errno;
    if (err != 0) {
      if (!temporary_.empty()) unlink(temporary_.c_str());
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

  // Gives the unnamed file a fresh name beside the target; 0 or the errno.
  int LinkUnnamed() {
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string name = FreshTemporaryName(target_);
      // Through /proc for any user; where /proc is not there, by the
      // descriptor itself (which needs the right to read any file).
      int linked = linkat(AT_FDCWD, procPath, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
      if (linked != 0 && errno == ENOENT)
        linked = linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
      if (linked == 0) {
        temporary_ = name;
        MarkUnfinished(temporary_);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  void Finish() {
    MarkFinished();
    if (fileSizeSignalIgnored_) sigaction(SIGXFSZ, &previousFileSizeAction_, nullptr);
    fileSizeSignalIgnored_ = false;
  }

  int fd_;
  struct sigaction previousFileSizeAction_ {};
  bool fileSizeSignalIgnored_ = false;
  std::string temporary_;  // empty while unnamed, and once moved or removed
  std::string target_;
};

}  // namespace

std::optional<std::string> LinkTarget(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    char buffer[PATH_MAX];
    const ssize_t size = readlink(current.c_str(), buffer, sizeof buffer);
    if (size < 0 || static_cast<std::size_t>(size) >= sizeof buffer) return current;
    std::string next(buffer, static_cast<std::size_t>(size));
    if (next.empty()) return current;
    if (!MayFollow(current)) return std::nullopt;
    current = next[0] == '/' ? next : FolderOf(current) + next;
  }
  return path;
}

std::unique_ptr<OutputFile> CreateReplacementFile(const std::string& target,
                                                  const struct stat* existing, ErrorNumber& error,
                                                  TemporaryKind kind) {
  const mode_t mode = existing != nullptr ? (existing->st_mode & 07777) : NewFileMode();
  // An unnamed file where the file system offers one: whatever ends the
  // process, even SIGKILL, nothing is left beside the target.
  const std::string folder = FolderOf(target);
  int fd = -1;
  if (kind == TemporaryKind::unnamedWhereOffered)
    fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  std::string temporary;
  if (fd < 0) {
    temporary = FolderOf(target) + "." + target.substr(FolderOf(target).size()) + ".XXXXXX";
    fd = mkostemp(temporary.data(), O_CLOEXEC);
  }
  if (fd < 0) {
    error = ErrorNumberForErrno(errno, errno == ENOENT ? false : true);
    return nullptr;
  }
  // A mode that cannot be kept (another owner's file) is no reason to fail.
  (void)fchmod(fd, mode);
  return std::make_unique<ReplacementFile>(fd, temporary, target);
}

void RemoveUnfinishedReplacement() {
  if (!unfinished) return;
  unlink(unfinishedPath);
  unfinished = 0;
}

}  // namespace pixtrace
