#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "preview/raster.h"

namespace pixtrace {

// A rectangle or circle kept: its values as the script's reading gave them.
struct KeptShape {
  double a, b, c, d;  // x1 y1 x2 y2, or x y radius width
  int32_t layer;
  bool circle;
};

// A script's rectangles and circles, in its order, as one reading passes
// them on to `next`: at most `most` of them (none are recorded by
// default); a script with more, or with any wire, or without memory for
// them, is not recorded. Replayed, they draw what a reading of the script
// would draw.
class ShapeRecord : public ScriptSink {
  using Shape = KeptShape;

 public:
  // The memory one shape recorded takes.
  static constexpr std::size_t kShapeBytes = sizeof(Shape);

  explicit ShapeRecord(ScriptSink& next) : next_(next) {}

  // Records from here on, at most `most` shapes.
  void Record(std::size_t most);
  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  void Wire(const ScriptWire& wire) override;

  // Whether every shape passed on was recorded.
  bool Complete() const { return recording_; }
  void Replay(ScriptSink& sink) const;
  std::size_t Count() const { return count_; }
  // Shape `k` (0 on) in the script's order.
  const KeptShape& At(std::size_t k) const { return pieces_[k / kPiece][k % kPiece]; }
  void Drop();

 private:
  void Keep(const Shape& shape);
  // In pieces of room taken once, so that none is copied as they grow.
  static constexpr std::size_t kPiece = std::size_t{1} << 12;

  ScriptSink& next_;
  std::size_t most_ = 0;
  std::size_t count_ = 0;
  bool recording_ = false;
  std::vector<std::vector<Shape>> pieces_;
};

// A script's rectangles and circles kept as one reading passes them on to
// a raster, with the rows each may draw on, so that the raster's other
// bands are drawn from memory, each from the shapes that meet it, rather
// than by reading the script again (the bands top to bottom, or from the
// top again): at most `most` of them (room for all
// is taken at once); a script with more, or with any wire, is not kept.
class KeptShapes : public ScriptSink {
  using Shape = KeptShape;
  // The rows it may draw on [first, end), apart from the shapes so that
  // each band's search through them reads little memory.
  struct Rows {
    int32_t first, end;
  };

 public:
  // The raster's bands `bandRows` rows each.
  KeptShapes(Raster& raster, int64_t most, int32_t bandRows);

  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  void Wire(const ScriptWire& wire) override;

  // Keeps the shapes of a complete record instead, as a reading that
  // passes them on would, without drawing any: they stay in the record
  // (which outlives this), their rows worked out on `threads` threads
  // beside this one.
  void KeepRecorded(const ShapeRecord& record, int threads);
  // Whether every shape read was kept.
  bool Complete() const { return complete_; }
  // Draws the shapes kept that meet the raster's band, in the script's order.
  void Draw();
  // Draws the shapes kept that meet `raster`'s band on another raster of
  // the same picture, in the script's order; only reads the shapes, so
  // that bands are drawn on several threads at once.
  void DrawOn(Raster& raster) const;

  // The memory one shape takes, with its place in the bands' order.
  static constexpr int64_t kShapeBytes = sizeof(Shape) + sizeof(Rows) + 2 * sizeof(uint32_t);

 private:
  void Drop();
  void Keep(const Shape& shape, std::pair<int32_t, int32_t> rows);
  void Order();
  void DrawShape(Raster& raster, uint32_t k) const;

  Raster& raster_;
  const ShapeRecord* recorded_ = nullptr;  // where the shapes are, if not in shapes_
  std::size_t most_;
  bool complete_ = true;
  std::vector<Shape> shapes_;
  std::vector<Rows> rows_;
  // The bands are drawn top to bottom: the shapes in the order of the band
  // of their first row (in the script's order within one), and those met
  // so far that reach below the band drawn last, in the script's order.
  int32_t bandRows_;
  bool ordered_ = false;
  int32_t lastEnd_ = 0;  // of the band drawn last
  std::vector<uint32_t> byBand_;
  std::size_t nextByBand_ = 0;
  std::vector<uint32_t> reaching_;
};

}  // namespace pixtrace
