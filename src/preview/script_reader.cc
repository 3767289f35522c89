#include "preview/script_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ascii_case.h"
#include "preview/keyword_match.h"
#include "preview/layer_colors.h"
#include "preview/line_reader.h"
#include "preview/script_fault.h"
#include "text/text_conversions.h"

namespace pixtrace {
namespace {

// The layout editor's commands, so that an abbreviation means what it means
// there and a misspelt word is found.
constexpr std::array<std::string_view, 83> kCommands = {
    "ADD",    "ARC",         "ASSIGN",    "ATTRIBUTE",  "AUTO",    "BOARD",  "BUS",
    "CHANGE", "CIRCLE",      "CLASS",     "CLOSE",      "CONNECT", "COPY",   "CUT",
    "DELETE", "DESCRIPTION", "DIMENSION", "DISPLAY",    "DRC",     "EDIT",   "ERC",
    "ERRORS", "EXPORT",      "FRAME",     "GATESWAP",   "GRID",    "GROUP",  "HELP",
    "HOLE",   "INFO",        "INVOKE",    "JUNCTION",   "LABEL",   "LAYER",  "LOCK",
    "MARK",   "MEANDER",     "MENU",      "MIRROR",     "MITER",   "MODULE", "MOVE",
    "NAME",   "NET",         "OPEN",      "OPTIMIZE",   "PACKAGE", "PAD",    "PASTE",
    "PIN",    "PINSWAP",     "POLYGON",   "PORT",       "PRINT",   "QUIT",   "RATSNEST",
    "RECT",   "REDO",        "REMOVE",    "RENAME",     "REPLACE", "RIPUP",  "ROTATE",
    "ROUTE",  "RUN",         "SCRIPT",    "SET",        "SHOW",    "SIGNAL", "SLICE",
    "SMASH",  "SMD",         "SPLIT",     "TECHNOLOGY", "TEXT",    "UNDO",   "UPDATE",
    "USE",    "VALUE",       "VIA",       "WINDOW",     "WIRE",    "WRITE"};

// What CHANGE can change.
constexpr std::array<std::string_view, 34> kChangeProperties = {
    "ALIGN",  "CAP",       "CLASS",       "DIAMETER", "DIRECTION", "DISPLAY", "DRILL",
    "EXTENT", "FLAG",      "FONT",        "FUNCTION", "ISOLATE",   "KEEPOUT", "LAYER",
    "LENGTH", "NAME",      "ORIENTATION", "ORPHANS",  "PACKAGE",   "POUR",    "RANK",
    "RATIO",  "ROUNDNESS", "SHAPE",       "SIZE",     "SMD",       "SPACING", "STOP",
    "STYLE",  "SWAPLEVEL", "TECHNOLOGY",  "TEXT",     "THERMALS",  "WIDTH"};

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

// What a byte is to the tokens: looked up in one table, since the reader
// spends its time here.
enum ByteClass : uint8_t { kWordByte, kBlank, kPunctuation, kBadByte };

constexpr std::array<uint8_t, 256> MakeByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (int b = 0; b < 256; ++b) {
    uint8_t type = kWordByte;
    if (b == ' ' || b == '\t' || b == '\r') {
      type = kBlank;
    } else if (b == '(' || b == ')' || b == ';' || b == '\'') {
      type = kPunctuation;
    } else if (b < 0x20 || b >= 0x7F) {
      type = kBadByte;  // control bytes, and bytes beyond ASCII outside quotes
    }
    classes[static_cast<std::size_t>(b)] = type;
  }
  return classes;
}
constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

inline uint8_t ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// The tokens of one line.
class Cursor {
 public:
  Cursor(std::string_view line, int64_t number) : line_(line), number_(number) {}

  [[noreturn]] void Fault(std::string message) const {
    throw ScriptFault{number_, std::move(message)};
  }

  // Skips blanks; true when something other than the line's end follows.
  bool More() {
    while (at_ < line_.size() && ClassOf(line_[at_]) == kBlank) ++at_;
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
      return {c == '('   ? TokenKind::open
              : c == ')' ? TokenKind::close
                         : TokenKind::semicolon,
              line_.substr(at_ - 1, 1)};
    }
    if (c == '\'') return QuotedText();
    const std::size_t start = at_;
    for (; at_ < line_.size(); ++at_) {
      const uint8_t type = ClassOf(line_[at_]);
      if (type == kWordByte) continue;
      if (type == kBadByte) NotText(static_cast<unsigned char>(line_[at_]));
      break;
    }
    return {TokenKind::word, line_.substr(start, at_ - start)};
  }

