#include "pipeline/rows_in_parallel.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace pixtrace {

namespace {

// The kept counts of a window take at most about this much.
constexpr std::size_t kMostChanges = 128 * 1024;

// The counts at the window's start and, for each row, the entries it changed.
class CountsHistory {
 public:
  void Start(const ColorCounts& counts) {
    start_ = counts;
    last_ = counts;
    changes_.clear();
    rowEnds_.clear();
  }
  void AfterRow(const ColorCounts& counts) {
    for (int i = 0; i < ColorCounts::kEntries; ++i) {
      if (counts.count[i] != last_.count[i]) {
        changes_.push_back({static_cast<uint16_t>(i), counts.count[i]});
        last_.count[i] = counts.count[i];
      }
    }
    rowEnds_.push_back(changes_.size());
  }
  bool full() const { return changes_.size() >= kMostChanges; }
  // The counts after the window's row `index` (from 0).
  ColorCounts After(std::size_t index) const {
    ColorCounts counts = start_;
    for (std::size_t i = 0; i < rowEnds_[index]; ++i)
      counts.count[changes_[i].entry] = changes_[i].value;
    return counts;
  }

 private:
  struct Change {
    uint16_t entry;
    float value;
  };
  ColorCounts start_, last_;
  std::vector<Change> changes_;
  std::vector<std::size_t> rowEnds_;
};

// Counts the bytes handed to it, and keeps none.
class CountingFile : public OutputFile {
 public:
  FileError Write(const char*, std::size_t size) override {
    bytes += size;
    return std::nullopt;
  }
  FileError Close() override { return std::nullopt; }
  uint64_t bytes = 0;
};

// A thread for each so many bytes the rows' lines will take, judged by the
// lines of a few rows spread over them, and threads only for rows of many
// lines: on a few lines, or on rows of a few lines each, handing the rows
// over costs more than formatting them.
constexpr uint64_t kBytesPerThread = 512 * 1024;
constexpr uint64_t kLeastBytesPerRow = 4096;
constexpr int64_t kSampleRows = 16;

int ThreadsFor(ScriptFile& out, const ItemWriterFor& writerFor, int64_t first, int64_t last,
               int threads) {
  const int64_t rows = last - first + 1;
  if (rows <= 1) return 1;
  auto counting = std::make_unique<CountingFile>();
  CountingFile& counted = *counting;
  ScriptFile scratch(out.platform());
  scratch.OpenOn(std::move(counting));
  const ItemWriter write = writerFor(scratch);
  const int64_t samples = std::min(rows, kSampleRows);
  try {
    for (int64_t i = 0; i < samples; ++i) write(first + i * rows / samples);
  } catch (...) {
    // The error comes again where the rows are written.
  }
  const uint64_t sampled = counted.bytes + scratch.buffered();
  if (sampled < kLeastBytesPerRow * static_cast<uint64_t>(samples)) return 1;
  const uint64_t expected = sampled * static_cast<uint64_t>(rows) / static_cast<uint64_t>(samples);
  return static_cast<int>(
      std::clamp<uint64_t>(expected / kBytesPerThread, 1, static_cast<uint64_t>(threads)));
}

}  // namespace

void UnpackAndWriteRows(ScriptFile& out, ColorCounts& counts, int32_t height, int threads,
                        const std::function<void(int32_t row)>& unpack,
                        const ItemWriterFor& writerFor) {
  if (threads <= 1) {
    const ItemWriter write = writerFor(out);
    for (int64_t row = 1; row <= height; ++row) {
      unpack(static_cast<int32_t>(row));
      write(row);
    }
    return;
  }
  CountsHistory history;
  for (int64_t first = 1; first <= height;) {
    history.Start(counts);
    int64_t last = first - 1;  // the last row unpacked whole
    std::exception_ptr unpackError;
    while (last < height && !history.full()) {
      try {
        unpack(static_cast<int32_t>(last + 1));
      } catch (...) {
        unpackError = std::current_exception();
        break;
      }
      ++last;
      history.AfterRow(counts);
    }
    const ColorCounts afterWindow = counts;  // with a row cut short by its error
    int64_t writing = first;
    try {
      // One row at first; the threads' ranges grow with what the rows write.
      WriteInOrder(out, {first, last, 1, ThreadsFor(out, writerFor, first, last, threads)},
                   writerFor, [&](int64_t row) { writing = row; });
    } catch (...) {
      // As the rows after it were never unpacked.
      counts = history.After(static_cast<std::size_t>(writing - first));
      throw;
    }
    counts = afterWindow;
    if (unpackError) std::rethrow_exception(unpackError);
    first = last + 1;
  }
}

}  // namespace pixtrace
