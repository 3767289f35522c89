#pragma once

// An independent check of closed outlines against a set of drawn cells,
// and the WIRE lines of a script read back as outlines: every edge between
// a drawn and an undrawn cell on exactly one outline, no outline along any
// other edge (it would cross a cell or run between two undrawn ones), each
// outline closed, straight stretches without points in their middle.

#include <cmath>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/script_raster.h"

namespace pixtrace::testing {

using Cells = std::set<std::pair<int, int>>;  // (column, row)

// A corner of the cells: (x, y) is the lower left corner of the cell in
// column x and row y.
struct Corner {
  int x = 0;
  int y = 0;
  friend bool operator==(const Corner&, const Corner&) = default;
};
inline void PrintTo(const Corner& corner, std::ostream* os) {
  *os << "(" << corner.x << ", " << corner.y << ")";
}
using Outline = std::vector<Corner>;  // closed: the last point is the first

// The unit edges between corners: horizontal from (x, y) to (x + 1, y),
// vertical from (x, y) to (x, y + 1).
using UnitEdge = std::tuple<char, int, int>;

inline std::set<UnitEdge> BoundaryEdges(const Cells& cells) {
  std::set<UnitEdge> edges;
  for (const auto& [x, y] : cells) {
    if (!cells.count({x, y - 1})) edges.insert({'h', x, y});
    if (!cells.count({x, y + 1})) edges.insert({'h', x, y + 1});
    if (!cells.count({x - 1, y})) edges.insert({'v', x, y});
    if (!cells.count({x + 1, y})) edges.insert({'v', x + 1, y});
  }
  return edges;
}

// Everything wrong with `outlines` as the outline of `cells`, one line
// each; empty when they are right.
inline std::string OutlineFaults(const Cells& cells, const std::vector<Outline>& outlines) {
  std::ostringstream faults;
  std::map<UnitEdge, int> walked;
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const Outline& outline = outlines[i];
    if (outline.size() < 5 || !(outline.front() == outline.back())) {
      faults << "outline " << i << " is not closed or has fewer than 4 corners\n";
      continue;
    }
    const std::size_t n = outline.size() - 1;  // corners
    for (std::size_t k = 0; k < n; ++k) {
      const Corner a = outline[k], b = outline[k + 1];
      const Corner before = outline[(k + n - 1) % n];
      if ((a.x != b.x) == (a.y != b.y)) {
        faults << "outline " << i << " point " << k << ": not one straight step along x or y\n";
        continue;
      }
      if ((before.x == a.x && a.x == b.x) || (before.y == a.y && a.y == b.y))
        faults << "outline " << i << " point " << k << " lies inside a straight stretch\n";
      if (a.y == b.y) {
        for (int x = std::min(a.x, b.x); x < std::max(a.x, b.x); ++x) ++walked[{'h', x, a.y}];
      } else {
        for (int y = std::min(a.y, b.y); y < std::max(a.y, b.y); ++y) ++walked[{'v', a.x, y}];
      }
    }
  }
  const std::set<UnitEdge> boundary = BoundaryEdges(cells);
  for (const auto& [edge, count] : walked) {
    const auto& [kind, x, y] = edge;
    if (!boundary.count(edge))
      faults << "edge " << kind << " (" << x << ", " << y << ") is not a boundary: crosses\n";
    else if (count != 1)
      faults << "edge " << kind << " (" << x << ", " << y << ") lies on " << count << " paths\n";
  }
  for (const UnitEdge& edge : boundary) {
    if (!walked.count(edge))
      faults << "boundary edge " << std::get<0>(edge) << " (" << std::get<1>(edge) << ", "
             << std::get<2>(edge) << ") lies on no outline\n";
  }
  return faults.str();
}

// The drawn cells of a script: the union of its RECTs.
inline Cells RectUnion(const std::string& script, double scaleX, double scaleY) {
  const auto covered = RectCells(script, scaleX, scaleY);
  return Cells(covered.begin(), covered.end());
}

// The WIRE lines of a script as outlines of corners, for scales `scaleX`
// and `scaleY`. A line that is not "WIRE 0 (X Y) ... (X Y);" or a point
// off the cells' corners ends the reading with `fault` set.
inline std::vector<Outline> WireOutlines(const std::string& script, double scaleX, double scaleY,
                                         std::string& fault) {
  std::vector<Outline> outlines;
  for (const std::string& line : ScriptLines(script)) {
    if (line.rfind("WIRE", 0) != 0) continue;
    std::string text = line;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.rfind("WIRE 0 (", 0) != 0 || text.back() != ';') {
      fault = "not a WIRE path of width 0: " + text;
      return outlines;
    }
    Outline outline;
    const char* p = text.c_str() + 6;
    while (*p == ' ' && p[1] == '(') {
      char* end = nullptr;
      const double x = std::strtod(p + 2, &end);
      if (*end != ' ') break;
      const double y = std::strtod(end + 1, &end);
      if (*end != ')') break;
      p = end + 1;
      const double cx = x / scaleX + 0.5, cy = y / scaleY + 0.5;
      if (std::abs(cx - std::lround(cx)) > 1e-3 || std::abs(cy - std::lround(cy)) > 1e-3) {
        fault = "a point off the cells' corners: " + text;
        return outlines;
      }
      outline.push_back({static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))});
    }
    if (std::string(p) != ";") {
      fault = "not a list of points \"(X Y)\" each after one blank: " + text;
      return outlines;
    }
    outlines.push_back(outline);
  }
  return outlines;
}

// The faults of a script's WIRE lines as the outline of its RECTs.
inline std::string ScriptOutlineFaults(const std::string& script, double scaleX, double scaleY) {
  std::string fault;
  const std::vector<Outline> outlines = WireOutlines(script, scaleX, scaleY, fault);
  if (!fault.empty()) return fault;
  return OutlineFaults(RectUnion(script, scaleX, scaleY), outlines);
}

}  // namespace pixtrace::testing
