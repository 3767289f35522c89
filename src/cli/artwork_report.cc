#include "cli/artwork_report.h"

#include <cmath>
#include <cstdio>

#include "model/grid_unit.h"

namespace pixtrace {

namespace {

std::string Mm(double mm) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f mm", mm);
  return text;
}

std::string Pixels(int32_t cells) {
  return std::to_string(cells) + (cells == 1 ? " pixel" : " pixels");
}

// The centre of a run, in mm, where the script puts it: the centre of the
// cell in column c and row r lies at c and r cells.
std::string PlaceOf(const CellRun& run, const ArtworkLimits& limits) {
  const double along = (run.cells - 1) / 2.0;
  const double x = (run.column + (run.vertical ? 0 : along)) * limits.cellWidthMm + limits.shiftXMm;
  const double y = (run.row + (run.vertical ? along : 0)) * limits.cellHeightMm + limits.shiftYMm;
  char text[96];
  std::snprintf(text, sizeof text, "(%.3f, %.3f) mm", x, y);
  return text;
}

// The highest resolution at which `cells` pixels measure `leastMm` or more.
std::string DpiReaching(int32_t cells, double leastMm) {
  const double dpi = cells * kMillimetresPerInch / leastMm;
  char text[64];
  if (dpi >= 1) {
    std::snprintf(text, sizeof text, "%.0f", std::floor(dpi));
  } else {
    std::snprintf(text, sizeof text, "%.3g", dpi);
  }
  return text;
}

std::string Narrowest(const RunFigures& runs) {
  return runs.narrowest ? Mm(runs.narrowestMm) : std::string("none");
}

// At one resolution every run of n pixels measures the same, so the
// shortest run decides the resolution for all.
std::string Warning(const LayerArtwork& artwork, const RunFigures& runs, const char* what,
                    const char* narrower, double leastMm, const char* option) {
  return "layer " + std::to_string(artwork.layer) + ": " + std::to_string(runs.below) + " " + what +
         (runs.below == 1 ? "" : "s") + " " + narrower + " than " + Mm(leastMm) + " (" + option +
         "), the first at " + PlaceOf(*runs.firstBelow, artwork.limits) + "; all reach " +
         Mm(leastMm) + " at --dpi " + DpiReaching(runs.fewestCells, leastMm) +
         " or lower (the shortest is " + Pixels(runs.fewestCells) + ")";
}

}  // namespace

std::string ArtworkLine(const LayerArtwork& artwork, const ArtworkFigures& drawing) {
  const ArtworkFigures& figures = artwork.figures;
  std::string line = "layer " + std::to_string(artwork.layer) + ": ";
  if (!figures.anyDrawn()) return line + "nothing drawn\n";
  char covered[32];
  const double box = (static_cast<double>(drawing.lastColumn) - drawing.firstColumn + 1) *
                     (static_cast<double>(drawing.lastRow) - drawing.firstRow + 1);
  std::snprintf(covered, sizeof covered, "%.1f %%",
                100 * static_cast<double>(figures.drawnCells) / box);
  return line + "thinnest stroke " + Narrowest(figures.strokes) + ", narrowest gap " +
         Narrowest(figures.gaps) + ", " + covered + " of the drawing covered\n";
}

std::vector<std::string> ArtworkWarnings(const LayerArtwork& artwork) {
  std::vector<std::string> warnings;
  const ArtworkFigures& figures = artwork.figures;
  if (figures.strokes.below > 0)
    warnings.push_back(Warning(artwork, figures.strokes, "stroke", "thinner",
                               artwork.limits.minFeatureMm, "--min-feature"));
  if (figures.gaps.below > 0)
    warnings.push_back(
        Warning(artwork, figures.gaps, "gap", "narrower", artwork.limits.minGapMm, "--min-gap"));
  return warnings;
}

}  // namespace pixtrace
