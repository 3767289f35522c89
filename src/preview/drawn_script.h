#pragma once

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "io/script_echo.h"
#include "preview/cell_planes.h"
#include "preview/drawn_script_lines.h"
#include "preview/kept_shapes.h"
#include "preview/picture_bounds.h"
#include "preview/script_reader.h"

namespace pixtrace {

// A script drawn as it is written, from the echo of its file: the first
// reading of a preview (its extent, counts and tally) and, on the cells of
// the picture it is made from, the drawing itself, so that the script need
// not be read back. The two readings run on threads of their own while the
// conversion goes on (or on the writer's own thread where no thread can
// be started). The program's own RECT and CIRCLE lines, most of any
// script, are read ahead for both readings by threads of their own, a
// block each in turn. Whatever the lines hold, nothing is thrown into the
// writer: a line the reader refuses leaves the drawing unread, and the
// preview then reads the file as it would any script.
class DrawnScript : public ScriptEcho {
 public:
  // `budget` bounds the planes' memory; a picture longer than
  // `longestSide` on a side is reduced in the preview, so its cells are
  // not drawn. Without `readers` (no room for their stacks) the writer's
  // thread reads each piece itself.
  // `blockBytes` (at most kBlockBytes) is how much of the script the
  // threads are given at a time. The cells are drawn by `cellReadings`
  // readings (at most kMostCellReadings), each of which takes its share of
  // the lines handed over, and all of the others. `readersAhead` threads
  // read the lines ahead, as many as the threads' room leaves beside the
  // readings at most.
  DrawnScript(int64_t budget, int32_t longestSide, bool readers = true,
              std::size_t blockBytes = kBlockBytes, int cellReadings = 1,
              int readersAhead = kReadersAhead)
      : record_(bounds_),
        extent_(record_),
        budget_(budget),
        longestSide_(longestSide),
        blockBytes_(std::min(blockBytes, kBlockBytes)),
        cellReadings_(std::clamp(cellReadings, 1, kMostCellReadings)),
        readersAhead_(std::clamp(readersAhead, 1, kThreads - 1 - cellReadings_)),
        inline_(!readers) {}
  DrawnScript(const DrawnScript&) = delete;
  DrawnScript& operator=(const DrawnScript&) = delete;
  ~DrawnScript() override;

  // `gridOf` gives the picture's cells, asked once at the first byte,
  // when the conversion's settings are final. Without it nothing is drawn
  // (the extent and tally are still read).
  void GridFrom(std::function<CellGrid()> gridOf) { gridOf_ = std::move(gridOf); }

  // The cells readings draw on planes of their own, each its share of the
  // blocks' shapes read ahead as well as of the lines handed over, and
  // their planes are added together at the end: the same cells, without
  // atomic ORs, for memory of a set of planes a reading. Before the first
  // byte.
  void DrawCellsApart() { cellsApart_ = true; }

  // Where the cells are not drawn (the picture is reduced), the extent's
  // reading records up to `most` shapes, so that the preview is drawn from
  // them rather than by reading the script back; not on the writer's own
  // thread, whose memory is the conversion's.
  void RecordShapes(std::size_t most) { recordMost_ = most; }

  // The threads a drawing starts (two read ahead, one for each reading),
  // and the most memory their blocks of the script take besides.
  static constexpr int kReadersAhead = 2;
  static constexpr int kMostCellReadings = 3;
  static constexpr int kThreads = kReadersAhead + 1 + kMostCellReadings;
  static constexpr std::size_t kBlockBytes = std::size_t{512} << 10;
  static constexpr std::size_t kBlocks = 8;
  static constexpr double kBlocksMemory = 4.0 * kBlockBytes * kBlocks;

  // The address space the threads' stacks and the blocks take.
  static constexpr double kThreadsMemory = kThreads * double{8 << 20} + kBlocksMemory;

  // Copies the bytes for the readings' threads, a block at a time; those
  // of lines handed over are passed, and the lines given in their place.
  void Echo(const char* data, std::size_t size) override;
  bool TakesHandedLines() const override { return takesHanded_; }
  // Whether the writers may hand lines over (by default they may); the
  // same drawing either way.
  void TakeHandedLines(bool take) { takesHanded_ = take; }
  void StartHandOver(uint64_t begin) override;
  void HandOver(uint64_t end, HandedLines&& lines) override;
  // Echoes the whole of `file` and finishes, so that a script on disk is
  // read as the conversion's echo is; false where the file could not be
  // read to its end or was empty, or a line was refused (a reading of the
  // file then says why).
  bool EchoFile(InputFile& file);
  // Waits until everything echoed is read, and reads the last line should
  // it have no line end; call once the script is complete, before the rest.
  void Finish();

