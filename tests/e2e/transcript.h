#pragma once

// Pieces of the program's screen as a stream shows them, and a reader of
// the script's RECT and CIRCLE lines for the tests that draw them back.

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pixtrace::testing {

inline const std::string kPrompt =
    "\nPfad\\Dateiname der BMP-Datei :\npath\\filename of BMP-File    :";

inline const std::string kPreambleLayer16 =
    "Grid Mil ;\r\n"
    "Grid      1.000000 ON;\r\n"
    "CHANGE WIDTH      0.250000;\r\n"
    "SET WIRE_STYLE 2;\r\n"
    "CHANGE LAYER  16 ;\r\n"
    "SET FILL_LAYER  16 10;\r\n"
    "SET UNDO_LOG OFF;\r\n";

inline const std::string kContourHeader =
    "LAYER 199 Contour;\r\nDISPLAY NONE 199;\r\nCHANGE LAYER 199;\r\nCHANGE WIDTH 0;\r\n";

inline const std::string kClosing = "SET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";

// Counts the occurrences of `needle` in `haystack`.
inline int CountOf(const std::string& haystack, const std::string& needle) {
  int count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size()))
    ++count;
  return count;
}

inline std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + end.size();
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct Rect {
  double x1, y1, x2, y2;
};

// Reads the numbers of every RECT line, whatever blanks stand between them.
inline std::vector<Rect> ReadRects(const std::string& script) {
  std::vector<Rect> rects;
  for (const std::string& line : Lines(script, "\r\n")) {
    Rect rect;
    if (std::sscanf(line.c_str(), "RECT (%lf %lf) (%lf %lf);", &rect.x1, &rect.y1, &rect.x2,
                    &rect.y2) == 4 ||
        std::sscanf(line.c_str(), "RECT (%lf%lf)(%lf%lf);", &rect.x1, &rect.y1, &rect.x2,
                    &rect.y2) == 4)
      rects.push_back(rect);
  }
  return rects;
}

// The cells (column, row) of every CIRCLE line at scale 1.
inline std::vector<std::pair<int, int>> ReadCircleCells(const std::string& script) {
  std::vector<std::pair<int, int>> cells;
  for (const std::string& line : Lines(script, "\r\n")) {
    double x, y, x2, y2;
    if (std::sscanf(line.c_str(), "CIRCLE (%lf %lf) (%lf %lf);", &x, &y, &x2, &y2) == 4)
      cells.emplace_back(static_cast<int>(x), static_cast<int>(y));
  }
  return cells;
}

}  // namespace pixtrace::testing