 private:
  static bool IsControl(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7F;
  }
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

// The form the program writes, "123.456789", without branches on the six
// decimals; false when the word has another form. (A result through a
// reference: an optional's flag stored and its value loaded back costs a
// stall on every number.)
inline bool SixDecimals(std::string_view word, std::size_t first, double& value) {
  constexpr std::size_t kDecimals = 6;
  constexpr std::size_t kMostWhole = 9;
  if (word.size() < first + kDecimals + 2 || word.size() > first + kMostWhole + kDecimals + 1 ||
      word[word.size() - kDecimals - 1] != '.')
    return false;
  uint64_t whole = 0;  // unsigned: a bad byte may make it wrap, never undefined
  unsigned bad = 0;
  for (std::size_t k = first; k < word.size() - kDecimals - 1; ++k) {
    const unsigned digit = static_cast<unsigned char>(word[k]) - unsigned{'0'};
    bad |= digit > 9 ? 1u : 0u;
    whole = whole * 10 + digit;
  }
  const char* fraction = word.data() + word.size() - kDecimals;
  uint64_t decimals = 0;
  for (std::size_t k = 0; k < kDecimals; ++k) {
    const unsigned digit = static_cast<unsigned char>(fraction[k]) - unsigned{'0'};
    bad |= digit > 9 ? 1u : 0u;
    decimals = decimals * 10 + digit;
  }
  value = static_cast<double>(whole * 1000000 + decimals) / 1e6;
  return bad == 0;
}

// One 13-character coordinate field as the program writes it: blanks, an
// optional minus sign and digits in the first six places, the point, six
// decimals. False for anything else. Eight places at a time (two loads
// that overlap), since a script holds millions of these.
constexpr uint64_t kOnes = 0x0101010101010101;

// Eight places, the first in the low byte (one load where the machine is
// little-endian).
inline uint64_t EightPlaces(const char* text) {
  uint64_t places;
  std::memcpy(&places, text, sizeof places);
  if constexpr (std::endian::native == std::endian::big) places = __builtin_bswap64(places);
  return places;
}

// 0x80 in each byte that is not an ASCII digit.
inline uint64_t NotDigits(uint64_t places) {
  const uint64_t x = places ^ (kOnes * '0');
  return (x | ((x & (kOnes * 0x7F)) + kOnes * 0x76)) & (kOnes * 0x80);
}

// The number that eight ASCII digits write, the first the most significant.
inline uint64_t EightDigits(uint64_t places) {
  constexpr uint64_t kMask = 0x000000FF000000FF;
  constexpr uint64_t kHundreds = 100 + (uint64_t{1000000} << 32);
  constexpr uint64_t kUnits = 1 + (uint64_t{10000} << 32);
  places -= kOnes * '0';
  places = places * 10 + (places >> 8);
  return (((places & kMask) * kHundreds) + (((places >> 16) & kMask) * kUnits)) >> 32;
}

// A whole number below 2^52 as a double, exactly: the conversion
// instruction would wait for the register's last value, and so each field
// for the division of the one before.
inline double ExactDouble(uint64_t whole) {
  constexpr uint64_t kExponent = 0x4330000000000000;  // 2^52
  return std::bit_cast<double>(whole | kExponent) - 4503599627370496.0;
}

// The field's value as a whole number of millionths and its sign bit,
// checked without a branch, so that the fields of a line are read side by
// side; false where the field has another form.
[[gnu::always_inline]] inline bool FieldParts(const char* field, uint64_t& millionths,
                                              uint64_t& sign) {
  // Places 5 to 12: the last whole place, the point, the six decimals.
  const uint64_t tail = EightPlaces(field + 5);
  bool read = ((NotDigits(tail) & ~uint64_t{0xFFFF}) == 0) & (((tail >> 8) & 0xFF) == '.');
  const uint64_t decimals = EightDigits((tail & ~uint64_t{0xFFFF}) | (kOnes * '0' & 0xFFFF));
  // Places 0 to 5: blanks, at most one minus sign, then digits up to the
  // point, at least one.
  constexpr uint64_t kWholePlaces = 0xFFFFFFFFFFFF;
  const uint64_t head = EightPlaces(field) & kWholePlaces;
  const uint64_t notDigits = NotDigits(head) & kWholePlaces;
  const uint64_t digits = ~notDigits & (kOnes * 0x80) & kWholePlaces;
  read &= digits != 0;
  // Places before the first digit; the last place stands in for none.
  const int lead = std::countr_zero(digits | (uint64_t{0x80} << 40)) / 8;
  read &= (notDigits >> (8 * lead)) == 0;
  const uint64_t leadMask = (uint64_t{1} << (8 * lead)) - 1;
  const uint64_t blanks = kOnes * ' ' & leadMask;
  const uint64_t leading = head & leadMask;
  const bool negative =
      lead > 0 && leading == ((blanks & (leadMask >> 8)) | (uint64_t{'-'} << (8 * (lead - 1))));
  read &= (leading == blanks) | negative;
  const uint64_t whole =
      EightDigits((((head & ~leadMask) | (kOnes * '0' & leadMask)) << 16) | (kOnes * '0' & 0xFFFF));
  millionths = whole * 1000000 + decimals;
  sign = uint64_t{negative} << 63;
  return read;
}

// The value of millionths and a sign bit: the division correctly rounded,
// the sign as negation sets it (-0 included).
inline double SignedMillionths(uint64_t millionths, uint64_t sign) {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(ExactDouble(millionths) / 1e6) ^ sign);
}

