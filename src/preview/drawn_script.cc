#include "preview/drawn_script.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "preview/line_reader.h"
#include "preview/script_fault.h"

namespace pixtrace {

namespace {

std::string_view WithoutCr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

void DrawnScript::Reading::Line(std::string_view line,
                                const std::optional<ProgramShapeLine>* shape) {
  ++lines;
  if (broken) return;
  try {
    // A shape read ahead is drawn without a look at its line's bytes,
    // which are then never loaded into this thread's caches; one out of
    // range is read from its text.
    if (shape != nullptr && *shape && parser.Shape(**shape)) return;
    line = WithoutCr(line);
    if (line.size() > LineReader::kLongestLine) {
      broken = true;
      return;
    }
    if (shape != nullptr) {
      parser.Line(line, lines, std::nullopt);
    } else {
      parser.Line(line, lines);
    }
  } catch (const ScriptFault&) {
    broken = true;
  } catch (const std::bad_alloc&) {
    broken = true;
  }
}

void DrawnScript::Reading::Take(const char* data, std::size_t size, const ShapeLines* shapes,
                                std::size_t& ahead, bool& first, bool draws) {
  const char* const end = data + size;
  // The lines after the block's first line end were read ahead.
  while (data < end) {
    const std::optional<ProgramShapeLine>* shape = nullptr;
    const char* lf = nullptr;
    if (!first && shapes != nullptr && ahead < shapes->size()) {
      const AheadLine& line = (*shapes)[ahead++];
      shape = &line.shape;
      lf = data + line.size;
      // Another reading's shape: once the unit is fixed, nothing the lines
      // after it depend on (its faults are the other reading's to find).
      if (!draws && line.shape && partial.empty() && parser.DrawingUnitFixed()) {
        ++lines;
        data = lf + 1;
        continue;
      }
    } else {
      lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    }
    if (lf == nullptr) {
      if (partial.size() <= LineReader::kLongestLine) partial.append(data, end);
      return;
    }
    if (partial.empty()) {
      Line(std::string_view(data, static_cast<std::size_t>(lf - data)), shape);
    } else {
      partial.append(data, lf);
      Line(partial, nullptr);
      partial.clear();
    }
    first = false;
    data = lf + 1;
  }
}

void DrawnScript::Reading::Handed(const HandedLines& handed) {
  // Handed lines begin at a line start.
  if (handed.broken || !partial.empty()) broken = true;
  if (broken) return;
  try {
    if (!handedLines.Read(handed, parser, lines, part, parts)) broken = true;
  } catch (const ScriptFault&) {
    broken = true;
  } catch (const std::bad_alloc&) {
    broken = true;
  }
}

void DrawnScript::Reading::End() {
  if (partial.empty()) return;
  Line(partial, nullptr);
  partial.clear();
}

DrawnScript::~DrawnScript() { Stop(); }

// At the first byte: the planes on the picture's cells, where it is not
// reduced, and the threads of both readings.
void DrawnScript::Start() {
  started_ = true;
  CellGrid grid = gridOf_ ? gridOf_() : CellGrid{};
  if (std::max(grid.width, grid.height) - 2 * grid.spare > longestSide_) grid = CellGrid{};
  planes_.emplace(grid, budget_);
  if (planes_->Usable()) {
    const int parts = inline_ ? 1 : cellReadings_;
    const bool apart = cellsApart_ && parts > 1;
    for (int part = 0; part < parts; ++part) {
      CellPlanes* planes = &*planes_;
      if (apart && part > 0)
        planes = &*apart_.emplace_back(std::make_unique<CellPlanes>(grid, budget_));
      cells_.push_back(std::make_unique<Reading>(*planes, part, parts));
      cells_.back()->byBlocks = apart;
    }
    if (parts > 1 && !apart) planes_->Share();
  }
  if (inline_) return;
  if (recordMost_ > 0 && !planes_->Usable()) record_.Record(recordMost_);
  try {
    for (int k = 0; k < readersAhead_; ++k) readers_.emplace_back([this] { RunAhead(); });
    readers_.emplace_back([this] { Run(extent_); });
    for (const std::unique_ptr<Reading>& cells : cells_)
      readers_.emplace_back([this, reading = cells.get()] { Run(*reading); });
  } catch (const std::system_error&) {
    StopThreads();
  } catch (const std::bad_alloc&) {
    StopThreads();
  }
}

// No thread to be had (an address space too tight for another stack): the
// one started ends, and the writer's thread reads each piece itself.
void DrawnScript::StopThreads() {
  Stop();
  ended_ = false;
  inline_ = true;
  record_.Drop();
}

void DrawnScript::Read(Reading& reading, const char* data, std::size_t size) {
  try {
    std::size_t ahead = 0;
    bool first = true;
    reading.Take(data, size, nullptr, ahead, first);
  } catch (...) {
    reading.broken = true;  // no memory for a line: the preview reads the file instead
  }
}

void DrawnScript::Read(Reading& reading, const Block& block) {
  try {
    std::size_t ahead = 0, at = 0;
    bool first = true;
    const bool draws = !reading.byBlocks || reading.taken % static_cast<uint64_t>(reading.parts) ==
                                                static_cast<uint64_t>(reading.part);
    for (const HandedAt& handed : block.handed) {
      reading.Take(block.bytes.data() + at, handed.at - at, &block.shapes, ahead, first, draws);
      at = handed.at;
      reading.Handed(handed.lines);
    }
    reading.Take(block.bytes.data() + at, block.bytes.size() - at, &block.shapes, ahead, first,
                 draws);
  } catch (...) {
    reading.broken = true;  // no memory for a line: the preview reads the file instead
  }
}

void DrawnScript::Echo(const char* data, std::size_t size) {
  while (size > 0) {
    // Up to the first byte of lines handed over, the bytes are the readings'.
    const uint64_t handedFrom = !passing_.empty() ? passing_.front().begin
                                : handingOver_    ? handOverBegin_
                                                  : UINT64_MAX;
    if (streamed_ < handedFrom) {
      const auto bytes = static_cast<std::size_t>(std::min<uint64_t>(size, handedFrom - streamed_));
      EchoBytes(data, bytes);
      data += bytes;
      size -= bytes;
      streamed_ += bytes;
      continue;
    }
    if (passing_.empty()) {  // the bytes of lines still being handed over
      streamed_ += size;
      return;
    }
    Passing& passed = passing_.front();
    const auto bytes = static_cast<std::size_t>(std::min<uint64_t>(size, passed.end - streamed_));
    data += bytes;
    size -= bytes;
    streamed_ += bytes;
    if (streamed_ == passed.end) {
      Give(std::move(passed.lines));
      passing_.pop_front();
    }
  }
}

void DrawnScript::StartHandOver(uint64_t begin) {
  handingOver_ = true;
  handOverBegin_ = begin;
}

void DrawnScript::HandOver(uint64_t end, HandedLines&& lines) {
  handingOver_ = false;
  // The lines are the readings' once the bytes before them are.
  if (passing_.empty() && streamed_ >= end) return Give(std::move(lines));
  passing_.push_back({handOverBegin_, end, std::move(lines)});
}

DrawnScript::Block& DrawnScript::Filling(std::size_t size) {
  Block& block = blocks_[echoed_ % kBlocks];
  if (!filling_) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return block.unread == 0; });
    lock.unlock();
    block.bytes.clear();  // no reading uses it meanwhile
    block.handed.clear();
    block.handedLines = 0;
    block.handedWords = 0;
    block.bytes.reserve(blockBytes_ + size);
    filling_ = true;
  }
  return block;
}

