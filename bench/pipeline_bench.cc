// The whole pipeline in-process, without the banner's pause (the fake clock
// does not sleep): header, dialog, unpacking, rectangles, contour, circles
// and report, in whole-image and line-by-line mode. The script goes to a
// sink that only counts its bytes. Reports pixels and script bytes per
// second and the peak memory of one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "os/platform-fake.h"
#include "pictures.h"
#include "session/run_sequence.h"

namespace pixtrace::bench {
namespace {

// Holds a reference to a counter owned elsewhere, so the count can still be read once the output
// is gone, but the counter must outlive it.
class CountingOutput : public OutputFile {
 public:
  explicit CountingOutput(size_t& bytes) : bytes_(bytes) {}
  FileError Write(const char* data, std::size_t size) override {
    benchmark::DoNotOptimize(data);
    bytes_ += size;
    return std::nullopt;
  }
  FileError Close() override { return std::nullopt; }

 private:
  size_t& bytes_;
};

class BenchPlatform : public FakePlatform {
 public:
  // Sums the bytes over all outputs this platform creates, hence a fresh platform for each run.
  size_t scriptBytes = 0;
  std::unique_ptr<OutputFile> CreateOutput(const std::string&, const InputFile*,
                                           ErrorNumber&) override {
    return std::make_unique<CountingOutput>(scriptBytes);
  }
};

// Peak resident memory since the last reset, in bytes.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Reads the VmHWM line, which the kernel gives in kB, so 2048 there returns 2097152; 0 where no
// such line can be read.
double PeakMemory() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb;
      status >> kb;
      return kb * 1024;
    }
    // Drops the rest of an unwanted line, so that the next read starts at a key again.
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

// The values travel as plain integers in the benchmark's first argument, so their order decides
// the number shown for each picture.
enum Picture { kLogo, kChecker, kNoise, kEightBit };

// Makes a picture on first request and keeps it for later repetitions and modes; the reference
// stays valid because a map's insertions do not move its elements.
const std::string& PictureBytes(Picture picture, int size) {
  static std::map<std::pair<int, int>, std::string> made;
  auto& bytes = made[{picture, size}];
  if (bytes.empty()) {
    switch (picture) {
      case kLogo: bytes = Logo(size); break;
      case kChecker: bytes = Checkerboard(size); break;
      case kNoise: bytes = RandomNoise(size); break;
      case kEightBit: bytes = EightBit(size); break;
    }
  }
  return bytes;
}

void Pipeline(benchmark::State& state) {
  Picture picture = static_cast<Picture>(state.range(0));
  int size = static_cast<int>(state.range(1));
  bool lineByLine = state.range(2) != 0;
  const std::string& bitmap = PictureBytes(picture, size);
  size_t scriptBytes = 0;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    BenchPlatform platform;
    platform.files["p.bmp"] = bitmap;
    platform.Type("p.bmp\nSJ\n\n16\n0\n");
    // No free memory forces line-by-line mode, while 64 GB leaves room for the whole image.
    platform.freeMemory = lineByLine ? 0 : 64e9;
    ResetPeakMemory();
    // Taken just after the reset, when the peak equals the current resident size, so input already
    // loaded falls into the baseline and not into the run's growth.
    double before = PeakMemory();
    state.ResumeTiming();
    RunProgram(platform);
    state.PauseTiming();
    peak = PeakMemory() - before;
    scriptBytes = platform.scriptBytes;
    state.ResumeTiming();
  }
  double pixels = static_cast<double>(size) * size;
  // Scaled by the iterations and divided by the measured time: 4000 x 4000 pixels in 0.5 s give 32
  // million per second.
  state.counters["pixels/s"] =
      benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["script_B/s"] = benchmark::Counter(static_cast<double>(scriptBytes),
                                                    benchmark::Counter::kIsIterationInvariantRate);
  state.counters["script_MB"] = static_cast<double>(scriptBytes) / 1e6;
  state.counters["peak_MB_over_input"] = peak / 1e6;
}

// The order of the arguments must match the ranges 0, 1 and 2 that Pipeline reads.
void Pictures(benchmark::internal::Benchmark* b) {
  for (int mode : {0, 1}) {
    b->Args({kLogo, 2000, mode});
    b->Args({kLogo, 16000, mode});
    b->Args({kChecker, 4000, mode});
    b->Args({kNoise, 4000, mode});
    b->Args({kEightBit, 4000, mode});
  }
  b->ArgNames({"picture", "size", "lineByLine"});
  b->Unit(benchmark::kMillisecond);
  b->Iterations(1);
  b->Repetitions(3);
  b->ReportAggregatesOnly(true);
}

BENCHMARK(Pipeline)->Apply(Pictures);

}  // namespace
}  // namespace pixtrace::bench

BENCHMARK_MAIN();
