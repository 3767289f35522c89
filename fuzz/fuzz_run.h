#pragma once

// Runs the whole program in-process over the fake platform, as the fuzz
// targets need it: no real pause, no real files, bounded memory.

#include <string>

#include "os/platform-fake.h"
#include "session/run_sequence.h"

namespace pixtrace::fuzzing {

inline void RunOnce(const std::string& bitmap, const std::string& answers, double freeMemory) {
  FakePlatform fake;
  fake.files["f.bmp"] = bitmap;
  fake.Type(answers);
  fake.freeMemory = freeMemory;
  RunProgram(fake);
}

}  // namespace pixtrace::fuzzing
