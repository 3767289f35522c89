#include "preview/drawn_script.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "preview/line_reader.h"
#include "preview/script_fault.h"

namespace pixtrace {

void DrawnScript::Reading::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ++lines;
  if (line.size() > LineReader::kLongestLine) broken = true;
  if (broken) return;
  try {
    parser.Line(line, lines);
  } catch (const ScriptFault&) {
    broken = true;
  } catch (const std::bad_alloc&) {
    broken = true;
  }
}

void DrawnScript::Reading::Take(const char* data, std::size_t size) {
  const char* const end = data + size;
  while (data < end) {
    const auto* lf =
        static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
    if (lf == nullptr) {
      if (partial.size() <= LineReader::kLongestLine) partial.append(data, end);
      return;
    }
    if (partial.empty()) {
      Line(std::string_view(data, static_cast<std::size_t>(lf - data)));
    } else {
      partial.append(data, lf);
      Line(partial);
      partial.clear();
    }
    data = lf + 1;
  }
}

void DrawnScript::Reading::End() {
  if (partial.empty()) return;
  Line(partial);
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
  if (planes_->Usable()) cells_.emplace(*planes_);
  if (inline_) return;
  try {
    readers_.emplace_back([this] { Run(extent_); });
    if (cells_) readers_.emplace_back([this] { Run(*cells_); });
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
}

void DrawnScript::Read(Reading& reading, const char* data, std::size_t size) {
  try {
    reading.Take(data, size);
  } catch (...) {
    reading.broken = true;  // no memory for a line: the preview reads the file instead
  }
}

void DrawnScript::Echo(const char* data, std::size_t size) {
  if (size == 0) return;
  if (!started_) Start();
  if (inline_) {
    Read(extent_, data, size);
    if (cells_) Read(*cells_, data, size);
    return;
  }
  std::unique_lock lock(mutex_);
  Block& block = blocks_[echoed_ % kBlocks];
  changed_.wait(lock, [&] { return block.unread == 0; });
  lock.unlock();
  block.bytes.assign(data, data + size);  // no reading uses it meanwhile
  lock.lock();
  block.unread = static_cast<int>(readers_.size());
  ++echoed_;
  lock.unlock();
  changed_.notify_all();
}

// A reading's thread: each block in turn, until the script is complete.
void DrawnScript::Run(Reading& reading) {
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reading.taken < echoed_ || ended_; });
    if (reading.taken == echoed_) return;
    Block& block = blocks_[reading.taken % kBlocks];
    lock.unlock();
    Read(reading, block.bytes.data(), block.bytes.size());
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
  for (std::thread& reader : readers_) reader.join();
  readers_.clear();
}

void DrawnScript::Finish() {
  Stop();
  extent_.End();
  if (cells_) cells_->End();
}

}  // namespace pixtrace
