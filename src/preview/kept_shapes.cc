#include "preview/kept_shapes.h"

#include <algorithm>

namespace pixtrace {

KeptShapes::KeptShapes(ScriptSink& sink, int64_t most)
    : sink_(sink), most_(static_cast<std::size_t>(std::max<int64_t>(most, 0))) {
  shapes_.reserve(most_);
}

void KeptShapes::Drop() {
  complete_ = false;
  shapes_ = {};
}

void KeptShapes::Rect(const ScriptRect& rect) {
  sink_.Rect(rect);
  if (!complete_) return;
  if (shapes_.size() == most_) return Drop();
  shapes_.push_back({rect.x1, rect.y1, rect.x2, rect.y2, rect.layer, false});
}

void KeptShapes::Circle(const ScriptCircle& circle) {
  sink_.Circle(circle);
  if (!complete_) return;
  if (shapes_.size() == most_) return Drop();
  shapes_.push_back({circle.x, circle.y, circle.radius, circle.width, circle.layer, true});
}

void KeptShapes::Wire(const ScriptWire& wire) {
  sink_.Wire(wire);
  Drop();
}

void KeptShapes::Draw() const {
  for (const Shape& shape : shapes_) {
    if (shape.circle) {
      sink_.Circle({shape.a, shape.b, shape.c, shape.d, shape.layer});
    } else {
      sink_.Rect({shape.a, shape.b, shape.c, shape.d, shape.layer});
    }
  }
}

}  // namespace pixtrace
