#include "io/lines_in_order.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace pixtrace {

namespace {

// Where an item's lines end in a block, and the error that ended it early.
struct ItemEnd {
  int64_t item = 0;
  std::size_t offset = 0;
  std::exception_ptr error;
};

struct Block {
  std::vector<char> bytes;
  std::vector<ItemEnd> ends;
};

// Thrown inside a thread whose work is no longer wanted.
struct Stopped {};

// The blocks of one thread on their way to the calling thread.
class BlockQueue {
 public:
  // Waits for room; throws Stopped once the work is called off.
  void Push(Block block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || full_.size() < kQueuedBlocks; });
    if (stopped_) throw Stopped();
    full_.push_back(std::move(block));
    changed_.notify_all();
  }
  // The next block; a thread that failed outside its items raises its error
  // here.
  Block Pop() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !full_.empty() || failure_; });
    if (full_.empty()) std::rethrow_exception(failure_);
    Block block = std::move(full_.front());
    full_.pop_front();
    changed_.notify_all();
    return block;
  }
  // A used block back, so that its memory serves again.
  void GiveBack(Block block) {
    std::lock_guard lock(mutex_);
    block.bytes.clear();
    block.ends.clear();
    spare_.push_back(std::move(block));
  }
  Block Spare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return Block();
    Block block = std::move(spare_.back());
    spare_.pop_back();
    return block;
  }
  void Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  void Fail(std::exception_ptr failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    changed_.notify_all();
  }
  bool stopped() const { return stopped_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> full_;
  std::vector<Block> spare_;
  std::atomic<bool> stopped_ = false;
  std::exception_ptr failure_;
};

// The file of a thread's ScriptFile: each block it is handed goes to the
// queue with the ends of the items that lie in it.
class BlockSink : public OutputFile {
 public:
  explicit BlockSink(BlockQueue& queue) : queue_(queue) {}

  FileError Write(const char* data, std::size_t size) override {
    Block block = queue_.Spare();
    block.bytes.assign(data, data + size);
    written_ += size;
    TakeEnds(block);
    queue_.Push(std::move(block));
    return std::nullopt;
  }
  FileError Close() override { return std::nullopt; }

  // Notes that `item`'s lines end where `buffered` more bytes will have
  // been written.
  void EndItem(int64_t item, std::size_t buffered, std::exception_ptr error) {
    pending_.push_back({item, written_ + buffered, std::move(error)});
  }
  uint64_t written() const { return written_; }
  // Sends the ends noted after the last block, in a block without bytes.
  void SendEnds() {
    if (pending_.empty()) return;
    Block block = queue_.Spare();
    TakeEnds(block);
    queue_.Push(std::move(block));
  }

 private:
  void TakeEnds(Block& block) {
    const uint64_t start = written_ - block.bytes.size();
    for (ItemEnd& end : pending_) {
      end.offset = static_cast<std::size_t>(end.offset - start);
      block.ends.push_back(std::move(end));
    }
    pending_.clear();
  }

  BlockQueue& queue_;
  uint64_t written_ = 0;
  std::vector<ItemEnd> pending_;  // offsets from the stream's start
};

// Appends a thread's blocks to the script: whole lines at once, a line cut
// by a block's end kept until its rest comes.
class LineJoiner {
 public:
  explicit LineJoiner(ScriptFile& out) : out_(out) {}
  void Add(const char* data, std::size_t size) {
    if (size == 0) return;
    if (!carry_.empty()) {
      const auto* end = static_cast<const char*>(std::memchr(data, '\n', size));
      const std::size_t upTo = end == nullptr ? size : static_cast<std::size_t>(end + 1 - data);
      carry_.append(data, upTo);
      data += upTo;
      size -= upTo;
      if (end == nullptr) return;
      std::string line = std::move(carry_);
      carry_.clear();
      out_.AppendLines(line.data(), line.size());
    }
    const auto* last = size == 0 ? nullptr : static_cast<const char*>(memrchr(data, '\n', size));
    const std::size_t whole = last == nullptr ? 0 : static_cast<std::size_t>(last + 1 - data);
    out_.AppendLines(data, whole);
    carry_.assign(data + whole, size - whole);
  }

 private:
  ScriptFile& out_;
  std::string carry_;
};

