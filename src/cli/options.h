#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/layer_request.h"
#include "model/grid_unit.h"
#include "model/run_settings.h"
#include "os/platform.h"
#include "picture/selection.h"

namespace pixtrace {

// The usual silkscreen minimum of board houses, for strokes and gaps.
inline constexpr double kUsualLeastMm = 0.15;

// Where --origin puts the picture: its lower left corner or its centre at
// 0,0, or its lower left corner at (x, y) in the run's grid unit.
struct OriginChoice {
  enum class Kind { lowerLeft, center, point };
  Kind kind = Kind::lowerLeft;
  double x = 0;
  double y = 0;
};

// What the command line asks for. The settings are the dialog's answers;
// one not given is the dialog's answer for an Enter.
struct CommandLine {
  enum class Action { convert, view, help, version, usageError };
  Action action = Action::convert;
  std::string usageError;  // one line, without its line end

  // The pictures, one script each; `bitmapPath` is the first, and with one
  // picture `outputPath` is its script: -o FILE, "-" for standard output, or
  // the script named after it (ScriptPathFor). Several pictures take no -o.
  std::vector<std::string> bitmapPaths;
  std::string bitmapPath;
  std::string outputPath;
  bool oneLineSummary = false;  // one of several pictures: one line each
  bool quiet = false;
  bool merge = false;

  // The board house's least stroke and gap; below them a warning, and with
  // `strict` a failed conversion.
  double minFeatureMm = kUsualLeastMm;
  double minGapMm = kUsualLeastMm;
  bool strict = false;

  std::optional<float> dpi;
  std::optional<float> scaleX;
  std::optional<float> scaleY;  // given with scaleX; defaults to it
  std::optional<GridUnit> unit;
  std::optional<int16_t> layer;  // the first of `layers`
  ValueChoice value;
  // Several layers: --layer's list, the --draw mappings, --grow, and
  // whether bottom layers are mirrored and silk is kept off the openings.
  std::vector<int16_t> layers;
  std::vector<DrawRequest> draws;
  std::vector<GrowRequest> grows;
  bool mirror = true;
  bool keepSilk = false;
  std::optional<ContourStyle> contour;  // not given: the dialog's circles
  std::optional<OriginChoice> origin;   // not given: the dialog's place
  // Which pixels are drawn: --threshold, --invert, or --value (also in
  // `value`); not given: the dark ones, Selection::Dark().
  Selection selection;
  bool thresholdGiven = false;
  // --width or --height: the whole picture that long, in place of --dpi and
  // --scale; --dpi file: the picture's own resolution.
  struct Length {
    double value = 0;
    GridUnit unit = GridUnit::mm;
  };
  std::optional<Length> width;
  std::optional<Length> height;
  bool dpiFromFile = false;

  // A picture of the script (.svg or .png): of the one converted, or with
  // Action::view of `viewPath`, an existing script.
  std::string previewPath;
  std::string viewPath;
  std::optional<int32_t> previewSize;  // PNG pixels on the longer side, at most
  bool force = false;  // the preview may replace a file that is not one of the program's
};

inline constexpr const char* kStandardOutputName = "-";
// The BITMAP "-" is standard input.
inline constexpr const char* kStandardInputName = "-";

// A value of the command line in single quotes for a message, its control
// bytes escaped: a message never moves the terminal's cursor or changes its
// settings.
std::string Shown(std::string_view text);

// Reads the arguments after the program's name with getopt_long. --help and
// --version are taken as soon as they are met; every value the dialog would
// replace is a usage error.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// A --preview naming a file the run reads or writes (the BITMAP, the --output
// script, the --view script) by the same path or as the same file is a usage
// error: the picture would replace that file. Other lines pass unchanged.
CommandLine RefusePreviewOverFileInUse(Platform& platform, CommandLine line);

// The --help text, made from the same table as the parser.
std::string UsageText();

}  // namespace pixtrace
