#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "os/platform.h"

namespace pixtrace {

struct HeldBytes;

// An input that cannot be read twice (a pipe, a FIFO, a terminal, standard
// input) is read once, into memory, as its readers ask for its bytes; every
// open of the same path reads those bytes again from the start, and goes on
// reading the input where the bytes held so far end. So the probe's byte is
// not lost to the byte-wise open, and a picture reader may look at the first
// bytes before it reads the whole. One input is held at a time.
class HeldInputs {
 public:
  HeldInputs();
  ~HeldInputs();
  HeldInputs(HeldInputs&&) noexcept;
  HeldInputs& operator=(HeldInputs&&) noexcept;

  // A reader from the start of what is held under `path`; null when nothing
  // is.
  std::unique_ptr<InputFile> Reopen(const std::string& path);
  // Holds `source` under `path` in place of what was held before, and
  // returns a reader from its start. At most `mostBytes` are held: a read
  // that needs more fails with error 7 ("Out of memory").
  std::unique_ptr<InputFile> Hold(const std::string& path, std::unique_ptr<InputFile> source,
                                  double mostBytes);

 private:
  std::string path_;
  std::optional<FileIdentity> identity_;
  std::shared_ptr<HeldBytes> held_;
};

}  // namespace pixtrace