void DrawnScript::PublishIfFull(const Block& block) {
  // The first blocks smaller, so that the threads begin early; lines
  // handed over count by their memory, their pairs, pieces and mark words.
  constexpr std::size_t kFirstBlockBytes = 64 << 10;
  constexpr uint64_t kDoublings = 4;
  constexpr std::size_t kHandedLineBytes = 16;
  constexpr std::size_t kHandedBytes = 512;
  const std::size_t full = std::min(blockBytes_, kFirstBlockBytes << std::min(echoed_, kDoublings));
  if (block.bytes.size() + kHandedLineBytes * block.handedLines +
          kHandedBytes * block.handed.size() + sizeof(uint64_t) * block.handedWords >=
      full)
    Publish();
}

void DrawnScript::EchoBytes(const char* data, std::size_t size) {
  if (size == 0) return;
  if (!started_) Start();
  if (inline_) {
    Read(extent_, data, size);
    for (const std::unique_ptr<Reading>& cells : cells_) Read(*cells, data, size);
    return;
  }
  Block& block = Filling(size);
  block.bytes.insert(block.bytes.end(), data, data + size);
  PublishIfFull(block);
}

void DrawnScript::Give(HandedLines&& lines) {
  if (lines.Count() == 0 && !lines.broken) return;
  if (!started_) Start();
  if (inline_) {
    extent_.Handed(lines);
    for (const std::unique_ptr<Reading>& cells : cells_) cells->Handed(lines);
    return;
  }
  Block& block = Filling(0);
  block.handedLines += lines.Count();
  block.handedWords += lines.words.size();
  block.handed.push_back({block.bytes.size(), std::move(lines)});
  PublishIfFull(block);
}

