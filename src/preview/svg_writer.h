#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "os/platform.h"
#include "preview/picture_bounds.h"
#include "preview/script_reader.h"

namespace pixtrace {

// Above this many shapes an SVG is no longer practical to open; the preview
// asks for a PNG instead.
inline constexpr int64_t kMostSvgShapes = 2000000;

// Writes the picture as SVG while the script is read a second time: true
// size in mm, viewBox the bounding box in the drawing's unit (y up, as in
// the editor; a drawing smaller than one unit in units of a thousandth, or
// a millionth, since renderers such as librsvg draw nothing into a viewBox
// of a few thousandths), the background, each layer's rectangles as compact paths
// (one subpath each, placed relative to the one before) in a group of the
// layer's colour, each layer's circles and wires in groups of their own.
class SvgWriter : public ScriptSink {
 public:
  SvgWriter(OutputFile& out, const PictureBounds& bounds, double millimetresPerUnit,
            const std::string& title, const std::string& description);

  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  // A path in a group of the layer's colour and the line's width (a
  // hairline a quarter of the picture's pixel wide).
  void Wire(const ScriptWire& wire) override;
  // Ends the document. Returns the error of the first failed write, if one
  // failed.
  FileError Finish();

  // Rectangles per <path>: readers built on libxml2 refuse attribute values
  // above 10 MB, so a layer's path is split into pieces of this many.
  static constexpr int64_t kRectsPerPath = 65536;

 private:
  enum class Group { none, rects, circles, wires };
  void Enter(Group group, int layer, double width);
  void Leave();
  void Put(std::string_view text);
  void PutNumber(int64_t microUnits);
  void PutLength(double value) { PutNumber(MicroUnits(value)); }
  int64_t MicroUnits(double value) const;
  void Flush();

  OutputFile& out_;
  double scale_ = 1;  // SVG units per drawing unit
  double hairline_;   // the width a wire of width 0 is drawn
  std::string buffer_;
  FileError error_;
  Group group_ = Group::none;
  int layer_ = 0;
  double width_ = 0;
  int64_t inPath_ = 0;
  int64_t lastX_ = 0, lastY_ = 0;  // the last subpath's start, in micro units
  std::set<int> hatches_;          // the layers whose hatch is defined
};

// Text made safe for XML: markup characters escaped, and only printable
// ASCII kept (anything else becomes "?").
std::string XmlText(std::string_view text);

}  // namespace pixtrace
