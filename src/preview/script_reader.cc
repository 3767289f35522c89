#include "preview/script_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

#include "preview/keyword_match.h"
#include "preview/layer_colors.h"
#include "preview/line_reader.h"
#include "preview/script_fault.h"

namespace pixtrace {
namespace {

// The layout editor's commands, so that an abbreviation means what it means
// there and a misspelt word is found.
constexpr std::array<std::string_view, 83> kCommands = {
    "ADD",       "ARC",        "ASSIGN",    "ATTRIBUTE", "AUTO",     "BOARD",    "BUS",
    "CHANGE",    "CIRCLE",     "CLASS",     "CLOSE",     "CONNECT",  "COPY",     "CUT",
    "DELETE",    "DESCRIPTION", "DIMENSION", "DISPLAY",  "DRC",      "EDIT",     "ERC",
    "ERRORS",    "EXPORT",     "FRAME",     "GATESWAP",  "GRID",     "GROUP",    "HELP",
    "HOLE",      "INFO",       "INVOKE",    "JUNCTION",  "LABEL",    "LAYER",    "LOCK",
    "MARK",      "MEANDER",    "MENU",      "MIRROR",    "MITER",    "MODULE",   "MOVE",
    "NAME",      "NET",        "OPEN",      "OPTIMIZE",  "PACKAGE",  "PAD",      "PASTE",
    "PIN",       "PINSWAP",    "POLYGON",   "PORT",      "PRINT",    "QUIT",     "RATSNEST",
    "RECT",      "REDO",       "REMOVE",    "RENAME",    "REPLACE",  "RIPUP",    "ROTATE",
    "ROUTE",     "RUN",        "SCRIPT",    "SET",       "SHOW",     "SIGNAL",   "SLICE",
    "SMASH",     "SMD",        "SPLIT",     "TECHNOLOGY", "TEXT",    "UNDO",     "UPDATE",
    "USE",       "VALUE",      "VIA",       "WINDOW",    "WIRE",     "WRITE"};

// What CHANGE can change.
constexpr std::array<std::string_view, 34> kChangeProperties = {
    "ALIGN",   "CAP",      "CLASS",     "DIAMETER", "DIRECTION",   "DISPLAY",  "DRILL",
    "EXTENT",  "FLAG",     "FONT",      "FUNCTION", "ISOLATE",     "KEEPOUT",  "LAYER",
    "LENGTH",  "NAME",     "ORIENTATION", "ORPHANS", "PACKAGE",    "POUR",     "RANK",
    "RATIO",   "ROUNDNESS", "SHAPE",    "SIZE",     "SMD",         "SPACING",  "STOP",
    "STYLE",   "SWAPLEVEL", "TECHNOLOGY", "TEXT",   "THERMALS",    "WIDTH"};

// What GRID takes besides numbers: the units (first, in GridUnit's order)
// and its switches.
constexpr std::array<std::string_view, 12> kGridWords = {
    "MIC", "MM", "MIL", "INCH", "ON", "OFF", "DOTS", "LINES", "FINEST", "LAST", "DEFAULT", "ALT"};

// The farthest from the origin the editor can place anything: 32-bit
// coordinates of 0.1 micrometre.
constexpr double kEditorRangeMm = 214748.0;
constexpr std::size_t kLongestNumber = 32;

enum class TokenKind { end, word, open, close, semicolon, quoted };

struct Token {
  TokenKind kind;
  std::string_view text;
};

std::string Quoted(std::string_view word) {
  constexpr std::size_t kShown = 40;
  std::string text = "'";
  text.append(word.substr(0, kShown));
  if (word.size() > kShown) text += "...";
  return text + "'";
}

std::string ByteText(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// The tokens of one line.
class Cursor {
 public:
  Cursor(std::string_view line, int64_t number) : line_(line), number_(number) {}

  [[noreturn]] void Fault(std::string message) const { throw ScriptFault{number_, std::move(message)}; }

  // Skips blanks; true when something other than the line's end follows.
  bool More() {
    while (at_ < line_.size() && IsBlank(line_[at_])) ++at_;
    return at_ < line_.size();
  }
  char Peek() const { return line_[at_]; }
  void SkipRest() {
    for (; at_ < line_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(line_[at_]);
      if (IsControl(c) && c != '\t') NotText(c);
    }
  }

  Token Next() {
    if (!More()) return {TokenKind::end, {}};
    const char c = line_[at_];
    if (c == '(' || c == ')' || c == ';') {
      ++at_;
      return {c == '(' ? TokenKind::open : c == ')' ? TokenKind::close : TokenKind::semicolon,
              line_.substr(at_ - 1, 1)};
    }
    if (c == '\'') return QuotedText();
    const std::size_t start = at_;
    for (; at_ < line_.size(); ++at_) {
      const auto b = static_cast<unsigned char>(line_[at_]);
      if (IsBlank(line_[at_]) || b == '(' || b == ')' || b == ';' || b == '\'') break;
      if (IsControl(b) || b >= 0x80) NotText(b);
    }
    return {TokenKind::word, line_.substr(start, at_ - start)};
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
  static bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7F; }
  [[noreturn]] void NotText(unsigned char c) const {
    Fault("byte " + ByteText(c) + " is not text of a script (is this a script?)");
  }

  // Text in single quotes, two quotes standing for one; it may hold ";".
  Token QuotedText() {
    const std::size_t start = at_++;
    for (; at_ < line_.size(); ++at_) {
      const auto b = static_cast<unsigned char>(line_[at_]);
      if (IsControl(b)) NotText(b);
      if (b != '\'') continue;
      if (at_ + 1 < line_.size() && line_[at_ + 1] == '\'') {
        ++at_;
        continue;
      }
      ++at_;
      return {TokenKind::quoted, line_.substr(start, at_ - start)};
    }
    Fault("a text in quotes is not closed on its line");
  }

  std::string_view line_;
  std::size_t at_ = 0;
  int64_t number_;
};

// A decimal number as the editor reads it: an optional sign, digits and at
// most one point; no exponent.
std::optional<double> DecimalValue(std::string_view word) {
  if (word.empty() || word.size() > kLongestNumber) return std::nullopt;
  std::size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (std::size_t k = i; k < word.size(); ++k) {
    if (word[k] >= '0' && word[k] <= '9') {
      digit = true;
    } else if (word[k] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  double value = 0;
  const char* first = word.data() + i;
  const auto [end, error] = std::from_chars(first, word.data() + word.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return word[0] == '-' ? -value : value;
}

class ScriptParser {
 public:
  explicit ScriptParser(ScriptSink& sink) : sink_(sink) {}

  void Line(std::string_view text, int64_t number) {
    Cursor cursor(text, number);
    for (;;) {
      if (!cursor.More()) return;
      if (cursor.Peek() == '#') {
        cursor.SkipRest();
        return;
      }
      const Token token = cursor.Next();
      if (token.kind == TokenKind::semicolon) continue;
      if (token.kind != TokenKind::word)
        cursor.Fault("a command must begin with its name, not with " + Quoted(token.text));
      Command(cursor, token.text);
    }
  }

  ScriptTally tally;

 private:
  void Command(Cursor& cursor, std::string_view word) {
    int index = EqualsIgnoringCase(word, "RECT") ? kRect : MatchKeyword(word, kCommands);
    if (index == kNoKeyword) cursor.Fault("unknown command " + Quoted(word));
    if (index == kAmbiguousKeyword)
      cursor.Fault(Quoted(word) + " is short for more than one command");
    ++tally.commands;
    const std::string_view name = kCommands[static_cast<std::size_t>(index)];
    if (index == kRect) return Rect(cursor);
    if (name == "CIRCLE") return Circle(cursor);
    if (name == "GRID") return Grid(cursor);
    if (name == "LAYER") return Layer(cursor);
    if (name == "CHANGE") return Change(cursor);
    if (name == "SET" || name == "WINDOW" || name == "DISPLAY") return SkipToEnd(cursor);
    Skipped(name);
    SkipToEnd(cursor);
  }

  void Skipped(std::string_view name) {
    for (auto& [skippedName, count] : tally.skipped) {
      if (skippedName == name) {
        ++count;
        return;
      }
    }
    tally.skipped.emplace_back(std::string(name), 1);
  }

  static void SkipToEnd(Cursor& cursor) {
    for (;;) {
      const Token token = cursor.Next();
      if (token.kind == TokenKind::semicolon) return;
      if (token.kind == TokenKind::end) MissingEnd(cursor);
    }
  }
  [[noreturn]] static void MissingEnd(const Cursor& cursor) {
    cursor.Fault("the command has no ';' at its end");
  }
  static void ExpectEnd(Cursor& cursor, std::string_view command) {
    const Token token = cursor.Next();
    if (token.kind == TokenKind::semicolon) return;
    if (token.kind == TokenKind::end) MissingEnd(cursor);
    cursor.Fault(std::string(command) + " does not take " + Quoted(token.text) + " here");
  }

  static double Number(const Cursor& cursor, std::string_view word) {
    const std::optional<double> value = DecimalValue(word);
    if (!value) {
      if (word.find('%') != std::string_view::npos)
        cursor.Fault(Quoted(word) + " is a number too wide for its field, not a coordinate");
      cursor.Fault(Quoted(word) + " is not a number");
    }
    return *value;
  }
  // A length in the current unit, checked against the editor's range.
  double Length(const Cursor& cursor, std::string_view word) const {
    const double value = Number(cursor, word);
    if (std::fabs(value) * MillimetresPerUnit(unit_) > kEditorRangeMm)
      cursor.Fault(Quoted(word) + " " + UnitName(unit_) + " is beyond the editor's range of " +
                   std::to_string(static_cast<int>(kEditorRangeMm)) + " mm");
    return value;
  }
  int LayerNumber(const Cursor& cursor, std::string_view word) const {
    const double value = Number(cursor, word);
    if (value != std::floor(value) || value < 1 || value > kLastLayer)
      cursor.Fault("there is no layer " + Quoted(word) + " (layers are 1 to 255)");
    return static_cast<int>(value);
  }
  int NamedLayer(const Cursor& cursor, std::string_view word) const {
    if (DecimalValue(word)) return LayerNumber(cursor, word);
    const int layer = layerNames_.Find(word);
    if (layer == 0) cursor.Fault("there is no layer named " + Quoted(word));
    return layer;
  }

  // Converts a length of the current unit into the drawing's unit, fixed by
  // the first shape.
  double ToDrawing(double value) {
    if (!drawingUnit_) {
      drawingUnit_ = unit_;
      tally.unit = unit_;
    }
    return unit_ == *drawingUnit_
               ? value
               : value * MillimetresPerUnit(unit_) / MillimetresPerUnit(*drawingUnit_);
  }

  void Point(Cursor& cursor, std::string_view command, double& x, double& y) {
    PointFrom(cursor, cursor.Next(), command, x, y);
  }
  // A point "(x y)" whose first token has been read already.
  void PointFrom(Cursor& cursor, Token token, std::string_view command, double& x, double& y) {
    if (token.kind == TokenKind::end) MissingEnd(cursor);
    if (token.kind != TokenKind::open)
      cursor.Fault(std::string(command) + " wants a point (x y), not " + Quoted(token.text));
    double values[2] = {};
    for (double& value : values) {
      token = cursor.Next();
      if (token.kind != TokenKind::word)
        cursor.Fault(std::string(command) + " wants a point of two numbers (x y)");
      value = ToDrawing(Length(cursor, token.text));
    }
    if (cursor.Next().kind != TokenKind::close)
      cursor.Fault(std::string(command) + " wants a point of two numbers (x y)");
    x = values[0];
    y = values[1];
  }

  void Rect(Cursor& cursor) {
    double x1, y1, x2, y2;
    Point(cursor, "RECT", x1, y1);
    Point(cursor, "RECT", x2, y2);
    ExpectEnd(cursor, "RECT");
    sink_.Rect({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), layer_});
  }

  // CIRCLE [width] (centre) (a point on the circle).
  void Circle(Cursor& cursor) {
    Token token = cursor.Next();
    double width = 0;
    if (token.kind == TokenKind::word) {
      width = ToDrawing(Width(cursor, token.text));
      token = cursor.Next();
    } else {
      width = ToDrawing(widthMm_ / MillimetresPerUnit(unit_));
    }
    double x, y, px, py;
    PointFrom(cursor, token, "CIRCLE", x, y);
    Point(cursor, "CIRCLE", px, py);
    ExpectEnd(cursor, "CIRCLE");
    sink_.Circle({x, y, std::hypot(px - x, py - y), width, layer_});
  }
  double Width(const Cursor& cursor, std::string_view word) const {
    const double width = Length(cursor, word);
    if (width < 0) cursor.Fault("a line width cannot be negative: " + Quoted(word));
    return width;
  }

  void Grid(Cursor& cursor) {
    for (;;) {
      const Token token = cursor.Next();
      if (token.kind == TokenKind::semicolon) return;
      if (token.kind == TokenKind::end) MissingEnd(cursor);
      if (token.kind == TokenKind::word && DecimalValue(token.text)) continue;  // a grid size
      const int word = token.kind == TokenKind::word ? MatchKeyword(token.text, kGridWords) : kNoKeyword;
      if (word < 0) cursor.Fault("GRID does not take " + Quoted(token.text));
      if (word < 4) unit_ = static_cast<GridUnit>(word);
    }
  }

  void Layer(Cursor& cursor) {
    Token token = cursor.Next();
    if (token.kind == TokenKind::word && token.text == "??") token = cursor.Next();
    if (token.kind == TokenKind::semicolon) return;
    if (token.kind == TokenKind::end) MissingEnd(cursor);
    if (token.kind != TokenKind::word) cursor.Fault("LAYER does not take " + Quoted(token.text));
    if (!token.text.empty() && token.text[0] == '-' && DecimalValue(token.text))
      return SkipToEnd(cursor);  // deletes a layer: nothing to draw
    const int layer = NamedLayer(cursor, token.text);
    token = cursor.Next();
    if (token.kind == TokenKind::word) {
      layerNames_.Define(layer, token.text);
      token = cursor.Next();
    }
    if (token.kind == TokenKind::end) MissingEnd(cursor);
    if (token.kind != TokenKind::semicolon) cursor.Fault("LAYER does not take " + Quoted(token.text));
    layer_ = layer;
  }

  void Change(Cursor& cursor) {
    const Token token = cursor.Next();
    if (token.kind == TokenKind::end) MissingEnd(cursor);
    if (token.kind == TokenKind::semicolon) return;
    const int property =
        token.kind == TokenKind::word ? MatchKeyword(token.text, kChangeProperties) : kNoKeyword;
    if (property < 0) cursor.Fault("CHANGE cannot change " + Quoted(token.text));
    const std::string_view name = kChangeProperties[static_cast<std::size_t>(property)];
    if (name != "LAYER" && name != "WIDTH") return SkipToEnd(cursor);
    const Token value = cursor.Next();
    if (value.kind == TokenKind::end) MissingEnd(cursor);
    if (value.kind != TokenKind::word)
      cursor.Fault("CHANGE " + std::string(name) + " wants a value, not " + Quoted(value.text));
    if (name == "LAYER") {
      const int layer = NamedLayer(cursor, value.text);
      ExpectEnd(cursor, "CHANGE LAYER");
      layer_ = layer;
    } else {
      const double width = Width(cursor, value.text);
      ExpectEnd(cursor, "CHANGE WIDTH");
      widthMm_ = width * MillimetresPerUnit(unit_);
    }
  }

  static constexpr int kRect = 56;
  static_assert(kCommands[kRect] == "RECT");

  ScriptSink& sink_;
  GridUnit unit_ = GridUnit::inch;  // a new board's grid unit
  std::optional<GridUnit> drawingUnit_;
  int layer_ = 1;        // a new board's current layer
  double widthMm_ = 0;   // the line width, kept in mm across unit changes
  LayerNames layerNames_;
};

}  // namespace

double MillimetresPerUnit(GridUnit unit) {
  switch (unit) {
    case GridUnit::mic: return 0.001;
    case GridUnit::mm: return 1.0;
    case GridUnit::mil: return 0.0254;
    case GridUnit::inch: return 25.4;
  }
  return 1.0;
}

const char* UnitName(GridUnit unit) {
  switch (unit) {
    case GridUnit::mic: return "mic";
    case GridUnit::mm: return "mm";
    case GridUnit::mil: return "mil";
    case GridUnit::inch: return "inch";
  }
  return "mm";
}

ScriptTally ReadScript(InputFile& file, ScriptSink& sink, std::size_t bufferSize) {
  LineReader lines(file, bufferSize);
  ScriptParser parser(sink);
  std::string_view line;
  while (lines.Next(line)) parser.Line(line, lines.LineNumber());
  if (!lines.SawAnyByte()) throw ScriptFault{1, "the script is empty"};
  parser.tally.lines = lines.LineNumber();
  return parser.tally;
}

std::string SkippedCommandsLine(const ScriptTally& tally) {
  if (tally.skipped.empty()) return {};
  int64_t total = 0;
  std::string names;
  for (const auto& [name, count] : tally.skipped) {
    total += count;
    names += (names.empty() ? "" : ", ") + name + " " + std::to_string(count);
  }
  return "skipped " + std::to_string(total) + (total == 1 ? " command" : " commands") +
         " that draw nothing here: " + names;
}

}  // namespace pixtrace
