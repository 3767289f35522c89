#pragma once

// A run with "BMP.SCR" open on a fake platform, for the script tests.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/platform-fake.h"
#include "console/run_error.h"
#include "run/run_state.h"

namespace pixtrace::test {

class ScriptFixture : public ::testing::Test {
 protected:
  ScriptFixture() { state.scriptFile.Open("BMP.SCR", state.bitmapFile); }

  // Closes "BMP.SCR" and returns what it holds.
  std::string Script() {
    state.scriptFile.Close();
    return fake.files["BMP.SCR"];
  }

  // The stream output of the console so far.
  std::string Screen() {
    state.console.Flush();
    return fake.output;
  }

  FakePlatform fake;
  RunState state{fake};
};

// Lines joined, each ended with CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The number of the run-time error that `action` raises, 0 for none.
inline int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const RunError& error) {
    return error.number;
  }
  return 0;
}

}  // namespace pixtrace::test
