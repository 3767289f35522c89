#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "io/script_echo.h"
#include "preview/cell_planes.h"
#include "preview/picture_bounds.h"
#include "preview/script_reader.h"

namespace pixtrace {

// A script drawn as it is written, from the echo of its file: the first
// reading of a preview (its extent, counts and tally) and, on the cells of
// the picture it is made from, the drawing itself, so that the script need
// not be read back. Whatever the lines hold, nothing is thrown into the
// writer: a line the reader refuses leaves the drawing broken, and the
// preview then reads the file as it would any script.
class DrawnScript : public ScriptEcho {
 public:
  // `budget` bounds the planes' memory.
  explicit DrawnScript(int64_t budget) : both_(*this), parser_(both_), budget_(budget) {}
  DrawnScript(const DrawnScript&) = delete;
  DrawnScript& operator=(const DrawnScript&) = delete;

  // `gridOf` gives the picture's cells, asked once at the first byte,
  // when the conversion's settings are final. Without it nothing is drawn
  // (the extent and tally are still read).
  void GridFrom(std::function<CellGrid()> gridOf) { gridOf_ = std::move(gridOf); }

  void Echo(const char* data, std::size_t size) override;
  // Reads the last line, should it have no line end; call once the script
  // is complete.
  void Finish();

  // Whether every line was read (the bounds and the tally are the script's).
  bool Read() const { return !broken_; }
  const PictureBounds& Bounds() const { return bounds_; }
  ScriptTally Tally() const { return parser_.Tally(lines_); }
  // The cells drawn; none before the first byte.
  const CellPlanes* Planes() const { return planes_ ? &*planes_ : nullptr; }

 private:
  // The bounds and the cells get every shape.
  class Both : public ScriptSink {
   public:
    explicit Both(DrawnScript& drawn) : drawn_(drawn) {}
    void Rect(const ScriptRect& rect) override {
      drawn_.bounds_.Rect(rect);
      drawn_.planes_->Rect(rect);
    }
    void Circle(const ScriptCircle& circle) override {
      drawn_.bounds_.Circle(circle);
      drawn_.planes_->Circle(circle);
    }
    void Wire(const ScriptWire& wire) override {
      drawn_.bounds_.Wire(wire);
      drawn_.planes_->Wire(wire);
    }

   private:
    DrawnScript& drawn_;
  };
  void Line(std::string_view line);

  PictureBounds bounds_;
  std::optional<CellPlanes> planes_;
  Both both_;
  ScriptLineParser parser_;
  std::function<CellGrid()> gridOf_;
  int64_t budget_;
  std::string partial_;  // the start of a line the echo has not ended yet
  int64_t lines_ = 0;
  bool broken_ = false;
};

}  // namespace pixtrace
