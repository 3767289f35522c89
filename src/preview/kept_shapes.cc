#include "preview/kept_shapes.h"

#include <algorithm>

namespace pixtrace {

KeptShapes::KeptShapes(Raster& raster, int64_t most)
    : raster_(raster), most_(static_cast<std::size_t>(std::max<int64_t>(most, 0))) {
  shapes_.reserve(most_);
}

void KeptShapes::Drop() {
  complete_ = false;
  shapes_ = {};
}

void KeptShapes::Keep(const Shape& shape) {
  if (!complete_) return;
  if (shapes_.size() == most_) return Drop();
  shapes_.push_back(shape);
}

void KeptShapes::Rect(const ScriptRect& rect) {
  raster_.Rect(rect);
  if (!complete_) return;
  const auto [first, end] = raster_.RowsOf(rect);
  Keep({rect.x1, rect.y1, rect.x2, rect.y2, rect.layer, false, first, end});
}

void KeptShapes::Circle(const ScriptCircle& circle) {
  raster_.Circle(circle);
  if (!complete_) return;
  const auto [first, end] = raster_.RowsOf(circle);
  Keep({circle.x, circle.y, circle.radius, circle.width, circle.layer, true, first, end});
}

void KeptShapes::Wire(const ScriptWire& wire) {
  raster_.Wire(wire);
  Drop();
}

void KeptShapes::Draw() const {
  const int32_t first = raster_.BandFirst(), end = raster_.BandEnd();
  for (const Shape& shape : shapes_) {
    if (shape.endRow <= first || shape.firstRow >= end) continue;
    if (shape.circle) {
      raster_.Circle({shape.a, shape.b, shape.c, shape.d, shape.layer});
    } else {
      raster_.Rect({shape.a, shape.b, shape.c, shape.d, shape.layer});
    }
  }
}

}  // namespace pixtrace
