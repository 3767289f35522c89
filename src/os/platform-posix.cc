#include "os/platform-posix.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "os/errno_map.h"
#include "os/held_input.h"
#include "os/posix_clock.h"
#include "os/posix_files.h"
#include "os/posix_memory.h"
#include "os/posix_replacement.h"
#include "os/shared_libraries.h"

namespace pixtrace {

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
  RemoveUnfinishedReplacement();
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
  // Every signal whose default action ends the process and that a handler
  // may catch: the terminal comes back and no temporary is left. SIGPIPE
  // still ends the program (a closed pipe on standard output), only cleanly.
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                           SIGVTALRM, SIGPROF, SIGXCPU}) {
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

// --- the platform ---

class PosixPlatform : public Platform {
 public:
  PosixPlatform()
      : inputIsTerminal_(isatty(STDIN_FILENO) == 1), outputIsTerminal_(isatty(STDOUT_FILENO) == 1) {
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
    if (editorTerminal_ >= 0) posix::WriteAll(editorTerminal_, bytes.data(), bytes.size());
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
    return posix::ListFolder(path);
  }
  std::optional<FileIdentity> IdentityOfPath(const std::string& path) override {
    return posix::IdentityOfPath(path);
  }

  void WriteOutput(std::string_view bytes) override {
    posix::WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
  }
  void WriteDiagnostic(std::string_view text) override {
    posix::WriteAll(STDERR_FILENO, text.data(), text.size());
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
        struct pollfd wait {
          STDIN_FILENO, POLLIN, 0
        };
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
    return posix::OpenInput(path, heldInputs_, error);
  }
  std::unique_ptr<OutputFile> CreateOutput(const std::string& path, const InputFile* openInput,
                                           ErrorNumber& error) override {
    return posix::CreateOutput(path, openInput, error);
  }
  std::unique_ptr<OutputFile> CreateReplacement(const std::string& path, const InputFile* openInput,
                                                ErrorNumber& error) override {
    return posix::CreateReplacement(path, openInput, error);
  }
  std::unique_ptr<OutputFile> OpenStandardOutput(ErrorNumber& error) override {
    return posix::OpenStandardOutput(error);
  }

  double SecondsSinceMidnight() override { return posix::SecondsSinceMidnight(); }
  void Sleep(double seconds) override { posix::Sleep(seconds); }

  double FreeMemory() override { return posix::FreeMemory(); }
  double FreeMemoryFor(double bytes) override { return posix::FreeMemoryFor(bytes); }
  int LastFileErrno() override { return LastMappedErrno(); }
  void* LoadLibrary(const std::string& name) override { return posix::LoadLibrary(name); }
  void* LibrarySymbol(void* library, const char* symbol) override {
    return posix::LibrarySymbol(library, symbol);
  }

 private:
  bool WaitForInput(const int timeoutMs) {
    int left = timeoutMs;
    struct timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      struct pollfd wait {
        STDIN_FILENO, POLLIN, 0
      };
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
  HeldInputs heldInputs_;
};

}  // namespace

std::unique_ptr<Platform> MakePosixPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace pixtrace