[[gnu::always_inline]] inline bool FieldValue(const char* field, double& value) {
  uint64_t millionths = 0, sign = 0;
  if (!FieldParts(field, millionths, sign)) return false;
  value = SignedMillionths(millionths, sign);
  return true;
}

// A decimal number as the editor reads it: an optional sign, digits and at
// most one point; no exponent. Up to 15 digits the value is the digits'
// integer divided by a power of ten, both exact in double precision, so
// one correctly rounded division; longer numbers go to from_chars.
std::optional<double> DecimalValue(std::string_view word) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kExactDigits = 15;
  if (word.empty() || word.size() > kLongestNumber) return std::nullopt;
  const std::size_t first = word[0] == '+' || word[0] == '-' ? 1 : 0;
  if (double value; SixDecimals(word, first, value)) return word[0] == '-' ? -value : value;
  int64_t digits = 0;
  int count = 0;
  int decimals = -1;  // -1: no point yet
  for (std::size_t k = first; k < word.size(); ++k) {
    const char c = word[k];
    if (c >= '0' && c <= '9') {
      if (++count <= kExactDigits) digits = digits * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    } else if (c == '.' && decimals < 0) {
      decimals = 0;
    } else {
      return std::nullopt;
    }
  }
  if (count == 0) return std::nullopt;
  double value = 0;
  if (count <= kExactDigits) {
    value = static_cast<double>(digits) / kPowersOfTen[decimals < 0 ? 0 : decimals];
  } else {
    const auto [end, error] = std::from_chars(word.data() + first, word.data() + word.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  }
  return word[0] == '-' ? -value : value;
}

}  // namespace

