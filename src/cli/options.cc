/*
 * Turns the words of a command line into a CommandLine, or into one whose action is usageError and
 * which carries the message. Each option is a row of kOptions: ParseCommandLine lets getopt_long
 * find the option and calls the row's take function, which stores the value or returns the text of
 * what it accepts. Combined then checks what no single option can know, such as which options go
 * together and how many pictures there are, and fills in the paths. RefusePreviewOverFileInUse
 * needs those finished paths, so it comes after the parse. UsageText prints the same table as the
 * help.
 */
#include "cli/options.h"

#include <getopt.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "base/ascii_case.h"
#include "base/run_error.h"
#include "cli/layer_options.h"
#include "cli/script_names.h"
#include "cli/value_text.h"
#include "dialog/settings_rules.h"
#include "model/run_settings.h"
#include "preview/preview.h"
#include "text/answer_parse.h"
#include "text/text_conversions.h"

namespace pixtrace {

namespace {

// Where a value was refused: the text after "--NAME takes ".
using Refusal = std::optional<std::string>;
// An empty Refusal means that the value is stored; a text ends the whole parse.
constexpr std::nullopt_t kTaken = std::nullopt;

// One option: its names, what it takes, and how it enters the command line.
// A new option is one more row here (and its field in CommandLine).
struct OptionEntry {
  // Without the leading dashes, as getopt_long wants it; the help and the messages put them in
  // front.
  const char* name;
  char shortName;        // 0: long form only
  const char* argument;  // nullptr: a flag
  const char* accepts;   // what a value must be, for --help and the errors
  // A flag's function is called too, with an empty value that it ignores.
  Refusal (*take)(CommandLine& line, std::string_view value);
};

// --- the values, read as the dialog reads its answers ---

std::optional<float> PositiveSingle(std::string_view text) {
  // The test is written as "not above 0" because a NaN compares false with everything: this way it
  // is refused along with 0 and the negative numbers. Infinity passes, so a caller that needs a
  // finite number checks for itself.
  NumberAnswer answer = ParseSingleAnswer(text);
  if (answer.status != AnswerStatus::ok || !(answer.value > 0)) return std::nullopt;
  return static_cast<float>(answer.value);
}

Refusal TakeDpi(CommandLine& line, std::string_view value) {
  if (value == "file") {
    line.dpiFromFile = true;
    return kTaken;
  }
  std::optional<float> dpi = PositiveSingle(value);
  if (!dpi) return "a resolution in dots per inch above 0";
  // The dialog's own rule: a resolution so small that 1/dpi leaves the
  // single range is an overflow there.
  RunSettings settings;
  UnitNames units;
  // Both objects are scratch: the call is made for its RunError and for the scaleX it works out.
  // What the command line keeps is the resolution as given.
  try {
    SetResolution(settings, units, *dpi);
  } catch (const RunError&) {
    return "a resolution whose inverse fits a single-precision number";
  }
  if (!(settings.scaleX > 0)) return "a resolution whose inverse is above 0";
  line.dpi = dpi;
  return kTaken;
}

Refusal TakeScale(CommandLine& line, std::string_view value) {
  // Without a comma the position is npos, and substr up to npos is the whole text: "2" sets both
  // factors to 2, while "0.5,1" sets X to 0.5 and Y to 1.
  const std::string_view::size_type comma = value.find(',');
  std::optional<float> x = PositiveSingle(value.substr(0, comma));
  std::optional<float> y = x;
  if (comma != std::string_view::npos) y = PositiveSingle(value.substr(comma + 1));
  if (!x || !y) return "scale factors X or X,Y above 0 (drawing units per pixel)";
  line.scaleX = x;
  line.scaleY = y;
  return kTaken;
}

Refusal TakeUnit(CommandLine& line, std::string_view value) {
  for (const GridUnit unit : {GridUnit::mic, GridUnit::mm, GridUnit::mil, GridUnit::inch}) {
    if (EqualsIgnoringCase(value, UnitName(unit))) {
      line.unit = unit;
      return kTaken;
    }
  }
  return "a grid unit: mic, mm, mil or inch";
}

Refusal TakeValue(CommandLine& line, std::string_view value) {
  std::optional<ValueChoice> choice = ValueChoiceOfText(value);
  if (!choice) return "a pixel value in hex digits 0..ff, or black, white or #RRGGBB";
  // The choice is stored twice. The selection says what is drawn; line.value lets Combined and
  // CombinedView see from its kind, which is no longer darkest, that --value was given.
  line.value = *choice;
  line.selection.kind = Selection::Kind::value;
  line.selection.value = *choice;
  return kTaken;
}

// Digits with at most one decimal point and up to six decimals, as
// millionths; none for anything else.
std::optional<int64_t> DecimalMillionths(std::string_view text) {
  // "12.5" splits into 12 and "5" and comes out as 12500000. A second point stays in the decimals
  // and fails there as no digit, as a sign does in the whole part.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // A point alone is refused, but "5." and ".5" both pass. Nine whole digits keep the result below
  // 10^15, far inside 64 bits, so the sums below need no overflow test. A seventh decimal is
  // refused, not rounded away.
  if ((whole.empty() && decimals.empty()) || whole.size() > 9 || decimals.size() > 6)
    return std::nullopt;
  int64_t value = 0;
  for (const char c : whole) {
    // isdigit is undefined for a negative char, so the byte is made unsigned first.
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  int64_t fraction = 0;
  // Always six rounds, with zeros for the decimals not given: "5" becomes 500000 and "05" becomes
  // 050000, so the place of each digit counts.
  for (std::size_t i = 0; i < 6; ++i) {
    const char c = i < decimals.size() ? decimals[i] : '0';
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    fraction = fraction * 10 + (c - '0');
  }
  return value * Selection::kPercentUnit + fraction;
}

Refusal TakeThreshold(CommandLine& line, std::string_view value) {
  constexpr const char* kAccepts = "a brightness level 0..256, a percentage 0%..100%, or auto";
  // Kept apart from the selection, whose kind and number may look the same whether or not the
  // option was given. Combined refuses --value beside it, and CombinedView refuses it altogether.
  line.thresholdGiven = true;
  if (value == "auto") {
    line.selection.kind = Selection::Kind::automatic;
    return kTaken;
  }
  if (value.ends_with('%')) {
    // The percentage stays an integer in millionths, so the comparison with 100 is exact: "100%"
    // passes and "100.000001%" does not.
    const std::optional<int64_t> percent = DecimalMillionths(value.substr(0, value.size() - 1));
    if (!percent || *percent > 100 * Selection::kPercentUnit) return kAccepts;
    line.selection.kind = Selection::Kind::percent;
    line.selection.percentMillionths = *percent;
    return kTaken;
  }
  const std::optional<int64_t> level = DecimalMillionths(value);
  // A level is a whole number, so any point is refused, even in "128.". That also makes the
  // division below exact: 128 was read as 128000000 and becomes 128 again.
  if (!level || value.find('.') != std::string_view::npos || *level > 256 * Selection::kPercentUnit)
    return kAccepts;
  line.selection.kind = Selection::Kind::level;
  line.selection.level = static_cast<int32_t>(*level / Selection::kPercentUnit);
  return kTaken;
}

Refusal TakeContour(CommandLine& line, std::string_view value) {
  if (value == "circles") {
    line.contour = ContourStyle::circles;
  } else if (value == "wires") {
    line.contour = ContourStyle::wires;
  } else if (value == "none") {
    line.contour = ContourStyle::none;
  } else {
    return "circles, wires or none";
  }
  return kTaken;
}

// A coordinate of --origin: a decimal number, read whole.
std::optional<double> Coordinate(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars knows no locale and skips neither blanks nor a plus sign, so "1e5" is read and "+5"
  // is not. It stops quietly at the x of "5x", hence the comparison with the end, and it reads
  // "inf" and "nan", hence the test for a finite value.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
    return std::nullopt;
  return value;
}

Refusal TakeOrigin(CommandLine& line, std::string_view value) {
  OriginChoice origin;
  if (value == "lower-left") {
    origin.kind = OriginChoice::Kind::lowerLeft;
  } else if (value == "center") {
    origin.kind = OriginChoice::Kind::center;
  } else {
    // A single number has no Y and is refused. In "1,2,3" the Y part is "2,3", which Coordinate
    // cannot read to its end, so that is refused too. "-99999.5,1e5" gives the point -99999.5,
    // 100000.
    const std::string_view::size_type comma = value.find(',');
    const std::optional<double> x = Coordinate(value.substr(0, comma));
    const std::optional<double> y =
        comma == std::string_view::npos ? std::nullopt : Coordinate(value.substr(comma + 1));
    if (!x || !y) return "lower-left, center or X,Y (two numbers in the grid unit)";
    origin = {OriginChoice::Kind::point, *x, *y};
  }
  line.origin = origin;
  return kTaken;
}

Refusal TakeInvert(CommandLine& line, std::string_view) {
  line.selection.invert = true;
  return kTaken;
}

// A length with its unit, "25mm" or "1.5inch".
Refusal TakeLength(std::optional<CommandLine::Length>& length, std::string_view value) {
  constexpr const char* kAccepts = "a length above 0 with its unit: mm, mil, inch or mic (25mm)";
  // Lowered once, so that "25MM" matches as "25mm" does. The number is then cut out of this copy,
  // which has to outlive the view made of it below. A number without a unit matches no name and
  // falls through to the refusal at the end.
  const std::string lower = LowerCase(value);
  for (const GridUnit unit : {GridUnit::mic, GridUnit::mm, GridUnit::mil, GridUnit::inch}) {
    const std::string_view name = UnitName(unit);
    if (!lower.ends_with(name)) continue;
    const std::optional<float> number =
        PositiveSingle(std::string_view(lower).substr(0, lower.size() - name.size()));
    // PositiveSingle lets infinity through, and an infinite width or height gives no scale.
    if (!number || !std::isfinite(*number)) return kAccepts;
    length = CommandLine::Length{*number, unit};
    return kTaken;
  }
  return kAccepts;
}

Refusal TakeWidth(CommandLine& line, std::string_view value) {
  return TakeLength(line.width, value);
}

Refusal TakeHeight(CommandLine& line, std::string_view value) {
  return TakeLength(line.height, value);
}

Refusal TakeOutput(CommandLine& line, std::string_view value) {
  if (value.empty()) return "a file name, or - for standard output";
  line.outputPath = std::string(value);
  return kTaken;
}

// A board house's limit: a bare number in mm, or a length with its unit
// as --grow takes it (6mil).
std::optional<double> LengthMm(std::string_view text) {
  // The bare number is tried first and must take up the whole text: "0.15" is 0.15 mm. In "6mil"
  // the reading stops at the m, so SignedLengthMm reads it with its unit, and 6 mil are 0.1524 mm.
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  std::optional<double> mm;
  if (!text.empty() && error == std::errc() && end == text.data() + text.size())
    mm = value;
  else
    mm = SignedLengthMm(text);
  // The reader of signed lengths may return a negative amount, which no limit can be. 0 is
  // allowed, and a NaN fails the first comparison.
  if (!mm || !(*mm >= 0) || !std::isfinite(*mm)) return std::nullopt;
  return mm;
}

constexpr const char* kLengthAccepted =
    "a length of 0 or more in mm (or with its unit after it: mil, inch or mic)";

Refusal TakeMinFeature(CommandLine& line, std::string_view value) {
  const std::optional<double> mm = LengthMm(value);
  if (!mm) return kLengthAccepted;
  line.minFeatureMm = *mm;
  return kTaken;
}

Refusal TakeMinGap(CommandLine& line, std::string_view value) {
  const std::optional<double> mm = LengthMm(value);
  if (!mm) return kLengthAccepted;
  line.minGapMm = *mm;
  return kTaken;
}

Refusal TakeStrict(CommandLine& line, std::string_view) {
  line.strict = true;
  return kTaken;
}

Refusal TakeQuiet(CommandLine& line, std::string_view) {
  line.quiet = true;
  return kTaken;
}

Refusal TakeMerge(CommandLine& line, std::string_view) {
  line.merge = true;
  return kTaken;
}

Refusal TakeForce(CommandLine& line, std::string_view) {
  line.force = true;
  return kTaken;
}

Refusal TakePreview(CommandLine& line, std::string_view value) {
  // Only the ending of the name is examined here. Whether the path is also one of the run's own
  // files is asked later, in RefusePreviewOverFileInUse.
  if (PreviewFormatOf(std::string(value)) == PreviewFormat::none)
    return "a picture's file name ending in .svg or .png";
  line.previewPath = std::string(value);
  return kTaken;
}

Refusal TakeView(CommandLine& line, std::string_view value) {
  if (value.empty()) return "the file name of a script";
  line.viewPath = std::string(value);
  return kTaken;
}

constexpr int32_t kLargestPreviewSide = 65535;

Refusal TakePreviewSize(CommandLine& line, std::string_view value) {
  NumberAnswer answer = ParseSingleAnswer(value);
  // The range first: a number beyond it has no integer to compare with.
  if (answer.status != AnswerStatus::ok || !(answer.value >= 1) ||
      answer.value > kLargestPreviewSide || answer.value != std::trunc(answer.value))
    return "a whole number of pixels 1..65535";
  line.previewSize = static_cast<int32_t>(answer.value);
  return kTaken;
}

// An action other than convert makes ParseCommandLine return at once. What follows --help is not
// read, so a mistake after it goes unreported, while one before it has already ended the parse.
// --version works alike.
Refusal TakeHelp(CommandLine& line, std::string_view) {
  line.action = CommandLine::Action::help;
  return kTaken;
}

Refusal TakeVersion(CommandLine& line, std::string_view) {
  line.action = CommandLine::Action::version;
  return kTaken;
}

// A row's index is its code for getopt_long: dpi is 256, width 257. The order of the rows can
// change freely; it shows only in the help and in the list of candidates for an ambiguous option.
// The fourth column is printed by the help alone, while an error quotes the text that the take
// function returns, so a changed range has to be changed in both.
constexpr OptionEntry kOptions[] = {
    {"dpi", 0, "N",
     "a resolution in dots per inch above 0 (default 600), or file: the picture's own", TakeDpi},
    {"width", 0, "LENGTH",
     "the whole picture this wide, the aspect kept (25mm; units mm, mil, inch, mic)", TakeWidth},
    {"height", 0, "LENGTH", "the whole picture this high, the aspect kept", TakeHeight},
    {"scale", 0, "X[,Y]", "scale factors above 0, drawing units per pixel (Y defaults to X)",
     TakeScale},
    {"unit", 0, "UNIT", "the grid unit of --scale: mic, mm, mil or inch (default Mil)", TakeUnit},
    {"layer", 0, "LAYERS",
     "the layer, by number 1..255 except 199 (the contour layer) or by the layout editor's "
     "name (Top, Route2..Route15, Bottom, tPlace, bPlace, tStop, bStop, tDocu, ...; any "
     "case), or several separated by commas, each drawn alike (default 198)",
     TakeLayers},
    {"draw", 0, "SEL=LAYERS",
     "draw the pixels of SEL on LAYERS (repeatable): SEL a value as --value takes it, or "
     "dark (below --threshold, 50 % by default) or light (the others); e.g. --draw "
     "dark=Top,tStop",
     TakeDraw},
    {"grow", 0, "LAYER=AMOUNT",
     "widen (or with a negative AMOUNT narrow) the cells of LAYER by AMOUNT with its unit, "
     "mm, mil, inch or mic (repeatable); e.g. --grow tStop=0.05mm",
     TakeGrow},
    {"no-mirror", 0, nullptr,
     "draw the bottom layers (Bottom, bPlace, bStop, ...) as the picture shows, not mirrored "
     "left to right as seen from below",
     TakeNoMirror},
    {"keep-silk", 0, nullptr,
     "keep the silkscreen (tPlace, bPlace) over the openings of the stop layer of its side",
     TakeKeepSilk},
    {"value", 0, "V",
     "the pixel value to draw: hex digits 0..ff, or black, white or #RRGGBB for the "
     "nearest colour of the colour table (a picture without one: that colour exactly)",
     TakeValue},
    {"threshold", 0, "T",
     "draw the pixels darker than T: a brightness 0..256, a percentage (50%, the default) or "
     "auto",
     TakeThreshold},
    {"invert", 0, nullptr, "draw the pixels the selection leaves out", TakeInvert},
    {"output", 'o', "FILE",
     "where the script of one PICTURE goes (- for standard output; default: named after the "
     "picture, logo.bmp to logo.scr)",
     TakeOutput},
    {"merge", 0, nullptr, "runs of the same columns on consecutive rows become one RECT",
     TakeMerge},
    {"contour", 0, "STYLE",
     "the outline on layer 199: circles (one per edge cell, the default), wires (closed "
     "WIRE paths along the drawn cells' edges) or none; line-by-line mode has none",
     TakeContour},
    {"origin", 0, "WHERE",
     "where the picture goes: lower-left (its lower left corner at 0,0), center (its "
     "centre at 0,0) or X,Y (its lower left corner there, in the grid unit); default: "
     "as the dialog, its lower left corner half a pixel left of and above 0,0",
     TakeOrigin},
    {"preview", 0, "FILE",
     "also draw the script as the layout editor shows it, into FILE ending in .svg or .png",
     TakePreview},
    {"view", 0, "SCRIPT", "draw an existing SCRIPT (with --preview) instead of converting",
     TakeView},
    {"preview-size", 0, "N", "the PNG preview's longer side at most, in pixels (default 8192)",
     TakePreviewSize},
    {"force", 0, nullptr, "let --preview replace a file that is not a preview this program wrote",
     TakeForce},
    {"min-feature", 0, "L", "warn of strokes thinner than L mm (default 0.15; 6mil for mil)",
     TakeMinFeature},
    {"min-gap", 0, "L", "warn of gaps between strokes narrower than L mm (default 0.15)",
     TakeMinGap},
    {"strict", 0, nullptr, "a warning fails the conversion: no script is written", TakeStrict},
    {"quiet", 'q', nullptr, "no summary and no hints on success; warnings stay", TakeQuiet},
    {"help", 'h', nullptr, "show this help and end", TakeHelp},
    {"version", 'V', nullptr, "show the program's name and version and end", TakeVersion},
};

// Above every value of a single byte, so a row's code cannot be mistaken for a short option's
// letter or for the '?' and ':' that getopt_long returns.
constexpr int kLongOnlyBase = 256;

}  // namespace

// Quotes a user's text for a message. A newline in a file name becomes \x0A, so the message stays
// on one line. Bytes from 0x80 up go through unchanged, which keeps UTF-8 names readable; quotes
// and backslashes are not escaped.
std::string Shown(std::string_view text) {
  std::string shown = "'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Backslash, x, two digits and the closing null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown + "'";
}

namespace {

// Starts from a fresh CommandLine, so nothing read before the error reaches the caller.
CommandLine UsageError(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::usageError;
  line.usageError = "pixtrace: " + std::move(message);
  return line;
}

std::string Refused(const OptionEntry& entry, std::string_view accepts, std::string_view value) {
  return std::string("--") + entry.name + " takes " + std::string(accepts) + ", not " +
         Shown(value);
}

// The option of a getopt_long result: a short name or a row's number.
const OptionEntry* OptionOf(int found) {
  if (found >= kLongOnlyBase && found < kLongOnlyBase + static_cast<int>(std::size(kOptions)))
    return &kOptions[found - kLongOnlyBase];
  // Rows without a short name hold 0 there. Without the test, an optopt of 0, which stands for an
  // unknown long option, would match the first of them.
  for (const OptionEntry& entry : kOptions)
    if (found != 0 && entry.shortName == found) return &entry;
  return nullptr;
}

// An element such as "--lay=5" or "--v" that names no option, or more than
// one by its beginning.
std::string UnknownLongOption(std::string_view element) {
  // getopt_long reports an unknown and an ambiguous name alike, so the search by beginning is
  // repeated here to tell them apart. "--v" finds value, view and version and is called ambiguous,
  // with all three listed. The part after '=' is left out of the message.
  const std::string_view word = element.substr(0, element.find('='));
  std::string candidates;
  // With nothing after the dashes, every name would count as beginning with it.
  if (word.size() > 2) {
    for (const OptionEntry& entry : kOptions) {
      if (std::string_view(entry.name).starts_with(word.substr(2)))
        candidates += (candidates.empty() ? "--" : " or --") + std::string(entry.name);
    }
  }
  // The word " or " is there only from the second candidate on.
  if (candidates.find(" or ") != std::string::npos)
    return "option " + Shown(word) + " is ambiguous: " + candidates;
  return "unknown option " + Shown(word) + " (see pixtrace --help)";
}

// --view draws a script that exists: nothing of a conversion goes with it.
CommandLine CombinedView(CommandLine line, std::span<const std::string> operands) {
  if (line.previewPath.empty())
    return UsageError("--view needs --preview FILE, the picture to write (.svg or .png)");
  if (!operands.empty())
    return UsageError("--view draws an existing script: no PICTURE with it, not " +
                      Shown(operands[0]));
  // Every option that shapes a conversion has to be listed here, a new one too. The two limits are
  // plain numbers, not optionals, so they count as given when they differ from kUsualLeastMm.
  // --quiet, --force and --preview-size are not in the list and may go with --view.
  if (line.dpi || line.scaleX || line.unit || line.layer || HasLayerOptions(line) || line.merge ||
      line.contour || line.origin || line.strict || line.minFeatureMm != kUsualLeastMm ||
      line.minGapMm != kUsualLeastMm || line.value.kind != ValueChoice::Kind::darkest ||
      !line.outputPath.empty() || line.thresholdGiven || line.selection.invert || line.width ||
      line.height || line.dpiFromFile)
    return UsageError("--view draws an existing script: no conversion options with it");
  line.action = CommandLine::Action::view;
  return line;
}

// The first rule broken gives the message, so the order matters. The two preview rules come before
// the branch to CombinedView because they hold for --view as well.
CommandLine Combined(CommandLine line, std::span<const std::string> operands) {
  if (line.previewSize && line.previewPath.empty())
    return UsageError("--preview-size goes only with --preview");
  if (line.force && line.previewPath.empty()) return UsageError("--force goes only with --preview");
  if (!line.viewPath.empty()) return CombinedView(std::move(line), operands);
  if (line.strict && line.outputPath == kStandardOutputName)
    return UsageError("--strict keeps a failing script back: not with --output -");
  if (!line.previewPath.empty() && line.outputPath == kStandardOutputName)
    return UsageError("--preview draws the script from its file: not with --output -");
  if ((line.dpi || line.dpiFromFile) && line.scaleX)
    return UsageError("--dpi and --scale exclude each other: give one of them");
  if (line.width && line.height)
    return UsageError("--width and --height exclude each other: the aspect is kept");
  if ((line.width || line.height) && (line.dpi || line.dpiFromFile || line.scaleX))
    return UsageError(std::string("--") + (line.width ? "width" : "height") +
                      " sets the size in place of --dpi and --scale: give one of them");
  // A kind of darkest means that --value was not given.
  if (line.thresholdGiven && line.value.kind != ValueChoice::Kind::darkest)
    return UsageError("--value and --threshold exclude each other: give one of them");
  if (line.unit && !line.scaleX)
    return UsageError(std::string("--unit is the unit of --scale and goes only with it ") +
                      (line.width || line.height ? "(the length of --width or --height has its own)"
                                                 : "(--dpi is in inch)"));
  if (const std::string layers = LayerOptionsError(line); !layers.empty())
    return UsageError(layers);
  if (operands.empty())
    return UsageError("no PICTURE given: pixtrace [OPTIONS] PICTURE... (see pixtrace --help)");
  for (const std::string& operand : operands)
    if (operand.empty()) return UsageError("a PICTURE's name is empty");
  if (operands.size() > 1 && !line.outputPath.empty())
    return UsageError("-o names the script of one picture: not with " +
                      std::to_string(operands.size()) +
                      " pictures (each gets its own script, named after it)");
  if (operands.size() > 1 && !line.previewPath.empty())
    return UsageError("--preview draws the script of one picture: not with " +
                      std::to_string(operands.size()) + " pictures");
  // With several pictures the output path is empty by now, since -o was refused above, so a '-'
  // among them is refused as well.
  for (const std::string& operand : operands)
    if (operand == "-" && line.outputPath.empty())
      return UsageError(
          "the PICTURE '-' (standard input) has no name for its script: give -o FILE");
  line.bitmapPaths.assign(operands.begin(), operands.end());
  line.bitmapPath = operands[0];
  // One picture gets its script's name here. With several the path stays empty, and bitmapPaths
  // holds all the names.
  if (operands.size() == 1 && line.outputPath.empty()) line.outputPath = ScriptPathFor(operands[0]);
  return line;
}

}  // namespace

// getopt_long keeps its state in globals (optind, optarg, optopt), so two calls must not run at
// the same time.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // getopt_long permutes its argv: it gets copies, the program's name first.
  // Everything found is read from argv, never from `words` by position.
  std::vector<std::string> words;
  words.reserve(arguments.size() + 1);
  words.push_back("pixtrace");
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which therefore must not grow or change from
  // here until the operands are copied out.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  std::vector<option> longOptions;
  std::string shortOptions = ":";  // a missing value is reported as ':'
  for (std::size_t i = 0; i < std::size(kOptions); ++i) {
    const OptionEntry& entry = kOptions[i];
    // The null flag pointer makes getopt_long return the row's code instead of storing it
    // somewhere.
    longOptions.push_back({entry.name, entry.argument ? required_argument : no_argument, nullptr,
                           kLongOnlyBase + static_cast<int>(i)});
    if (entry.shortName != 0) {
      shortOptions += entry.shortName;
      if (entry.argument) shortOptions += ':';
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  opterr = 0;  // the messages are the program's own
  optind = 0;  // a fresh scan, also after an earlier one
  for (;;) {
    const int found =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (found == -1) break;
    if (found == '?' || found == ':') {
      // A missing value, or a value given to a flag: optopt names the option.
      const OptionEntry* named = OptionOf(optopt);
      // ':' stands for a value that is missing, as in a final "--dpi"; '?' with a known option is
      // a flag given one, as in "--merge=1".
      if (named != nullptr && found == ':')
        return UsageError(std::string("--") + named->name + " needs a value, " + named->argument +
                          " (see pixtrace --help)");
      if (named != nullptr) return UsageError(std::string("--") + named->name + " takes no value");
      // An unknown short option leaves its letter in optopt, an unknown long one leaves 0.
      if (optopt != 0)
        return UsageError("unknown option " + Shown(std::string("-") + static_cast<char>(optopt)) +
                          " (see pixtrace --help)");
      // optind has already moved past the refused element, so that element is the one before it.
      return UsageError(UnknownLongOption(argv[static_cast<std::size_t>(optind - 1)]));
    }
    // Not null here: apart from the results handled above, getopt_long returns only codes that
    // were built from the table.
    const OptionEntry& entry = *OptionOf(found);
    const std::string_view value = optarg != nullptr ? std::string_view(optarg) : "";
    // Options enter from left to right, so of two --scale the later one stands. The first refusal
    // ends the parse.
    if (Refusal refusal = entry.take(line, value))
      return UsageError(Refused(entry, *refusal, value));
    if (line.action != CommandLine::Action::convert) return line;
  }
  // The operands are where getopt_long moved them: after the options.
  std::vector<std::string> operands(argv.begin() + optind, argv.begin() + argc);
  return Combined(std::move(line), operands);
}

// Called with the result of ParseCommandLine. Help, version and usage errors list no files in use
// and come back unchanged.
CommandLine RefusePreviewOverFileInUse(Platform& platform, CommandLine line) {
  if (line.previewPath.empty()) return line;
  struct FileInUse {
    const char* role;
    std::string path;
  };
  std::vector<FileInUse> inUse;
  if (line.action == CommandLine::Action::view)
    inUse = {{"the script of --view", line.viewPath}};
  else if (line.action == CommandLine::Action::convert)
    inUse = {{"the PICTURE", line.bitmapPath}, {"the script", line.outputPath}};
  const std::optional<FileIdentity> preview = platform.IdentityOfPath(line.previewPath);
  for (const FileInUse& file : inUse) {
    // Equal paths count even where the preview has no identity. With one, two spellings of the
    // same file, such as a.svg and ./a.svg, are found as well.
    const bool same =
        file.path == line.previewPath || (preview && platform.IdentityOfPath(file.path) == preview);
    if (same)
      return UsageError("--preview " + Shown(line.previewPath) + " is the same file as " +
                        file.role + " " + Shown(file.path) + ": the picture would replace it");
  }
  return line;
}

std::string UsageText() {
  std::string text =
      "Usage: pixtrace [OPTIONS] PICTURE...\n"
      "       pixtrace --view SCRIPT --preview FILE\n"
      "       pixtrace            (no arguments: the dialog)\n"
      "Turns each PICTURE (BMP, PNG, JPEG, PBM/PGM/PPM or SVG) into an EAGLE script\n"
      "named after it (logo.png to logo.scr), without questions: every run of drawn\n"
      "pixels becomes a RECT. The dark pixels are drawn (--threshold 50%), or those\n"
      "--threshold, --invert or --value choose. Options not given take the dialog's\n"
      "answers for an Enter. A PICTURE of - is standard input.\n\n";
  constexpr std::size_t kIndent = 22;
  constexpr std::size_t kWidth = 79;
  for (const OptionEntry& entry : kOptions) {
    // Four blanks stand in for "-o, ", so the long names line up in one column.
    std::string names = entry.shortName != 0 ? std::string("-") + entry.shortName + ", " : "    ";
    names += std::string("--") + entry.name;
    if (entry.argument) names += std::string(" ") + entry.argument;
    std::string line = "  " + names;
    // "--dpi N" makes 13 characters and gets 9 blanks. "--preview-size N" makes exactly 22, which
    // leaves no gap before the text, so its description begins on the next line.
    line += line.size() < kIndent ? std::string(kIndent - line.size(), ' ')
                                  : "\n" + std::string(kIndent, ' ');
    // The description wraps at word boundaries, each line indented.
    std::size_t column = line.size() - (line.rfind('\n') + 1);
    std::string_view words = entry.accepts;
    bool first = true;
    while (!words.empty()) {
      const std::size_t blank = words.find(' ');
      const std::string_view word = words.substr(0, blank);
      words = blank == std::string_view::npos ? std::string_view() : words.substr(blank + 1);
      // The 1 is the blank before the word, which counts toward the 79 columns. A word is never
      // split, so one too long for the width would stand alone on its line.
      if (!first && column + 1 + word.size() > kWidth) {
        line += "\n" + std::string(kIndent, ' ');
        column = kIndent;
      } else if (!first) {
        line += ' ';
        ++column;
      }
      line += word;
      column += word.size();
      first = false;
    }
    text += line + "\n";
  }
  text += "\nExit status: 0 done, 1 the conversion failed, 2 a usage error.\n";
  return text;
}

}  // namespace pixtrace
