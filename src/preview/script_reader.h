#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/grid_unit.h"
#include "os/platform.h"

namespace pixtrace {

// The units GRID can set (GridUnit); a script's coordinates are in the one
// in force.

// A filled rectangle, x1 <= x2 and y1 <= y2, in the drawing's unit.
struct ScriptRect {
  double x1, y1, x2, y2;
  int layer;
};

// A circle around (x, y) drawn with a line of `width`; width 0 is a filled
// disc, as in the editor. In the drawing's unit.
struct ScriptCircle {
  double x, y, radius, width;
  int layer;
};

struct ScriptPoint {
  double x, y;
};

// A line through two or more points, of `width` (0: the editor's thinnest
// line, a hairline), in the drawing's unit. The points live only as long
// as the call that gives them.
struct ScriptWire {
  std::span<const ScriptPoint> points;
  double width;
  int layer;
};

// A RECT or CIRCLE line in the program's own layout (its four 13-character
// coordinate fields at the places the script's writers put them): whether
// it is a RECT, and the fields' values, first point first. None for any
// other form, such as a field widened by its overflow mark or a line by hand.
struct ProgramShapeLine {
  bool rect;
  double values[4];
};
std::optional<ProgramShapeLine> ReadProgramShape(std::string_view line);

// Reads lines one after another as ReadProgramShape does, each field read
// only where its text differs from the same field's of the line before:
// the rectangles of a row share their Y fields, the circles of a column
// their X fields.
class ProgramShapeReader {
 public:
  // Into `shape`, where the line has that form (else false, `shape` as it
  // may be).
  bool Read(std::string_view line, ProgramShapeLine& shape);

 private:
  // A field's 13 characters (as places 0-7 and 5-12) and what they read.
  struct Field {
    uint64_t head = 0, tail = 0;  // no field's text: all NULs read as none
    double value = 0;             // where the text reads one
    bool read = false;
  };
  Field fields_[4];
};

// Where ReadProgramShape finds a line's four fields (13 characters each,
// from these offsets, in the order of ProgramShapeLine::values). What it
// checks besides them lies outside the fields: a line that differs only
// in the text of its fields has the same layout, and its values are those
// ProgramFieldValue reads from each field.
struct ProgramShapeLayout {
  bool rect;
  std::size_t fields[4];
};
std::optional<ProgramShapeLayout> ProgramShapeLayoutOf(std::string_view line);
// The value of one 13-character field of a program shape line, as
// ReadProgramShape reads it; false where it reads none.
inline constexpr std::size_t kProgramFieldSize = 13;
bool ProgramFieldValue(const char* field, double& value);

// Receives the shapes of a script in the order they are drawn.
class ScriptSink {
 public:
  virtual ~ScriptSink() = default;
  virtual void Rect(const ScriptRect& rect) = 0;
  virtual void Circle(const ScriptCircle& circle) = 0;
  virtual void Wire(const ScriptWire& wire) = 0;
};

// What a whole script held besides its shapes.
struct ScriptTally {
  int64_t lines = 0;
  int64_t commands = 0;
  // The drawing's unit: the one in force at the first shape. Shapes drawn
  // under another unit are converted into it.
  GridUnit unit = GridUnit::inch;
  // Commands that draw nothing the preview shows, or that the reader does
  // not know, by name (upper case), in the order they were first met; at
  // most kMostSkippedNames names, the commands of any further names counted
  // in `otherSkipped`.
  static constexpr std::size_t kMostSkippedNames = 100;
  std::vector<std::pair<std::string, int64_t>> skipped;
  int64_t otherSkipped = 0;
};

// Reads a script one line at a time as it is given, as ReadScript reads
// a file: the shapes go to `sink` as they are read.
class ScriptLineParser {
 public:
  explicit ScriptLineParser(ScriptSink& sink);
  ~ScriptLineParser();
  ScriptLineParser(const ScriptLineParser&) = delete;
  ScriptLineParser& operator=(const ScriptLineParser&) = delete;

  // Line `number` (the first is 1) without its line end. Throws
  // ScriptFault as ReadScript does.
  void Line(std::string_view line, int64_t number);
  // The same, for a line that ReadProgramShape has read already as
  // `shape` (ahead of it, on another thread).
  void Line(std::string_view line, int64_t number, const std::optional<ProgramShapeLine>& shape);
  // Draws `shape`, read from a line of the program's own layout, as Line
  // would (counted as one command), and returns true; false where the line
  // is to be read by Line instead (a value out of range), nothing done.
  bool Shape(const ProgramShapeLine& shape);
  // What the lines given so far held besides their shapes, `lines` of them.
  ScriptTally Tally(int64_t lines) const;
  // Whether the drawing's unit is fixed (a shape was drawn): from then on
  // a shape of the program's own layout changes nothing the lines after
  // it depend on.
  bool DrawingUnitFixed() const;

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
};

// Reads an EAGLE script as the layout editor would, streaming: the shapes go
// to `sink` as they are read, and memory stays the same however long the
// script is. Throws ScriptFault for anything the editor would refuse or the
// preview cannot draw truthfully.
// `bufferSize` is the line reader's (see LineReader).
ScriptTally ReadScript(InputFile& file, ScriptSink& sink, std::size_t bufferSize = 1 << 20);

// "skipped 3 commands that draw nothing here: MOVE 2, ADD 1" (and
// ", others N" past the names kept), or "" when none were skipped.
std::string SkippedCommandsLine(const ScriptTally& tally);

}  // namespace pixtrace
