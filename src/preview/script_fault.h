#pragma once

#include <cstdint>
#include <string>

namespace pixtrace {

// Why a script cannot be read: the line it happened on (counted from 1) and
// one sentence without the file's name, which the caller puts in front.
struct ScriptFault {
  int64_t line;
  std::string message;
};

}  // namespace pixtrace
