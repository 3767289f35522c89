#pragma once

#include <string>
#include <type_traits>

#include "os/platform.h"
#include "picture/picture_fault.h"

namespace pixtrace {

// The library made for one format, loaded through the platform when a
// picture of that format is read (or written: `work` says which). One that
// is not installed, or lacks a function, makes only that format fail, with
// a line naming its package.
class FormatLibrary {
 public:
  FormatLibrary(Platform& platform, const char* fileName, const char* format, const char* package,
                const char* work = "pictures are read")
      : platform_(platform), fileName_(fileName), format_(format), package_(package), work_(work) {
    library_ = platform.LoadLibrary(fileName);
    if (library_ == nullptr) RaiseMissing();
  }

  // The function `name`, typed as its declaration `F` says.
  template <typename F>
  F* Function(const char* name) const {
    void* address = platform_.LibrarySymbol(library_, name);
    if (address == nullptr) RaiseMissing();
    return reinterpret_cast<F*>(address);
  }

 private:
  [[noreturn]] void RaiseMissing() const {
    RaisePictureFault(std::string(format_) + " " + work_ + " by " + fileName_ +
                      ", which is not installed or too old: install the package " + package_);
  }

  Platform& platform_;
  const char* fileName_;
  const char* format_;
  const char* package_;
  const char* work_;
  void* library_ = nullptr;
};

// Fills the member `name` of `api` with the library's function `prefix`
// `name` ("png_" "read_row").
#define PIXTRACE_LOAD(library, api, prefix, name) \
  (api).name = (library).Function<std::remove_pointer_t<decltype((api).name)>>(#prefix #name)

}  // namespace pixtrace
