#include "os/zeroed_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <utility>

namespace pixtrace {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

std::size_t RoundUp(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }

void* Map(std::size_t size) {
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return data == MAP_FAILED ? nullptr : data;
}

}  // namespace

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), mapped_(std::exchange(other.mapped_, 0)) {}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept {
  if (this != &other) {
    ZeroedPages old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

ZeroedPages::~ZeroedPages() {
  if (data_ != nullptr) munmap(data_, mapped_);
}

ZeroedPages ZeroedPages::Allocate(std::size_t size) {
  ZeroedPages block;
  if (size == 0) size = 1;
  if (size > SIZE_MAX - 2 * kHugePage) return block;
  if (size < 2 * kHugePage) {
    // Too small for huge pages to matter.
    block.mapped_ = RoundUp(size, kPage);
    block.data_ = Map(block.mapped_);
    return block;
  }
  // Mapped one huge page longer, so that a huge-page boundary lies in the
  // first one; the pieces before it and after the table go back at once.
  const std::size_t length = RoundUp(size, kHugePage);
  auto* start = static_cast<unsigned char*>(Map(length + kHugePage));
  if (start == nullptr) return block;
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  unsigned char* aligned = start + (RoundUp(address, kHugePage) - address);
  if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
  const std::size_t after =
      static_cast<std::size_t>(start + length + kHugePage - (aligned + length));
  if (after > 0) munmap(aligned + length, after);
#ifdef MADV_HUGEPAGE
  // Only advice: where the kernel has no huge pages the table has small ones.
  madvise(aligned, length, MADV_HUGEPAGE);
#endif
  block.data_ = aligned;
  block.mapped_ = length;
  return block;
}

}  // namespace pixtrace