// Who formats an item: a thread's index, or the calling thread.
constexpr int kUnclaimed = -1;
constexpr int kCaller = -2;
// A thread takes a range of items at a time, as many as write about this
// much by what the items so far wrote, so that its queue holds several
// ranges and every thread has work while the calling thread reads another's.
constexpr int64_t kRangeBytes = 64 * 1024;
constexpr int64_t kRangesPerThread = 4;

struct Shared {
  Shared(const OrderedItems& itemsIn, const ItemWriterFor& writerForIn, Platform& platformIn)
      : items(itemsIn),
        writerFor(writerForIn),
        platform(platformIn),
        owners(static_cast<std::size_t>(itemsIn.last - itemsIn.first + 1)),
        nextItem(itemsIn.first) {
    for (auto& owner : owners) owner.store(kUnclaimed);
  }

  // Claims `item` for `who`; false when another has it. `owner` is who has
  // it.
  bool Claim(int64_t item, int who, int& owner) {
    owner = kUnclaimed;
    if (owners[static_cast<std::size_t>(item - items.first)].compare_exchange_strong(owner, who)) {
      owner = who;
      return true;
    }
    return false;
  }
  int64_t RangeSize() const {
    const int64_t done = itemsDone.load(std::memory_order_relaxed);
    const int64_t most = std::max<int64_t>(
        1, (items.last - items.first + 1) / (std::max(running, 1) * kRangesPerThread));
    if (done == 0) return std::clamp<int64_t>(items.itemsPerTask, 1, most);
    const int64_t perItem = std::max<int64_t>(1, bytesDone.load(std::memory_order_relaxed) / done);
    return std::clamp<int64_t>(kRangeBytes / perItem, 1, most);
  }
  void Note(int64_t bytes, int64_t done) {
    bytesDone.fetch_add(bytes, std::memory_order_relaxed);
    itemsDone.fetch_add(done, std::memory_order_relaxed);
  }

  const OrderedItems& items;
  const ItemWriterFor& writerFor;
  Platform& platform;
  std::vector<std::unique_ptr<BlockQueue>> queues;
  // Items are taken in ranges in their order by whichever thread comes
  // first; the calling thread takes each item nobody has begun when it
  // needs it, so it never waits for a thread that has not started.
  std::vector<std::atomic<int>> owners;
  std::atomic<int64_t> nextItem;
  std::atomic<int64_t> bytesDone = 0;
  std::atomic<int64_t> itemsDone = 0;
  // The threads that run, known once they have all been started.
  std::mutex startMutex;
  std::condition_variable started;
  int running = 0;
  bool go = false;
};

// One thread: the next range of items, until none is left.
void FormatTasks(Shared& shared, int index) {
  {
    std::unique_lock lock(shared.startMutex);
    shared.started.wait(lock, [&] { return shared.go; });
  }
  BlockQueue& queue = *shared.queues[static_cast<std::size_t>(index)];
  const OrderedItems& items = shared.items;
  try {
    auto sinkOwned = std::make_unique<BlockSink>(queue);
    BlockSink& sink = *sinkOwned;
    ScriptFile file(shared.platform);
    file.OpenOn(std::move(sinkOwned));
    const ItemWriter write = shared.writerFor(file);
    for (;;) {
      const int64_t size = shared.RangeSize();
      const int64_t first = shared.nextItem.fetch_add(size);
      if (first > items.last) break;
      const int64_t last = std::min(items.last, first + size - 1);
      const uint64_t before = sink.written() + file.buffered();
      int64_t done = 0;
      for (int64_t item = first; item <= last; ++item) {
        int owner;
        if (!shared.Claim(item, index, owner)) continue;  // the calling thread has it
        std::exception_ptr error;
        try {
          write(item);
        } catch (const Stopped&) {
          throw;
        } catch (...) {
          error = std::current_exception();
        }
        sink.EndItem(item, file.buffered(), error);
        ++done;
        if (error) {
          file.Flush();
          sink.SendEnds();
          return;
        }
        if (queue.stopped()) return;
      }
      file.Flush();
      sink.SendEnds();
      shared.Note(static_cast<int64_t>(sink.written() - before), done);
    }
  } catch (const Stopped&) {
  } catch (...) {
    // A thread that cannot go on (no memory for a block) hands its error to
    // the calling thread, which meets it where it waits for the next block.
    queue.Fail(std::current_exception());
  }
}