// Gives the block being filled to the threads.
void DrawnScript::Publish() {
  {
    const std::lock_guard lock(mutex_);
    Block& block = blocks_[echoed_ % kBlocks];
    block.readAhead = false;
    block.unread = static_cast<int>(readers_.size()) - readersAhead_;
    ++echoed_;
  }
  filling_ = false;
  ahead_.notify_one();
}

// Reads ahead the first `mostLines` of the block's lines that begin and end inside it.
void DrawnScript::ReadAhead(Block& block, std::size_t mostLines) {
  block.shapes.clear();
  // Room for them all at once: growing would copy them and touch their
  // pages twice; the pages not written are never touched.
  block.shapes.reserve(std::min(mostLines, block.bytes.size() / 2 + 1));
  const char* data = block.bytes.data();
  const char* const end = data + block.bytes.size();
  const auto* lf =
      static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
  if (lf == nullptr) return;
  ProgramShapeReader reader;
  for (data = lf + 1; data < end && block.shapes.size() < mostLines; data = lf + 1) {
    lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (lf == nullptr) return;
    const std::string_view line(data, static_cast<std::size_t>(lf - data));
    // Read in place: a line's shape is stored once.
    AheadLine& ahead = block.shapes.emplace_back();
    ahead.size = static_cast<uint32_t>(line.size());
    if (!reader.Read(WithoutCr(line), ahead.shape.emplace())) ahead.shape.reset();
  }
}

// A thread that reads ahead: the next block not taken, until the script is
// complete.
void DrawnScript::RunAhead() {
  for (;;) {
    std::unique_lock lock(mutex_);
    ahead_.wait(lock, [&] { return aheadTaken_ < echoed_ || ended_; });
    if (aheadTaken_ == echoed_) return;
    Block& block = blocks_[aheadTaken_++ % kBlocks];
    lock.unlock();
    try {
      // As many lines as the program's own shapes fill a block with, at
      // most: the rest of a block of short lines is read whole.
      ReadAhead(block, blockBytes_ / 32);
    } catch (...) {
      block.shapes.clear();  // no memory for them: the readings read the lines whole
    }
    lock.lock();
    block.readAhead = true;
    lock.unlock();
    changed_.notify_all();
  }
}

// A reading's thread: each block in turn once it is read ahead, until the
// script is complete.
void DrawnScript::Run(Reading& reading) {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return (reading.taken < echoed_ && blocks_[reading.taken % kBlocks].readAhead) ||
             (ended_ && reading.taken == echoed_);
    });
    if (reading.taken == echoed_) return;
    Block& block = blocks_[reading.taken % kBlocks];
    lock.unlock();
    Read(reading, block);
    lock.lock();
    --block.unread;
    ++reading.taken;
    lock.unlock();
    changed_.notify_all();
  }
}

void DrawnScript::Stop() {
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  ahead_.notify_all();
  for (std::thread& reader : readers_) reader.join();
  readers_.clear();
}

bool DrawnScript::EchoFile(InputFile& file) {
  // A piece as large as the script's writes.
  std::vector<unsigned char> piece(std::size_t{256} << 10);
  bool any = false;
  for (;;) {
    const ReadResult read = file.Read(piece.data(), piece.size());
    if (read.error) {
      Finish();
      return false;
    }
    if (read.count == 0) break;
    any = true;
    Echo(reinterpret_cast<const char*>(piece.data()), read.count);
  }
  Finish();
  return any && Read();
}

void DrawnScript::Finish() {
  // Lines handed over whose bytes never came: the readings are not the script's.
  if (handingOver_ || !passing_.empty()) {
    HandedLines unknown;
    unknown.broken = true;
    passing_.clear();
    handingOver_ = false;
    Give(std::move(unknown));
  }
  if (filling_) Publish();
  Stop();
  // The blocks' memory back for the preview's drawing.
  for (Block& block : blocks_) {
    block.bytes = {};
    block.handed = {};
    block.shapes = {};
  }
  extent_.End();
  for (const std::unique_ptr<Reading>& cells : cells_) cells->End();
  for (std::unique_ptr<CellPlanes>& apart : apart_) {
    planes_->Add(*apart);
    apart.reset();
  }
  if (planes_) planes_->Release();
}

}  // namespace pixtrace
