#pragma once

// The committed bitmap fixtures (tests/fixtures) and the palette indices
// Pillow decoded from each (NAME.idx.pgm).

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pixtrace::test {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(PIXTRACE_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// A plain PGM: the index of every pixel, top row first.
struct Indices {
  int width = 0, height = 0;
  std::vector<std::vector<int>> rows;
};

inline Indices ReadIndices(const std::string& name) {
  std::istringstream in(ReadFixture(name));
  std::string magic;
  int maxValue = 0;
  Indices indices;
  in >> magic >> indices.width >> indices.height >> maxValue;
  EXPECT_EQ(magic, "P2");
  indices.rows.assign(static_cast<std::size_t>(indices.height),
                      std::vector<int>(static_cast<std::size_t>(indices.width)));
  for (auto& row : indices.rows) {
    for (int& value : row) in >> value;
  }
  EXPECT_TRUE(in) << name;
  return indices;
}

}  // namespace pixtrace::test
