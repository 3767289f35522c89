#pragma once

#include <cstdint>
#include <functional>

#include "io/files.h"

namespace pixtrace {

// Script lines of many items (rows, columns) formatted on several threads
// and written in their order. The threads take ranges of consecutive items
// in turn, `itemsPerTask` at first, then as many as write about 64 KiB by
// what the items so far wrote; the calling thread formats any item that no
// thread has begun when its turn comes. Each thread formats into a
// ScriptFile of its own (a 256 KiB buffer) whose blocks go through a queue
// of at most kQueuedBlocks blocks, so a thread holds about 1 MiB at most
// however much its items write; the calling thread appends the blocks to
// `out` in the items' order, with the same bytes, blocks and errors as
// formatting each item straight into `out`:
// - `beforeItem(item)` runs on the calling thread just before the item's
//   lines are appended (for what must stay in step with the file);
// - an error raised while formatting an item stops the work there: the lines
//   formatted before it are appended, then it is raised again on the calling
//   thread;
// - an error of `out` (a failing write) is raised where appending meets it,
//   and the other threads are stopped.
// With one thread, or a single item, every item is formatted straight into
// `out` on the calling thread. The writers must only read what the threads
// share.
struct OrderedItems {
  int64_t first = 0;
  int64_t last = -1;
  int64_t itemsPerTask = 1;
  int threads = 1;
};

// Formats the lines of one item into the file it was made for.
using ItemWriter = std::function<void(int64_t item)>;
// Makes the ItemWriter of a file: once for each thread's file, on that
// thread, and once for `out` where the calling thread formats items itself.
using ItemWriterFor = std::function<ItemWriter(ScriptFile& file)>;

void WriteInOrder(ScriptFile& out, const OrderedItems& items, const ItemWriterFor& writerFor,
                  const std::function<void(int64_t item)>& beforeItem);

inline constexpr int kQueuedBlocks = 2;

}  // namespace pixtrace
