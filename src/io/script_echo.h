#pragma once

#include <cstddef>
#include <memory>

#include "os/platform.h"

namespace pixtrace {

// Receives a copy of every byte that reached a script's file, in order and
// in pieces of any size, so that the script can be drawn as it is written
// (the preview of a conversion) without reading the file back.
class ScriptEcho {
 public:
  virtual ~ScriptEcho() = default;
  virtual void Echo(const char* data, std::size_t size) = 0;
};

// `file` with every byte written to it successfully echoed to `echo`.
std::unique_ptr<OutputFile> Echoed(std::unique_ptr<OutputFile> file, ScriptEcho& echo);

}  // namespace pixtrace
