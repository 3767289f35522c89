/*
 * Runs the program under test in a child process and hands back what it wrote and how it ended.
 * RunWithPipes gives it three pipes and collects until both outputs close; TerminalSession gives
 * it a pseudo-terminal, on which a test types, waits for text and resizes while Pump gathers the
 * output. Both fork and leave the child to ExecProgram, which sets the limits and calls execv, and
 * both turn the wait status into a RunResult through Collect. TempFolder supplies the working
 * folder and removes it with its contents when it goes out of scope.
 */
#include "process.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace pixtrace::testing {

namespace {

// Seconds on a clock that changes of the system time do not move. Only differences between two
// calls mean anything.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Called in the forked child and never returns: it ends in execv or _exit. A test sees status 126
// if the folder cannot be entered and 127 if the program cannot be started. The limits are set
// here because they survive execv while the test process keeps its own.
void ExecProgram(const std::string& folder, const RunOptions& options) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  if (options.addressSpaceLimit > 0) {
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(options.addressSpaceLimit);
    limit.rlim_max = static_cast<rlim_t>(options.addressSpaceLimit);
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.fileSizeLimit > 0) {
    struct rlimit limit;
    limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
    limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // This matters when the tests run as root: execv gives root the capabilities of the bounding
  // set, and these two override file permissions.
  if (options.withoutFileOverride) {
    // Out of the bounding set, so that the program does not get them back.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
  }
  std::string program = ProgramPath();
  std::vector<char*> argv = {program.data()};
  // execv wants writable strings, so the arguments are copied; argv only points into the copies,
  // which must not change after this.
  std::vector<std::string> arguments = options.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Fills either exitStatus or signal and leaves the other at its default.
void Collect(int status, RunResult& result) {
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
}

}  // namespace

std::string ProgramPath() { return PIXTRACE_BINARY; }

TempFolder::TempFolder() : TempFolder("/tmp") {}

TempFolder::TempFolder(const std::string& base) {
  // mkdtemp replaces the six X in place, so afterwards pattern holds the name of the new folder.
  std::string pattern = base + "/pixtrace-e2e-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // The overload with an error code does not report failures by throwing, which a destructor must
  // not do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& contents) const {
  std::ofstream file(*this / name, std::ios::binary);
  file << contents;
}

std::string TempFolder::Read(const std::string& name) const { return ReadFile(*this / name); }

// A file that cannot be opened reads as an empty string, just like an empty file; Exists tells the
// two apart.
std::string TempFolder::ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  return buffer.str();
}

bool TempFolder::Exists(const std::string& name) const {
  struct stat info;
  // lstat does not follow links, so a link whose target is gone still exists.
  return lstat((*this / name).c_str(), &info) == 0;
}

