#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "preview/raster.h"

namespace pixtrace {

// A script's rectangles and circles kept as one reading passes them on to
// a raster, with the rows each may draw on, so that the raster's other
// bands are drawn from memory, each from the shapes that meet it, rather
// than by reading the script again: at most `most` of them (room for all
// is taken at once); a script with more, or with any wire, is not kept.
class KeptShapes : public ScriptSink {
  struct Shape {
    double a, b, c, d;  // x1 y1 x2 y2, or x y radius width
    int32_t layer;
    bool circle;
    int32_t firstRow, endRow;
  };

 public:
  KeptShapes(Raster& raster, int64_t most);

  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  void Wire(const ScriptWire& wire) override;

  // Whether every shape read was kept.
  bool Complete() const { return complete_; }
  // Draws the shapes kept that meet the raster's band, in the script's order.
  void Draw() const;

  // The memory one shape takes.
  static constexpr int64_t kShapeBytes = sizeof(Shape);

 private:
  void Drop();
  void Keep(const Shape& shape);

  Raster& raster_;
  std::size_t most_;
  bool complete_ = true;
  std::vector<Shape> shapes_;
};

}  // namespace pixtrace
