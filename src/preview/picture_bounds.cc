/*
 * Gathers, shape by shape, the box around what is drawn, the counts, and the sizes Pitch works
 * from. Rect, Circle and Wire count a shape first, then turn it away if it draws nothing, and
 * otherwise widen the box through Include. The results describe the whole picture only once the
 * last shape has come.
 */
#include "preview/picture_bounds.h"

#include <algorithm>

namespace pixtrace {

void PictureBounds::Include(double left, double bottom, double right, double top) {
  // The first box is taken as it is; merging it with the initial zeros would pull the origin into
  // the picture.
  if (!any_) {
    any_ = true;
    left_ = left;
    bottom_ = bottom;
    right_ = right;
    top_ = top;
    return;
  }
  left_ = std::min(left_, left);
  bottom_ = std::min(bottom_, bottom);
  right_ = std::max(right_, right);
  top_ = std::max(top_, top);
}

LayerShapes& PictureBounds::Shapes(int layer) {
  for (LayerShapes& shapes : layers_)
    if (shapes.layer == layer) return shapes;
  // Adding a layer may move the vector's elements, so a returned reference must not be kept across
  // another call.
  layers_.push_back({layer});
  return layers_.back();
}

void PictureBounds::Rect(const ScriptRect& rect) {
  ++rects_;
  ++Shapes(rect.layer).rects;
  const double height = rect.y2 - rect.y1;
  // Written as negations so that a NaN is turned away as well.
  if (!(rect.x2 > rect.x1) || !(height > 0)) return;
  Include(rect.x1, rect.y1, rect.x2, rect.y2);
  // Two coordinates rounded to six decimals.
  constexpr double kRounding = 2.5e-6;
  // A clearly lower height starts the mean afresh. Heights 0.100001 and 0.099999 lie within the
  // rounding, so both are summed and the pitch is 0.1; a later 0.05 drops them and counts alone.
  if (smallestRect_ == 0 || height < smallestRect_ - kRounding) {
    smallestRect_ = height;
    nearSmallestSum_ = 0;
    nearSmallest_ = 0;
  }
  if (height <= smallestRect_ + kRounding) {
    smallestRect_ = std::min(smallestRect_, height);
    nearSmallestSum_ += height;
    ++nearSmallest_;
  }
}

void PictureBounds::Circle(const ScriptCircle& circle) {
  ++circles_;
  ++Shapes(circle.layer).circles;
  const double outer = OuterRadius(circle);
  if (!(outer > 0) || (circle.width == 0 && circle.radius == 0)) return;
  Include(circle.x - outer, circle.y - outer, circle.x + outer, circle.y + outer);
  if (smallestCircle_ == 0 || 2 * outer < smallestCircle_) smallestCircle_ = 2 * outer;
}

void PictureBounds::Wire(const ScriptWire& wire) {
  ++wires_;
  ++Shapes(wire.layer).wires;
  // Needs at least one point.
  double left = wire.points[0].x, right = left, bottom = wire.points[0].y, top = bottom;
  for (const ScriptPoint& point : wire.points) {
    left = std::min(left, point.x);
    right = std::max(right, point.x);
    bottom = std::min(bottom, point.y);
    top = std::max(top, point.y);
  }
  const double half = wire.width / 2;
  // A hairline between points that are all one draws nothing.
  if (!(right > left || top > bottom || half > 0)) return;
  Include(left - half, bottom - half, right + half, top + half);
}

double PictureBounds::Pitch() const {
  if (nearSmallest_ > 0) return nearSmallestSum_ / static_cast<double>(nearSmallest_);
  // With nothing drawn, smallestCircle_ is still 0, which is the answer then.
  if (smallestCircle_ > 0 || !any_) return smallestCircle_;
  constexpr double kWiresOnlyShare = 1000;
  return std::max(Width(), Height()) / kWiresOnlyShare;
}

}  // namespace pixtrace