// Calls off the threads' work and waits for them, whichever way the calling
// thread leaves.
class Workers {
 public:
  explicit Workers(Shared& shared) : shared_(shared) {}
  ~Workers() {
    for (auto& queue : shared_.queues) queue->Stop();
    Go();
    for (std::thread& thread : threads_) thread.join();
  }
  // Starts up to `count` threads; as many as could be started run.
  int Start(int count) {
    for (int i = 0; i < count; ++i) {
      shared_.queues.push_back(std::make_unique<BlockQueue>());
      try {
        threads_.emplace_back(FormatTasks, std::ref(shared_), i);
      } catch (const std::system_error&) {
        shared_.queues.pop_back();
        break;
      }
    }
    shared_.running = static_cast<int>(threads_.size());
    Go();
    return shared_.running;
  }

 private:
  void Go() {
    std::lock_guard lock(shared_.startMutex);
    shared_.go = true;
    shared_.started.notify_all();
  }

  Shared& shared_;
  std::vector<std::thread> threads_;
};

void WriteHere(ScriptFile& out, const OrderedItems& items, const ItemWriterFor& writerFor,
               const std::function<void(int64_t)>& beforeItem) {
  const ItemWriter write = writerFor(out);
  for (int64_t item = items.first; item <= items.last; ++item) {
    beforeItem(item);
    write(item);
  }
}

// The calling thread's part: each item's bytes from the queue of its task's
// thread, in the items' order.
class Reader {
 public:
  Reader(Shared& shared, ScriptFile& out) : shared_(shared), joiner_(out) {
    current_.resize(shared.queues.size());
  }
  // Appends the lines of the next item of the thread `owner`.
  void AppendItem(int owner) {
    const auto index = static_cast<std::size_t>(owner);
    Current& current = current_[index];
    BlockQueue& queue = *shared_.queues[index];
    for (;;) {
      if (!current.held) {
        current.block = queue.Pop();
        current.held = true;
        current.position = 0;
        current.nextEnd = 0;
      }
      Block& block = current.block;
      if (current.nextEnd < block.ends.size()) {
        ItemEnd& end = block.ends[current.nextEnd++];
        joiner_.Add(block.bytes.data() + current.position, end.offset - current.position);
        current.position = end.offset;
        std::exception_ptr error = std::move(end.error);
        if (current.nextEnd == block.ends.size() && current.position == block.bytes.size()) {
          Release(current, queue);
        }
        if (error) std::rethrow_exception(error);
        return;
      }
      joiner_.Add(block.bytes.data() + current.position, block.bytes.size() - current.position);
      Release(current, queue);
    }
  }

 private:
  struct Current {
    Block block;
    bool held = false;
    std::size_t position = 0;
    std::size_t nextEnd = 0;
  };
  static void Release(Current& current, BlockQueue& queue) {
    queue.GiveBack(std::move(current.block));
    current.block = Block();
    current.held = false;
  }

  Shared& shared_;
  LineJoiner joiner_;
  std::vector<Current> current_;
};

}  // namespace

void WriteInOrder(ScriptFile& out, const OrderedItems& items, const ItemWriterFor& writerFor,
                  const std::function<void(int64_t)>& beforeItem) {
  if (items.last < items.first) return;
  const int64_t count = items.last - items.first + 1;
  if (items.threads <= 1 || count <= 1) {
    WriteHere(out, items, writerFor, beforeItem);
    return;
  }
  Shared shared(items, writerFor, out.platform());
  Workers workers(shared);
  const auto wanted = static_cast<int>(std::min<int64_t>(items.threads, count));
  if (workers.Start(wanted) == 0) {
    WriteHere(out, items, writerFor, beforeItem);
    return;
  }
  Reader reader(shared, out);
  ItemWriter writeHere;
  for (int64_t item = items.first; item <= items.last; ++item) {
    beforeItem(item);
    int owner;
    if (shared.Claim(item, kCaller, owner)) {
      if (!writeHere) writeHere = writerFor(out);
      writeHere(item);
    } else {
      reader.AppendItem(owner);
    }
  }
}

}  // namespace pixtrace
