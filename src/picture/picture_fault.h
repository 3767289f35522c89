#pragma once

#include <stdexcept>
#include <string>

namespace pixtrace {

// A picture that cannot be drawn: the reason in plain words, for the one
// line "pixtrace: FILE: reason".
// A refusal of the command line for this picture (a --value it cannot
// have) is a usage error.
class PictureFault : public std::runtime_error {
 public:
  explicit PictureFault(const std::string& reason, bool usage = false)
      : std::runtime_error(reason), usage_(usage) {}
  bool usage() const { return usage_; }

 private:
  bool usage_;
};

[[noreturn]] inline void RaisePictureFault(const std::string& reason) {
  throw PictureFault(reason);
}

}  // namespace pixtrace
