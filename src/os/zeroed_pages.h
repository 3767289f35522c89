#pragma once

#include <cstddef>

namespace pixtrace {

// Zeroed memory for one large table (the mark grids), straight from the
// system: its pages cost nothing until they are written, and a table of
// several megabytes is laid on huge-page boundaries and asks for huge pages
// where the kernel offers them, so that writing it all takes a fault per
// 2 MiB instead of one per 4 KiB. Move-only; the memory goes back when the
// block is destroyed or replaced.
class ZeroedPages {
 public:
  ZeroedPages() = default;
  ZeroedPages(ZeroedPages&& other) noexcept;
  ZeroedPages& operator=(ZeroedPages&& other) noexcept;
  ZeroedPages(const ZeroedPages&) = delete;
  ZeroedPages& operator=(const ZeroedPages&) = delete;
  ~ZeroedPages();

  // `size` zeroed bytes, or an empty block when the memory cannot be had.
  static ZeroedPages Allocate(std::size_t size);
  void* data() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void* data_ = nullptr;
  std::size_t mapped_ = 0;  // the length given back to the system
};

}  // namespace pixtrace
