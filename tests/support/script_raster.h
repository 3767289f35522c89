#pragma once

// A small rasteriser of a script's RECT lines, for the tests that compare
// what two scripts draw.

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pixtrace::testing {

inline std::vector<std::string> ScriptLines(const std::string& script) {
  std::vector<std::string> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The cells (column, row) whose centres the RECT lines cover, once for each
// rectangle that covers them, for scales `scaleX` and `scaleY`. An empty
// result for a line that holds no four numbers.
inline std::multiset<std::pair<int, int>> RectCells(const std::string& script, double scaleX,
                                                    double scaleY) {
  std::multiset<std::pair<int, int>> cells;
  for (const std::string& line : ScriptLines(script)) {
    if (line.rfind("RECT", 0) != 0) continue;
    std::vector<double> numbers;
    const char* p = line.c_str() + 4;
    while (*p != '\0') {
      char* end = nullptr;
      const double value = std::strtod(p, &end);
      if (end != p) {
        numbers.push_back(value);
        p = end;
      } else {
        ++p;
      }
    }
    if (numbers.size() != 4) return {};
    const int x1 = static_cast<int>(std::lround(numbers[0] / scaleX + 0.5));
    const int y1 = static_cast<int>(std::lround(numbers[1] / scaleY + 0.5));
    const int x2 = static_cast<int>(std::lround(numbers[2] / scaleX - 0.5));
    const int y2 = static_cast<int>(std::lround(numbers[3] / scaleY - 0.5));
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) cells.insert({x, y});
  }
  return cells;
}

// The lines that are no RECT, in order.
inline std::vector<std::string> NonRectLines(const std::string& script) {
  std::vector<std::string> rest;
  for (const std::string& line : ScriptLines(script))
    if (line.rfind("RECT", 0) != 0) rest.push_back(line);
  return rest;
}

inline int RectLineCount(const std::string& script) {
  int count = 0;
  for (const std::string& line : ScriptLines(script)) count += line.rfind("RECT", 0) == 0;
  return count;
}

}  // namespace pixtrace::testing
