#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "io/files.h"
#include "os/platform.h"

namespace pixtrace {

// A picture file's bytes through the platform, from the first on: the same
// files, pipes and errors as the bitmap of the dialog.
class PictureInput {
 public:
  PictureInput(Platform& platform, const std::string& path) : platform_(platform), file_(platform) {
    file_.Open(path);
  }
  Platform& platform() const { return platform_; }

  // Up to `most` bytes; empty at the end of the file.
  std::span<const unsigned char> Read(std::size_t most) { return file_.ReadBytes(most); }
  // Exactly `size` bytes into `out`; a file that ends before is a fault
  // that says it ends inside `part`.
  void ReadExactly(unsigned char* out, std::size_t size, const char* part);
  // Exactly `size` bytes into `out`, or false when the file ends before.
  bool ReadAll(unsigned char* out, std::size_t size);
  // Drops `count` bytes, as ReadExactly.
  void Skip(int64_t count, const char* part);
  int64_t offset() const { return file_.bytesRead(); }

 private:
  Platform& platform_;
  BitmapFile file_;
};

// The fault of a file that ends inside `part`.
[[noreturn]] void RaiseEndInside(const char* part);
// The fault of a file that ends inside pixel row `row` (1 the first the file
// holds) of `rows`, in the words of the bitmap road.
[[noreturn]] void RaiseEndInsideRow(int64_t row, int64_t rows);

}  // namespace pixtrace
