#pragma once

#include <cstdint>
#include <vector>

#include "preview/script_reader.h"

namespace pixtrace {

// A script's rectangles and circles kept as one reading passes them on to
// `sink`, so that the picture's other bands are drawn from memory rather
// than by reading the script again: at most `most` of them (room for all is
// taken at once); a script with more, or with any wire, is not kept.
class KeptShapes : public ScriptSink {
  struct Shape {
    double a, b, c, d;  // x1 y1 x2 y2, or x y radius width
    int32_t layer;
    bool circle;
  };

 public:
  KeptShapes(ScriptSink& sink, int64_t most);

  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  void Wire(const ScriptWire& wire) override;

  // Whether every shape read was kept.
  bool Complete() const { return complete_; }
  // Draws the shapes kept into the sink, in the script's order.
  void Draw() const;

  // The memory one shape takes.
  static constexpr int64_t kShapeBytes = sizeof(Shape);

 private:
  void Drop();

  ScriptSink& sink_;
  std::size_t most_;
  bool complete_ = true;
  std::vector<Shape> shapes_;
};

}  // namespace pixtrace