std::optional<ProgramShapeLayout> ProgramShapeLayoutOf(std::string_view line) {
  // Whole-image mode: "RECT (" X " " Y ") (" X "  " Y ");"; line-by-line
  // mode: "RECT (" X Y ")(" X Y ");", taken only where a blank begins the
  // Y fields, since a Y of six whole digits against its X is one word to
  // the editor; contour: "CIRCLE (" X " " Y ") (" X " " Y ");".
  static constexpr std::string_view kRectStart = "RECT (";
  static constexpr std::string_view kCircleStart = "CIRCLE (";
  const char* p = line.data();
  std::size_t y1 = 0, x2 = 0, y2 = 0;
  bool rect = true;
  if (line.size() == 66 && line.starts_with(kRectStart)) {
    y1 = 20, x2 = 36, y2 = 51;
    if (p[19] != ' ' || p[33] != ')' || p[34] != ' ' || p[35] != '(' || p[49] != ' ' ||
        p[50] != ' ')
      return std::nullopt;
  } else if (line.size() == 62 && line.starts_with(kRectStart)) {
    y1 = 19, x2 = 34, y2 = 47;
    if (p[19] != ' ' || p[32] != ')' || p[33] != '(' || p[47] != ' ') return std::nullopt;
  } else if (line.size() == 67 && line.starts_with(kCircleStart)) {
    rect = false;
    y1 = 22, x2 = 38, y2 = 52;
    if (p[21] != ' ' || p[35] != ')' || p[36] != ' ' || p[37] != '(' || p[51] != ' ')
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (p[y2 + 13] != ')' || p[y2 + 14] != ';') return std::nullopt;
  const std::size_t x1 = rect ? kRectStart.size() : kCircleStart.size();
  return ProgramShapeLayout{rect, {x1, y1, x2, y2}};
}

bool ProgramFieldValue(const char* field, double& value) { return FieldValue(field, value); }

bool ProgramShapeReader::Read(std::string_view line, ProgramShapeLine& shape) {
  const std::optional<ProgramShapeLayout> layout = ProgramShapeLayoutOf(line);
  if (!layout) return false;
  bool read = true;
  for (std::size_t k = 0; k < 4; ++k) {
    const char* text = line.data() + layout->fields[k];
    const uint64_t head = EightPlaces(text), tail = EightPlaces(text + 5);
    Field& field = fields_[k];
    if (head != field.head || tail != field.tail) {
      uint64_t millionths = 0, sign = 0;
      field.head = head;
      field.tail = tail;
      field.read = FieldParts(text, millionths, sign);
      field.value = SignedMillionths(millionths, sign);
    }
    read &= field.read;
  }
  if (!read) return false;
  // Each value loaded as it was stored, alone: a wider load of values
  // stored apart would wait for the stores to reach the cache.
  shape.rect = layout->rect;
  shape.values[0] = fields_[0].value;
  shape.values[1] = fields_[1].value;
  shape.values[2] = fields_[2].value;
  shape.values[3] = fields_[3].value;
  return true;
}

std::optional<ProgramShapeLine> ReadProgramShape(std::string_view line) {
  ProgramShapeLine shape;
  if (ProgramShapeReader reader; !reader.Read(line, shape)) return std::nullopt;
  return shape;
}

namespace {

class ScriptParser {
 public:
  explicit ScriptParser(ScriptSink& sink) : sink_(sink) {}

  void Line(std::string_view text, int64_t number) {
    std::optional<ProgramShapeLine> shape;
    if (!shapes_.Read(text, shape.emplace())) shape.reset();
    Line(text, number, shape);
  }
  bool Shape(const ProgramShapeLine& shape) { return ProgramShape(shape); }
  bool DrawingUnitFixed() const { return drawingUnit_.has_value(); }
  void Line(std::string_view text, int64_t number, const std::optional<ProgramShapeLine>& shape) {
    if (shape && ProgramShape(*shape)) return;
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
  // The program's own RECT and CIRCLE lines, read straight, since a script
  // holds millions of them; a value out of range goes the general way too,
  // which finds its fault.
  bool ProgramShape(const ProgramShapeLine& shape) {
    const bool rect = shape.rect;
    // Each value read on its own: a caller that has just stored some of
    // them one by one is not made to wait for a copy of them in pairs.
    double values[4];
    for (int k = 0; k < 4; ++k) {
      const double value = shape.values[k];
      if (!(std::fabs(value) <= rangeInUnit_)) return false;
      values[k] = ToDrawing(value);
    }
    ++tally.commands;
    if (rect) {
      sink_.Rect({std::min(values[0], values[2]), std::min(values[1], values[3]),
                  std::max(values[0], values[2]), std::max(values[1], values[3]), layer_});
    } else {
      const double dx = values[2] - values[0];
      const double dy = values[3] - values[1];
      sink_.Circle(
          {values[0], values[1], std::sqrt(dx * dx + dy * dy), ToDrawing(widthInUnit_), layer_});
    }
    return true;
  }

  void Command(Cursor& cursor, std::string_view word) {
    int index = EqualsIgnoringCase(word, "RECT") ? kRect : MatchKeyword(word, kCommands);
    if (index == kNoKeyword) return OtherCommand(cursor, word);
    if (index == kAmbiguousKeyword)
      cursor.Fault(Quoted(word) + " is short for more than one command");
    ++tally.commands;
    const std::string_view name = kCommands[static_cast<std::size_t>(index)];
    if (index == kRect) return Rect(cursor);
    if (name == "CIRCLE") return Circle(cursor);
    if (name == "WIRE") return Wire(cursor);
    if (name == "GRID") return Grid(cursor);
    if (name == "LAYER") return Layer(cursor);
    if (name == "CHANGE") return Change(cursor);
    if (name == "SET" || name == "WINDOW" || name == "DISPLAY") return SkipToEnd(cursor);
    Skipped(name);
    SkipToEnd(cursor);
  }

  // A command this reader does not know (one of a newer editor, a ULP's)
  // is skipped as the ones that draw nothing here. Only a word of letters
  // can be a command's name: anything else is no script.
  void OtherCommand(Cursor& cursor, std::string_view word) {
    constexpr std::size_t kLongestName = 32;
    const bool letters =
        word.size() <= kLongestName && std::all_of(word.begin(), word.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    if (!letters) cursor.Fault("unknown command " + Quoted(word));
    ++tally.commands;
    Skipped(UpperCase(word));
    SkipToEnd(cursor);
  }

  // Counts a skipped command under its name; names beyond the first few
  // dozen are counted together, so that the tally stays small whatever the
  // script holds.
  void Skipped(std::string_view name) {
    for (auto& [skippedName, count] : tally.skipped) {
      if (skippedName == name) {
        ++count;
        return;
      }
    }
    if (tally.skipped.size() < ScriptTally::kMostSkippedNames) {
      tally.skipped.emplace_back(std::string(name), 1);
    } else {
      ++tally.otherSkipped;
    }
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
      cursor.Fault(Quoted(word) + " " + std::string(UnitName(unit_)) +
                   " is beyond the editor's range of " +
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

  void SetUnit(GridUnit unit) {
    unit_ = unit;
    rangeInUnit_ = kEditorRangeMm / MillimetresPerUnit(unit);
    widthInUnit_ = widthMm_ / MillimetresPerUnit(unit);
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
      width = ToDrawing(widthInUnit_);
    }
    double x, y, px, py;
    PointFrom(cursor, token, "CIRCLE", x, y);
    Point(cursor, "CIRCLE", px, py);
    ExpectEnd(cursor, "CIRCLE");
    sink_.Circle({x, y, std::hypot(px - x, py - y), width, layer_});
  }
  // WIRE [width] (point) (point) ...: straight lines through two or more
  // points. A wire of another form (a signal's name, ROUND or FLAT, arcs
  // between the points) is skipped as the commands that draw nothing here.
  void Wire(Cursor& cursor) {
    Token token = cursor.Next();
    double width = 0;
    if (token.kind == TokenKind::word && DecimalValue(token.text)) {
      width = ToDrawing(Width(cursor, token.text));
      token = cursor.Next();
    } else {
      width = ToDrawing(widthInUnit_);
    }
    wirePoints_.clear();
    for (;; token = cursor.Next()) {
      if (token.kind == TokenKind::semicolon) break;
      if (token.kind == TokenKind::end) MissingEnd(cursor);
      if (token.kind != TokenKind::open) {
        Skipped("WIRE");
        return SkipToEnd(cursor);
      }
      ScriptPoint& point = wirePoints_.emplace_back();
      PointFrom(cursor, token, "WIRE", point.x, point.y);
    }
    if (wirePoints_.size() < 2) cursor.Fault("WIRE wants two or more points (x y)");
    sink_.Wire({wirePoints_, width, layer_});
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
      const int word =
          token.kind == TokenKind::word ? MatchKeyword(token.text, kGridWords) : kNoKeyword;
      if (word < 0) cursor.Fault("GRID does not take " + Quoted(token.text));
      if (word < 4) SetUnit(static_cast<GridUnit>(word));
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
    if (token.kind != TokenKind::semicolon)
      cursor.Fault("LAYER does not take " + Quoted(token.text));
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
      widthInUnit_ = width;
    }
  }

  static constexpr int kRect = 56;
  static_assert(kCommands[kRect] == "RECT");

  ScriptSink& sink_;
  GridUnit unit_ = GridUnit::inch;  // a new board's grid unit
  std::optional<GridUnit> drawingUnit_;
  // Figures of the current unit, kept for the program's shape lines.
  double rangeInUnit_ = kEditorRangeMm / MillimetresPerUnit(GridUnit::inch);
  double widthInUnit_ = 0;
  int layer_ = 1;       // a new board's current layer
  double widthMm_ = 0;  // the line width, kept in mm across unit changes
  LayerNames layerNames_;
  std::vector<ScriptPoint> wirePoints_;  // the wire being read; as long as a line allows
  ProgramShapeReader shapes_;            // of the lines read here
};

}  // namespace

class ScriptLineParser::Parser : public ScriptParser {
 public:
  using ScriptParser::ScriptParser;
};

ScriptLineParser::ScriptLineParser(ScriptSink& sink) : parser_(std::make_unique<Parser>(sink)) {}
ScriptLineParser::~ScriptLineParser() = default;

void ScriptLineParser::Line(std::string_view line, int64_t number) { parser_->Line(line, number); }
bool ScriptLineParser::Shape(const ProgramShapeLine& shape) { return parser_->Shape(shape); }
void ScriptLineParser::Line(std::string_view line, int64_t number,
                            const std::optional<ProgramShapeLine>& shape) {
  parser_->Line(line, number, shape);
}

bool ScriptLineParser::DrawingUnitFixed() const { return parser_->DrawingUnitFixed(); }

ScriptTally ScriptLineParser::Tally(int64_t lines) const {
  ScriptTally tally = parser_->tally;
  tally.lines = lines;
  return tally;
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
  if (tally.otherSkipped > 0) {
    total += tally.otherSkipped;
    names += ", others " + std::to_string(tally.otherSkipped);
  }
  return "skipped " + std::to_string(total) +
         (total == 1 ? " command that draws" : " commands that draw") + " nothing here: " + names;
}

}  // namespace pixtrace
