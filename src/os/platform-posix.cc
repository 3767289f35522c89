#include "os/platform-posix.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <string>
#include <vector>

#include "os/memory_limits.h"

namespace pixtrace {

ErrorNumber ErrorNumberForErrno(int err, bool folderExists) {
  switch (err) {
    case ENOENT:
      return folderExists ? ErrorNumber::fileNotFound : ErrorNumber::pathNotFound;
    case ENOTDIR:
      return ErrorNumber::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorNumber::pathFileAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:  // a lock held elsewhere
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EDEADLK:
      return ErrorNumber::diskWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ErrorNumber::diskFull;
    case ENAMETOOLONG:
    case ELOOP:
    case EILSEQ:
      return ErrorNumber::badFileName;
    case EMFILE:
    case ENFILE:
      return ErrorNumber::tooManyFiles;
    case ENXIO:
    case ENODEV:
      return ErrorNumber::deviceUnavailable;
    default:
      return ErrorNumber::deviceIoError;
  }
}

namespace {

// --- the terminal, shared with the signal handlers ---

struct termios savedTermios;
struct termios rawTermios;
volatile sig_atomic_t rawActive = 0;
volatile sig_atomic_t windowResized = 0;
// The terminal the line editor draws on (-1: none), and what a signal that
// ends the program writes there.
volatile sig_atomic_t editorTerminal = -1;
char farewell[32];
volatile sig_atomic_t farewellLength = 0;

// Only async-signal-safe calls: it runs in the handlers and at exit.
void RestoreTerminal() {
  if (!rawActive) return;
  while (tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios) != 0 && errno == EINTR) {
  }
  rawActive = 0;
}

void RestoreAtExit() { RestoreTerminal(); }

// The process ends as the signal would have ended it, after the terminal
// is restored and given its farewell (attributes reset, a fresh line for
// the shell's prompt). The handler is installed with SA_RESETHAND |
// SA_NODEFER, so the raise meets the default action.
extern "C" void RestoreAndReraise(int signalNumber) {
  int savedErrno = errno;
  RestoreTerminal();
  if (editorTerminal >= 0 && farewellLength > 0) {
    ssize_t ignored = write(editorTerminal, farewell, static_cast<size_t>(farewellLength));
    (void)ignored;
  }
  raise(signalNumber);
  errno = savedErrno;
}

// No SA_RESTART: a read that waits for a key returns, and the line editor
// redraws for the new width.
extern "C" void NoteWindowResized(int) { windowResized = 1; }

void InstallStopHandler();

// Ctrl-Z: the shell gets its terminal back as it was, and raw mode returns
// when the program is continued.
extern "C" void SuspendWithTerminal(int signalNumber) {
  int savedErrno = errno;
  bool wasRaw = rawActive != 0;
  if (wasRaw) tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
  raise(signalNumber);  // the default action stops the process here
  InstallStopHandler();
  if (wasRaw && rawActive) tcsetattr(STDIN_FILENO, TCSANOW, &rawTermios);
  errno = savedErrno;
}

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = SuspendWithTerminal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigaction(SIGTSTP, &action, nullptr);
}

void InstallHandlersOnce() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreAtExit);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    if (sigaction(signalNumber, nullptr, &old) != 0) continue;
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RestoreAndReraise;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(signalNumber, &action, nullptr);
  }
  struct sigaction old {};
  if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) InstallStopHandler();
  struct sigaction resize {};
  resize.sa_handler = NoteWindowResized;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
}

// --- small helpers ---

// An empty path, or one the system cannot even be given (a NUL byte).
FileError PathError(const std::string& path) {
  if (path.empty()) return ErrorNumber::badFileNumber;
  if (path.find('\0') != std::string::npos) return ErrorNumber::badFileName;
  return std::nullopt;
}

