// Times a whole process, from its start to its exit, over several runs and
// prints the medians of its wall time and of its work beside a pause, and
// its peak resident memory.
//
//   time_runs [--runs N] [--warmup N] [--prepare CMD] [--stdin FILE]
//             [--pause-until TEXT] [--limit-as KIB] [--timeout S] -- PROGRAM ARG...
//
// --prepare runs CMD through sh before each run, outside the time (to
// remove the last run's output and write dirty pages back). --pause-until TEXT:
// the program pauses from its first output until TEXT appears on its
// standard output (the dialog: from the banner to the file question), and
// the second figure is the wall time less that pause; without it, the wall
// time again. --limit-as sets the address space limit of the program. A run
// beyond --timeout seconds is killed and reported as "timeout".
//
// Output, one line: "WALL WORK PEAK_MIB" (seconds, seconds, MiB), or
// "timeout", or "failed: ..." with exit status 1.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
  int runs = 5;
  int warmup = 1;
  std::string prepare;
  std::string input;
  std::string pauseUntil;
  long limitKib = 0;
  double timeout = 0;
  std::vector<char*> command;
};

struct Run {
  bool ok = false;
  bool timedOut = false;
  double wall = 0;
  double work = 0;
  double peakMib = 0;
  std::string failure;
};

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void Usage() {
  std::fprintf(
      stderr,
      "usage: time_runs [--runs N] [--warmup N] [--prepare CMD] [--stdin FILE]\n"
      "                 [--pause-until TEXT] [--limit-as KIB] [--timeout S] -- PROGRAM ARG...\n");
  std::exit(2);
}

Options Parse(int argc, char** argv) {
  Options options;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) Usage();
    const char* value = argv[++i];
    if (arg == "--runs") {
      options.runs = std::atoi(value);
    } else if (arg == "--warmup") {
      options.warmup = std::atoi(value);
    } else if (arg == "--prepare") {
      options.prepare = value;
    } else if (arg == "--stdin") {
      options.input = value;
    } else if (arg == "--pause-until") {
      options.pauseUntil = value;
    } else if (arg == "--limit-as") {
      options.limitKib = std::atol(value);
    } else if (arg == "--timeout") {
      options.timeout = std::atof(value);
    } else {
      Usage();
    }
  }
  for (; i < argc; ++i) options.command.push_back(argv[i]);
  if (options.command.empty() || options.runs < 1) Usage();
  options.command.push_back(nullptr);
  return options;
}

void Prepare(const Options& options) {
  if (options.prepare.empty()) return;
  if (std::system(options.prepare.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", options.prepare.c_str());
    std::exit(1);
  }
}

[[noreturn]] void Exec(const Options& options, int out) {
  int in =
      options.input.empty() ? open("/dev/null", O_RDONLY) : open(options.input.c_str(), O_RDONLY);
  int null = open("/dev/null", O_WRONLY);
  if (in < 0 || null < 0) _exit(126);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  if (options.limitKib > 0) {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.limitKib) * 1024;
    setrlimit(RLIMIT_AS, &limit);
  }
  execvp(options.command[0], options.command.data());
  _exit(127);
}

// When the output's first byte came, and when the text awaited after it.
struct Seen {
  double first = 0;
  double text = 0;
};

// Reads the program's output until it ends, noting when it begins and when
// `from` appears in it; false when the time is up first.
bool Watch(int out, const std::string& from, double start, double timeout, Seen& seen) {
  std::string tail;
  char buffer[65536];
  for (;;) {
    int wait = -1;
    if (timeout > 0) {
      double left = start + timeout - Now();
      if (left <= 0) return false;
      wait = static_cast<int>(left * 1000) + 1;
    }
    struct pollfd ready {
      out, POLLIN, 0
    };
    int count = poll(&ready, 1, wait);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) continue;  // the time check above ends it
    ssize_t got = read(out, buffer, sizeof buffer);
    if (got <= 0) return true;
    if (seen.first == 0) seen.first = Now();
    if (seen.text == 0 && !from.empty()) {
      tail.append(buffer, static_cast<std::size_t>(got));
      if (tail.find(from) != std::string::npos) {
        seen.text = Now();
      } else if (tail.size() > from.size()) {
        tail.erase(0, tail.size() - from.size());
      }
    }
  }
}

Run RunOnce(const Options& options) {
  Run run;
  Prepare(options);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    run.failure = "pipe";
    return run;
  }
  const double start = Now();
  pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    Exec(options, pipeEnds[1]);
  }
  close(pipeEnds[1]);
  Seen seen;
  bool inTime = Watch(pipeEnds[0], options.pauseUntil, start, options.timeout, seen);
  if (!inTime) {
    kill(child, SIGKILL);
    run.timedOut = true;
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  const double end = Now();
  close(pipeEnds[0]);
  if (run.timedOut) return run;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.failure = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return run;
  }
  if (!options.pauseUntil.empty() && seen.text == 0) {
    run.failure = "no \"" + options.pauseUntil + "\" in the output";
    return run;
  }
  run.ok = true;
  run.wall = end - start;
  run.work = run.wall - (seen.text - seen.first);
  run.peakMib = static_cast<double>(usage.ru_maxrss) / 1024;
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::vector<double> wall, work, peak;
  for (int i = 0; i < options.warmup + options.runs; ++i) {
    const Run run = RunOnce(options);
    if (run.timedOut) {
      std::printf("timeout\n");
      return 0;
    }
    if (!run.ok) {
      std::printf("failed: %s\n", run.failure.c_str());
      return 1;
    }
    if (i < options.warmup) continue;
    wall.push_back(run.wall);
    work.push_back(run.work);
    peak.push_back(run.peakMib);
  }
  std::printf("%.6f %.6f %.1f\n", Median(wall), Median(work),
              *std::max_element(peak.begin(), peak.end()));
  return 0;
}