RunResult RunWithPipes(const std::string& folder, const std::string& input,
                       const RunOptions& options) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The copies at 0, 1 and 2 remain. If the child kept in[1], it would itself be a writer of its
    // input and never see the end of it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    ExecProgram(folder, options);
  }
  // Unless the parent gives up the child's ends, its reads from out and err never reach end of
  // file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program may end without reading its input; the write then returns -1 instead of killing the
  // test process.
  signal(SIGPIPE, SIG_IGN);
  RunResult result;
  size_t written = 0;
  int inFd = in[1];
  // Without input the program finds its standard input at end of file at once.
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  char buffer[65536];
  // Both outputs are polled together, since a program stalls on a full pipe if the other one is
  // read to its end first. The list is rebuilt each round because streams drop out; an index of -1
  // marks one that is not in it.
  while (outOpen || errOpen) {
    struct pollfd fds[3];
    int n = 0;
    int outIndex = -1, errIndex = -1, inIndex = -1;
    if (outOpen) {
      fds[n] = {out[0], POLLIN, 0};
      outIndex = n++;
    }
    if (errOpen) {
      fds[n] = {err[0], POLLIN, 0};
      errIndex = n++;
    }
    if (inFd >= 0) {
      fds[n] = {inFd, POLLOUT, 0};
      inIndex = n++;
    }
    // The minute counts from the last activity on a pipe, not from the start of the run.
    if (poll(fds, static_cast<nfds_t>(n), 60000) <= 0) break;
    if (inIndex >= 0 && fds[inIndex].revents) {
      ssize_t w = write(inFd, input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      if (w < 0 || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    if (outIndex >= 0 && fds[outIndex].revents) {
      ssize_t r = read(out[0], buffer, sizeof buffer);
      if (r > 0)
        result.out.append(buffer, static_cast<size_t>(r));
      else
        outOpen = false;
    }
    if (errIndex >= 0 && fds[errIndex].revents) {
      ssize_t r = read(err[0], buffer, sizeof buffer);
      if (r > 0)
        result.err.append(buffer, static_cast<size_t>(r));
      else
        errOpen = false;
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  Collect(status, result);
  return result;
}

TerminalSession::TerminalSession(const std::string& folder, const RunOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("pty");
  // The slave stays open here too, so that SettingsUnchanged can still read the terminal's
  // settings after the program has ended.
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  if (slave_ < 0) throw std::runtime_error("pty slave");
  struct winsize size = {};
  size.ws_row = 25;
  size.ws_col = static_cast<unsigned short>(options.columns);
  ioctl(slave_, TIOCSWINSZ, &size);
  int out[2] = {-1, -1};
  if (options.outputToPipe && pipe(out) != 0) throw std::runtime_error("pipe");
  struct termios settings;
  tcgetattr(slave_, &settings);
  initialSettings_.assign(reinterpret_cast<unsigned char*>(&settings),
                          reinterpret_cast<unsigned char*>(&settings) + sizeof settings);
  pid_ = fork();
  if (pid_ == 0) {
    // A new session has no controlling terminal, so the open that follows, without O_NOCTTY, makes
    // this terminal the controlling one. The order matters.
    setsid();
    int tty = open(ptsname(master_), O_RDWR);
    if (tty < 0) _exit(125);
    dup2(tty, 0);
    dup2(options.outputToPipe ? out[1] : tty, 1);
    dup2(tty, 2);
    if (tty > 2) close(tty);
    if (options.outputToPipe) {
      close(out[0]);
      close(out[1]);
    }
    close(master_);
    close(slave_);
    // A fixed environment first, so that the test's own entries win; an entry without a value
    // removes the variable.
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm", 1);
    unsetenv("NO_COLOR");
    for (const auto& [name, value] : options.environment) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    ExecProgram(folder, options);
  }
  if (options.outputToPipe) {
    close(out[1]);
    pipe_ = out[0];
  }
}

// pid_ is still positive only if Wait was not called; a program still running is then killed and
// reaped.
TerminalSession::~TerminalSession() {
  if (pid_ > 0) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (pipe_ >= 0) close(pipe_);
}

void TerminalSession::Type(const std::string& keys) {
  for (char key : keys) {
    if (write(master_, &key, 1) != 1) return;
    Pump(0.01);
  }
}

// Gathers output for about the given time, with at least one poll even if none is left. Each round
// waits only for the remainder: with 0.05, output after 20 ms leaves some 30 ms for the next poll.
void TerminalSession::Pump(double seconds) {
  double end = Now() + seconds;
  char buffer[4096];
  do {
    struct pollfd fds[2] = {{master_, POLLIN, 0}, {pipe_, POLLIN, 0}};
    int wait = static_cast<int>((end - Now()) * 1000);
    if (poll(fds, pipe_ >= 0 ? 2 : 1, wait < 0 ? 0 : wait) <= 0) return;
    if (fds[0].revents) {
      ssize_t r = read(master_, buffer, sizeof buffer);
      // The program has ended; the pipe may still hold its last output.
      if (r <= 0 && pipe_ < 0) return;
      if (r > 0) screen_.append(buffer, static_cast<size_t>(r));
    }
    if (pipe_ >= 0 && fds[1].revents) {
      ssize_t r = read(pipe_, buffer, sizeof buffer);
      if (r > 0) {
        piped_.append(buffer, static_cast<size_t>(r));
      } else {
        // -1 keeps the closed pipe out of later polls and out of the destructor.
        close(pipe_);
        pipe_ = -1;
      }
    }
  } while (Now() < end);
}

// Searches everything received since the start, so text that came before the call counts as well.
bool TerminalSession::WaitFor(const std::string& text, double seconds) {
  double end = Now() + seconds;
  while (screen_.find(text) == std::string::npos) {
    if (Now() >= end) return false;
    Pump(0.05);
  }
  return true;
}

// Keeps reading while it waits, so that the program does not block on a full terminal. Past the
// deadline the program is killed and the result carries SIGKILL. out is the whole screen,
// including standard error; piped output stays in piped_.
RunResult TerminalSession::Wait(double seconds) {
  RunResult result;
  double end = Now() + seconds;
  int status = 0;
  while (true) {
    Pump(0.05);
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Now() >= end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
  }
  // Output written just before the end may still be in the terminal.
  Pump(0.1);
  pid_ = -1;
  Collect(status, result);
  result.out = screen_;
  return result;
}

void TerminalSession::Signal(int signalNumber) { kill(pid_, signalNumber); }

void TerminalSession::Resize(int columns) {
  struct winsize size = {};
  size.ws_row = 25;
  size.ws_col = static_cast<unsigned short>(columns);
  // The terminal's process group gets SIGWINCH.
  ioctl(master_, TIOCSWINSZ, &size);
}

bool TerminalSession::SettingsUnchanged() const {
  struct termios now;
  tcgetattr(slave_, &now);
  struct termios before;
  memcpy(&before, initialSettings_.data(), sizeof before);
  // Compared by field, since the structure's raw bytes may include padding.
  return before.c_iflag == now.c_iflag && before.c_oflag == now.c_oflag &&
         before.c_cflag == now.c_cflag && before.c_lflag == now.c_lflag &&
         memcmp(before.c_cc, now.c_cc, sizeof now.c_cc) == 0;
}

RunResult RunCommand(const TempFolder& folder, std::vector<std::string> arguments,
                     long long addressSpaceLimit) {
  RunOptions options;
  options.addressSpaceLimit = addressSpaceLimit;
  options.arguments = std::move(arguments);
  return RunWithPipes(folder.path(), "", options);
}

std::vector<std::string> FolderContents(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    names.push_back(entry.path().filename().string());
  // The directory is listed in no particular order. Names with a leading dot are included, so
  // leftover hidden files show up.
  std::sort(names.begin(), names.end());
  return names;
}

// Linux shows the descriptor of an unlinked file as a link whose target ends in " (deleted)". The
// slash after the folder's path keeps out a sibling whose name merely starts the same. A
// descriptor that closes during the search is passed over.
bool HoldsUnnamedFileIn(int pid, const TempFolder& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(fds, failed)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), failed).string();
    if (!failed && target.rfind(folder.path() + "/", 0) == 0 && target.ends_with(" (deleted)"))
      return true;
  }
  return false;
}

}  // namespace pixtrace::testing