  // Whether every line was read (the bounds and the tally are the script's).
  bool Read() const { return !extent_.broken; }
  const PictureBounds& Bounds() const { return bounds_; }
  ScriptTally Tally() const { return extent_.parser.Tally(extent_.lines); }
  // The shapes recorded, where every line was read and every shape kept.
  const ShapeRecord* Shapes() const { return Read() && record_.Complete() ? &record_ : nullptr; }
  // The cells drawn, where every line was read into them; none otherwise.
  const CellPlanes* Planes() const {
    if (!planes_ || cells_.empty()) return nullptr;
    for (const std::unique_ptr<Reading>& cells : cells_)
      if (cells->broken) return nullptr;
    return &*planes_;
  }

 private:
  // Each line of a block that both begins and ends inside it (after its
  // first line end), in order: its length without the line end, and what
  // ReadProgramShape read of it.
  struct AheadLine {
    std::optional<ProgramShapeLine> shape;
    uint32_t size;
  };
  using ShapeLines = std::vector<AheadLine>;
  // One reading of the echo, line by line, into one sink.
  struct Reading {
    // `part` of `parts`: the share of the lines handed over it reads.
    explicit Reading(ScriptSink& sink, int share = 0, int shares = 1)
        : parser(sink), part(share), parts(shares) {}
    // `shapes`, where not null, are the block's lines read ahead.
    // `ahead` counts the block's lines read ahead that are taken, `first`
    // whether its first line end is yet to come. Unless `draws`, the
    // shapes read ahead are another reading's to draw.
    void Take(const char* data, std::size_t size, const ShapeLines* shapes, std::size_t& ahead,
              bool& first, bool draws = true);
    void Line(std::string_view line, const std::optional<ProgramShapeLine>* shape);
    void Handed(const HandedLines& handed);
    void End();

    ScriptLineParser parser;
    int part, parts;
    bool byBlocks = false;  // draws the shapes read ahead of its share of the blocks only
    HandedLineReader handedLines;
    std::string partial;  // the start of a line the echo has not ended yet
    int64_t lines = 0;
    bool broken = false;
    uint64_t taken = 0;  // blocks read
  };
  // A block of the script's writes (blockBytes_ or more, some writes
  // together, so that the threads wait for each other seldom), read by
  // each reading before it is used again; a few of them, so memory stays
  // bounded.
  // Lines handed over, before byte `at` of a block.
  struct HandedAt {
    std::size_t at;
    HandedLines lines;
  };
  struct Block {
    std::vector<char> bytes;
    std::vector<HandedAt> handed;
    std::size_t handedLines = 0;
    std::size_t handedWords = 0;  // of the marks they are given by
    ShapeLines shapes;
    bool readAhead = false;  // `shapes` is complete
    int unread = 0;
  };
  void Start();
  void StopThreads();
  Block& Filling(std::size_t size);
  void EchoBytes(const char* data, std::size_t size);
  void Give(HandedLines&& lines);
  void PublishIfFull(const Block& block);
  static void Read(Reading& reading, const char* data, std::size_t size);
  static void Read(Reading& reading, const Block& block);
  static void ReadAhead(Block& block, std::size_t mostLines);
  void Run(Reading& reading);
  void RunAhead();
  void Publish();
  void Stop();

  // Each reading's own on cache lines of their own: the threads write
  // them for every line.
  static constexpr std::size_t kLine = 64;
  alignas(kLine) PictureBounds bounds_;
  ShapeRecord record_;  // of what the extent's reading passes on to bounds_
  alignas(kLine) Reading extent_;
  alignas(kLine) std::optional<CellPlanes> planes_;
  std::vector<std::unique_ptr<Reading>> cells_;
  std::vector<std::unique_ptr<CellPlanes>> apart_;  // the planes of cells readings but the first
  bool cellsApart_ = false;
  alignas(kLine) std::function<CellGrid()> gridOf_;
  int64_t budget_;
  int32_t longestSide_;
  std::size_t blockBytes_;
  int cellReadings_;
  int readersAhead_;
  std::size_t recordMost_ = 0;
  bool takesHanded_ = true;
  bool inline_;  // read on the writer's thread, without readers

  std::mutex mutex_;
  std::condition_variable changed_;  // for the readings and the writer
  std::condition_variable ahead_;    // for the threads that read ahead
  std::array<Block, kBlocks> blocks_;
  uint64_t echoed_ = 0;      // blocks given to the readings
  uint64_t aheadTaken_ = 0;  // blocks taken by the threads that read ahead
  bool filling_ = false;     // the writer fills blocks_[echoed_ % kBlocks]
  bool ended_ = false;
  bool started_ = false;
  std::vector<std::thread> readers_;

  // The lines handed over whose bytes Echo is yet to pass, in order.
  struct Passing {
    uint64_t begin, end;
    HandedLines lines;
  };
  uint64_t streamed_ = 0;  // the script's bytes echoed so far
  std::deque<Passing> passing_;
  bool handingOver_ = false;  // lines from handOverBegin_ on are being handed over
  uint64_t handOverBegin_ = 0;
};

}  // namespace pixtrace
