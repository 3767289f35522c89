/*
 * Keeps a one-pass input in memory so that several readers can each start from its first byte. The
 * readers share one HeldBytes: each copies from its blocks, and the one that reaches the held end
 * pulls more from the source for all of them.
 */
#include "os/held_input.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace pixtrace {

namespace {

// The bytes are kept in blocks of this size: no copy as the input grows.
constexpr std::size_t kBlockSize = 256 * 1024;

}  // namespace

struct HeldBytes {
  std::unique_ptr<InputFile> source;
  std::size_t mostBytes = 0;
  std::vector<std::unique_ptr<unsigned char[]>> blocks;
  std::size_t size = 0;
  bool ended = false;

  // Takes the next bytes the source has into the last block.
  FileError Pull() {
    // Also true at the start (0 == 0), which allocates the first block. After a short read the
    // last block still has room and is filled further.
    if (size == blocks.size() * kBlockSize) {
      // Counted in whole blocks: a limit of 600 KiB allows two (512 KiB) and refuses the third
      // (768 KiB).
      if ((blocks.size() + 1) * kBlockSize > mostBytes) return ErrorNumber::outOfMemory;
      blocks.emplace_back(new (std::nothrow) unsigned char[kBlockSize]);
      if (blocks.back() == nullptr) {
        // A null entry left here would pass for free room in the next Pull.
        blocks.pop_back();
        return ErrorNumber::outOfMemory;
      }
    }
    const std::size_t used = size % kBlockSize;
    const ReadResult read = source->Read(blocks.back().get() + used, kBlockSize - used);
    if (read.error) return read.error;
    if (read.count == 0) {
      ended = true;
      source.reset();  // a FIFO's writer sees its reader go
    }
    size += read.count;
    return std::nullopt;
  }
};

namespace {

class HeldReader : public InputFile {
 public:
  HeldReader(std::shared_ptr<HeldBytes> held, const std::optional<FileIdentity>& identity)
      : InputFile(identity), held_(std::move(held)) {}

  ReadResult Read(unsigned char* buffer, std::size_t size) override {
    HeldBytes& held = *held_;
    // A zero-size request pulls nothing, so it cannot wait for input. Testing `ended` matters
    // because the source is gone by then.
    while (offset_ == held.size && !held.ended && size > 0) {
      if (const FileError error = held.Pull()) return {0, error};
    }
    const std::size_t inBlock = offset_ % kBlockSize;
    // A read stops at a block's end: at offset 262140 it gives at most 4 bytes, even if more are
    // held.
    const std::size_t count = std::min({size, held.size - offset_, kBlockSize - inBlock});
    if (count > 0) std::memcpy(buffer, held.blocks[offset_ / kBlockSize].get() + inBlock, count);
    offset_ += count;
    return {count, std::nullopt};
  }

 private:
  std::shared_ptr<HeldBytes> held_;
  std::size_t offset_ = 0;
};

}  // namespace

HeldInputs::HeldInputs() = default;
HeldInputs::~HeldInputs() = default;
HeldInputs::HeldInputs(HeldInputs&&) noexcept = default;
HeldInputs& HeldInputs::operator=(HeldInputs&&) noexcept = default;

std::unique_ptr<InputFile> HeldInputs::Reopen(const std::string& path) {
  if (held_ == nullptr || path != path_) return nullptr;
  return std::make_unique<HeldReader>(held_, identity_);
}

std::unique_ptr<InputFile> HeldInputs::Hold(const std::string& path,
                                            std::unique_ptr<InputFile> source, double mostBytes) {
  identity_ = source->identity();
  // A new store, not a cleared one: readers of the previous input keep theirs alive.
  held_ = std::make_shared<HeldBytes>();
  held_->source = std::move(source);
  // The cap keeps the conversion within a 64-bit size_t, even for infinity. Zero or less allows no
  // block, so the first Pull fails.
  held_->mostBytes = mostBytes > 0 ? static_cast<std::size_t>(std::min(mostBytes, 1e18)) : 0;
  path_ = path;
  return std::make_unique<HeldReader>(held_, identity_);
}

}  // namespace pixtrace
