#include "preview/kept_shapes.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

namespace pixtrace {

void ShapeRecord::Record(std::size_t most) {
  most_ = most;
  recording_ = true;
}

void ShapeRecord::Drop() {
  recording_ = false;
  count_ = 0;
  pieces_ = {};
}

void ShapeRecord::Keep(const Shape& shape) {
  if (!recording_) return;
  if (count_ == most_) return Drop();
  try {
    if (pieces_.empty() || pieces_.back().size() == kPiece) {
      pieces_.emplace_back();
      pieces_.back().reserve(kPiece);
    }
    pieces_.back().push_back(shape);
    ++count_;
  } catch (const std::bad_alloc&) {
    Drop();  // the reading goes on without them
  }
}

void ShapeRecord::Rect(const ScriptRect& rect) {
  next_.Rect(rect);
  if (recording_) Keep({rect.x1, rect.y1, rect.x2, rect.y2, rect.layer, false});
}

void ShapeRecord::Circle(const ScriptCircle& circle) {
  next_.Circle(circle);
  if (recording_) Keep({circle.x, circle.y, circle.radius, circle.width, circle.layer, true});
}

void ShapeRecord::Wire(const ScriptWire& wire) {
  next_.Wire(wire);
  Drop();
}

void ShapeRecord::Replay(ScriptSink& sink) const {
  for (const std::vector<Shape>& piece : pieces_) {
    for (const Shape& shape : piece) {
      if (shape.circle) {
        sink.Circle({shape.a, shape.b, shape.c, shape.d, shape.layer});
      } else {
        sink.Rect({shape.a, shape.b, shape.c, shape.d, shape.layer});
      }
    }
  }
}

KeptShapes::KeptShapes(Raster& raster, int64_t most, int32_t bandRows)
    : raster_(raster),
      most_(static_cast<std::size_t>(std::max<int64_t>(most, 0))),
      bandRows_(std::max(1, bandRows)) {
  shapes_.reserve(most_);
  rows_.reserve(most_);
}

void KeptShapes::Drop() {
  complete_ = false;
  recorded_ = nullptr;
  shapes_ = {};
  rows_ = {};
}

void KeptShapes::Keep(const Shape& shape, std::pair<int32_t, int32_t> rows) {
  if (!complete_) return;
  if (shapes_.size() == most_) return Drop();
  shapes_.push_back(shape);
  rows_.push_back({rows.first, rows.second});
}

void KeptShapes::Rect(const ScriptRect& rect) {
  raster_.Rect(rect);
  if (!complete_) return;
  Keep({rect.x1, rect.y1, rect.x2, rect.y2, rect.layer, false}, raster_.RowsOf(rect));
}

void KeptShapes::Circle(const ScriptCircle& circle) {
  raster_.Circle(circle);
  if (!complete_) return;
  Keep({circle.x, circle.y, circle.radius, circle.width, circle.layer, true},
       raster_.RowsOf(circle));
}

void KeptShapes::Wire(const ScriptWire& wire) {
  raster_.Wire(wire);
  Drop();
}

// Sorts the shapes by the band of their first row, a counting sort, so
// that the script's order stays within each band.
void KeptShapes::Order() {
  ordered_ = true;
  const int32_t bandRows = bandRows_;
  const int32_t height = raster_.Geometry().height;
  std::vector<uint32_t> starts(static_cast<std::size_t>(height / bandRows + 2), 0);
  for (const Rows& rows : rows_) ++starts[static_cast<std::size_t>(rows.first / bandRows) + 1];
  for (std::size_t band = 1; band < starts.size(); ++band) starts[band] += starts[band - 1];
  byBand_.resize(rows_.size());
  for (std::size_t k = 0; k < rows_.size(); ++k)
    byBand_[starts[static_cast<std::size_t>(rows_[k].first / bandRows)]++] =
        static_cast<uint32_t>(k);
}

void KeptShapes::KeepRecorded(const ShapeRecord& record, int threads) {
  if (!complete_) return;
  const std::size_t count = record.Count();
  if (!record.Complete() || !shapes_.empty() || count > most_) return Drop();
  recorded_ = &record;
  shapes_ = {};
  rows_.resize(count);
  // The rows of a share of the shapes each; the shares are one after the
  // other, and no two threads write the same one.
  const std::size_t shares = static_cast<std::size_t>(threads) + 1;
  auto work = [&](std::size_t share) {
    for (std::size_t k = count * share / shares; k < count * (share + 1) / shares; ++k) {
      const Shape& shape = record.At(k);
      const auto rows =
          shape.circle
              ? raster_.RowsOf(ScriptCircle{shape.a, shape.b, shape.c, shape.d, shape.layer})
              : raster_.RowsOf(ScriptRect{shape.a, shape.b, shape.c, shape.d, shape.layer});
      rows_[k] = {rows.first, rows.second};
    }
  };
  std::vector<std::thread> started;
  std::size_t share = 1;
  try {
    for (; share < shares; ++share) started.emplace_back(work, share);
  } catch (const std::system_error&) {
  }  // the shares of the threads not started are worked out here
  work(0);
  for (std::thread& thread : started) thread.join();
  for (; share < shares; ++share) work(share);
}

void KeptShapes::DrawShape(Raster& raster, uint32_t k) const {
  const Shape& shape = recorded_ != nullptr ? recorded_->At(k) : shapes_[k];
  if (shape.circle) {
    raster.Circle({shape.a, shape.b, shape.c, shape.d, shape.layer});
  } else {
    raster.Rect({shape.a, shape.b, shape.c, shape.d, shape.layer});
  }
}

void KeptShapes::DrawOn(Raster& raster) const {
  const int32_t first = raster.BandFirst(), end = raster.BandEnd();
  if (first == end) return;
  // Each shape's rows are beside the others', so that the search reads
  // little memory.
  for (std::size_t k = 0; k < rows_.size(); ++k)
    if (rows_[k].first < end && rows_[k].end > first) DrawShape(raster, static_cast<uint32_t>(k));
}

void KeptShapes::Draw() {
  const int32_t first = raster_.BandFirst(), end = raster_.BandEnd();
  if (first == end) return;
  if (!ordered_) Order();
  // The band of the band's last row: a band off the bands' rows takes in
  // more shapes than meet it, which draw nothing on it.
  const int32_t band = (end - 1) / bandRows_;
  if (first < lastEnd_) {  // from the top again
    nextByBand_ = 0;
    reaching_.clear();
  }
  lastEnd_ = end;
  // The shapes reaching here from above, and those beginning in this band
  // or above it, each in the script's order: merged, and drawn in it.
  const std::size_t from = nextByBand_;
  while (nextByBand_ < byBand_.size() && rows_[byBand_[nextByBand_]].first / bandRows_ <= band)
    ++nextByBand_;
  std::vector<uint32_t> met(reaching_.size() + (nextByBand_ - from));
  std::merge(reaching_.begin(), reaching_.end(),
             byBand_.begin() + static_cast<std::ptrdiff_t>(from),
             byBand_.begin() + static_cast<std::ptrdiff_t>(nextByBand_), met.begin());
  reaching_.clear();
  for (const uint32_t k : met) {
    const Rows rows = rows_[k];
    if (rows.end <= first) continue;
    if (rows.end > end) reaching_.push_back(k);
    DrawShape(raster_, k);
  }
}

}  // namespace pixtrace