// Whether the folder that would hold `path` exists.
bool ParentFolderExists(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::string::size_type slash = trimmed.rfind('/');
  std::string parent;
  if (slash == std::string::npos) {
    parent = ".";
  } else if (slash == 0) {
    parent = "/";
  } else {
    parent = trimmed.substr(0, slash);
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

// Writes all bytes to `fd`. Returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Someone made the descriptor non-blocking: wait until it takes more.
        struct pollfd wait {fd, POLLOUT, 0};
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

// A resource's soft limit in bytes, or nullopt when there is none.
std::optional<double> SoftLimit(int resource) {
  struct rlimit value {};
  if (getrlimit(resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<double>(value.rlim_cur);
}

// --- files ---

FileIdentity IdentityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, const struct stat& info) : InputFile(IdentityOf(info)), fd_(fd) {}
  ~PosixInputFile() override { close(fd_); }
  PosixInputFile(const PosixInputFile&) = delete;
  PosixInputFile& operator=(const PosixInputFile&) = delete;

  ReadResult Read(unsigned char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t count = read(fd_, buffer, size);
      if (count >= 0) return {static_cast<std::size_t>(count), std::nullopt};
      if (errno != EINTR) return {0, ErrorNumberForErrno(errno, true)};
    }
  }

 private:
  int fd_;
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

// --- the platform ---

class PosixPlatform : public Platform {
 public:
  PosixPlatform()
      : inputIsTerminal_(isatty(STDIN_FILENO) == 1),
        outputIsTerminal_(isatty(STDOUT_FILENO) == 1) {
    if (outputIsTerminal_) {
      editorTerminal_ = STDOUT_FILENO;
    } else if (inputIsTerminal_) {
      // Typing shows on the terminal while standard output is a pipe.
      editorTerminal_ = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
      ownsEditorTerminal_ = editorTerminal_ >= 0;
    }
    editorTerminal = editorTerminal_;
    InstallHandlersOnce();
  }
  ~PosixPlatform() override {
    LeaveRawMode();
    editorTerminal = -1;
    if (ownsEditorTerminal_) close(editorTerminal_);
  }
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  bool InputIsTerminal() override { return inputIsTerminal_; }
  bool OutputIsTerminal() override { return outputIsTerminal_; }

  std::string LocaleCharset() override {
    if (!charset_) {
      // Ask the user's locale, then go back to the one the program runs in,
      // so that nothing else changes its character handling.
      const char* current = setlocale(LC_CTYPE, nullptr);
      std::string previous = current != nullptr ? current : "C";
      std::string charset = "ANSI_X3.4-1968";
      if (setlocale(LC_CTYPE, "") != nullptr) charset = nl_langinfo(CODESET);
      setlocale(LC_CTYPE, previous.c_str());
      charset_ = charset;
    }
    return *charset_;
  }

  std::optional<std::string> EnvironmentValue(const std::string& name) override {
    const char* value = getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }

  int TerminalWidth() override {
    if (editorTerminal_ < 0) return 0;
    struct winsize size {};
    if (ioctl(editorTerminal_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
  }
  void WriteTerminal(std::string_view bytes) override {
    if (editorTerminal_ >= 0) WriteAll(editorTerminal_, bytes.data(), bytes.size());
  }
  bool TakeWindowResized() override {
    bool resized = windowResized != 0;
    windowResized = 0;
    return resized;
  }
  void SetTerminalFarewell(std::string_view bytes) override {
    farewellLength = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::size_t length = std::min(bytes.size(), sizeof farewell);
    std::memcpy(farewell, bytes.data(), length);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    farewellLength = static_cast<sig_atomic_t>(length);
  }

  std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) override {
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

  void WriteOutput(std::string_view bytes) override {
    WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
  }
  void WriteDiagnostic(std::string_view text) override {
    WriteAll(STDERR_FILENO, text.data(), text.size());
  }

  int ReadInputByte(int timeoutMs) override {
    if (next_ < end_) return input_[next_++];
    if (inputEnded_) return kInputEnded;
    if (timeoutMs >= 0 && !WaitForInput(timeoutMs)) return kInputTimedOut;
    for (;;) {
      ssize_t count = read(STDIN_FILENO, input_.data(), input_.size());
      if (count > 0) {
        end_ = static_cast<std::size_t>(count);
        next_ = 0;
        return input_[next_++];
      }
      if (count < 0 && errno == EINTR) {
        if (rawActive && windowResized) return kWindowResized;
        continue;
      }
      if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        struct pollfd wait {STDIN_FILENO, POLLIN, 0};
        if (poll(&wait, 1, -1) >= 0 || errno == EINTR) continue;
      }
      // The end of the input, or an input that cannot be read any more.
      inputEnded_ = true;
      return kInputEnded;
    }
  }

  void EnterRawMode() override {
    if (!inputIsTerminal_ || rawActive) return;
    struct termios settings {};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) return;
    savedTermios = settings;
    settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    settings.c_lflag |= ISIG;
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    rawTermios = settings;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    rawActive = 1;
    while (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0) {
      if (errno != EINTR) {
        rawActive = 0;
        return;
      }
    }
  }
  void LeaveRawMode() override { RestoreTerminal(); }

  std::unique_ptr<InputFile> OpenInput(const std::string& path, ErrorNumber& error) override {
    if (const FileError pathError = PathError(path)) {
      error = *pathError;
      return nullptr;
    }
    // Non-blocking, so that a FIFO without a writer cannot hang the open.
    struct stat info {};
    int fd = OpenAndStat(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, info, error);
    if (fd < 0) return nullptr;
    if (S_ISDIR(info.st_mode)) {
      error = ErrorNumber::pathFileAccessError;
      close(fd);
      return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      error = ErrorNumberForErrno(errno, true);
      close(fd);
      return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd, info);
  }

  std::unique_ptr<OutputFile> CreateOutput(const std::string& path, const InputFile* openInput,
                                           ErrorNumber& error) override {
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

  FileError RenameFile(const std::string& from, const std::string& to) override {
    if (FileError error = PathError(to)) return error;
    if (rename(from.c_str(), to.c_str()) != 0) return ErrorNumberForErrno(errno, true);
    return std::nullopt;
  }
  void RemoveFile(const std::string& path) override { unlink(path.c_str()); }

  double SecondsSinceMidnight() override {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    time_t seconds = now.tv_sec;
    if (localtime_r(&seconds, &local) == nullptr) return 0;
    // A leap second (tm_sec 60) stays inside the day.
    int second = std::min(local.tm_sec, 59);
    long hundredths = now.tv_nsec / 10000000;
    return local.tm_hour * 3600 + local.tm_min * 60 + second + hundredths / 100.0;
  }

  void Sleep(double seconds) override {
    if (!(seconds > 0)) return;
    seconds = std::min(seconds, 86400.0 * 365);
    struct timespec until {};
    clock_gettime(CLOCK_MONOTONIC, &until);
    double whole = std::floor(seconds);
    until.tv_sec += static_cast<time_t>(whole);
    until.tv_nsec += static_cast<long>((seconds - whole) * 1e9);
    if (until.tv_nsec >= 1000000000L) {
      until.tv_nsec -= 1000000000L;
      ++until.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
  }

  double FreeMemory() override {
    ProcessLimits limits;
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) limits.physicalFree = static_cast<double>(pages) * pageSize;
    limits.addressSpace = SoftLimit(RLIMIT_AS);
    limits.data = SoftLimit(RLIMIT_DATA);
    return FreeMemoryFrom(ReadSmallFile, limits);
  }

 private:
  bool WaitForInput(const int timeoutMs) {
    int left = timeoutMs;
    struct timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      struct pollfd wait {STDIN_FILENO, POLLIN, 0};
      int ready = poll(&wait, 1, left);
      if (ready > 0) return true;  // data, or an end that read will find
      if (ready == 0) return false;
      if (errno != EINTR) return true;  // let read report the failure
      struct timespec now {};
      clock_gettime(CLOCK_MONOTONIC, &now);
      long elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      left = static_cast<int>(std::max(0L, timeoutMs - elapsed));
    }
  }

  bool inputIsTerminal_;
  bool outputIsTerminal_;
  int editorTerminal_ = -1;
  bool ownsEditorTerminal_ = false;
  std::optional<std::string> charset_;
  std::vector<unsigned char> input_ = std::vector<unsigned char>(64 * 1024);
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool inputEnded_ = false;
};

}  // namespace

std::unique_ptr<Platform> MakePosixPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace pixtrace
