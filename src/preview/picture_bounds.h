#pragma once

#include <cstdint>
#include <vector>

#include "preview/script_reader.h"

namespace pixtrace {

// The shapes of one layer.
struct LayerShapes {
  int layer;
  int64_t rects = 0;
  int64_t circles = 0;
  int64_t wires = 0;
};

// What the first reading of a script learns about its picture: the
// bounding box of what is drawn, the finest pitch, the counts per layer.
class PictureBounds : public ScriptSink {
 public:
  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  void Wire(const ScriptWire& wire) override;

  // Whether anything visible was drawn (shapes of no area are counted but
  // draw nothing).
  bool Empty() const { return !any_; }
  double Left() const { return left_; }
  double Bottom() const { return bottom_; }
  double Right() const { return right_; }
  double Top() const { return top_; }
  double Width() const { return right_ - left_; }
  double Height() const { return top_ - bottom_; }
  // The picture's pixel: the smallest rectangle height, which is one pixel
  // row of the bitmap a script was made from; without rectangles the
  // smallest circle's diameter; with wires alone a thousandth of the longer
  // side; 0 when nothing was drawn. A script's
  // numbers have six decimals, so the heights of one row differ in their
  // last place: the pitch is the mean of the heights within that rounding
  // of the smallest.
  double Pitch() const;

  // How wide a wire of width 0 is drawn where a width is needed (an SVG's
  // stroke): a quarter of the pitch.
  double HairlineWidth() const { return Pitch() / 4; }

  int64_t Rects() const { return rects_; }
  int64_t Circles() const { return circles_; }
  int64_t Wires() const { return wires_; }
  // The layers, in the order the script first drew on them.
  const std::vector<LayerShapes>& Layers() const { return layers_; }

 private:
  void Include(double left, double bottom, double right, double top);
  LayerShapes& Shapes(int layer);

  bool any_ = false;
  double left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
  double smallestRect_ = 0;
  double nearSmallestSum_ = 0;  // the heights within the rounding of the smallest
  int64_t nearSmallest_ = 0;
  double smallestCircle_ = 0;
  int64_t rects_ = 0;
  int64_t circles_ = 0;
  int64_t wires_ = 0;
  std::vector<LayerShapes> layers_;
};

// The extent of a circle drawn with its line: the outer radius.
inline double OuterRadius(const ScriptCircle& circle) { return circle.radius + circle.width / 2; }

}  // namespace pixtrace
