#include "pipeline/layered_phase.h"

#include <algorithm>
#include <optional>

#include "model/packed_marks.h"
#include "pipeline/layer_rows.h"
#include "pipeline/mark_contours.h"
#include "pipeline/mirrored_picture.h"
#include "pipeline/pixel_phase.h"
#include "pipeline/whole_image_marks.h"
#include "script/merged_rects.h"
#include "script/packed_rects.h"
#include "script/preamble.h"
#include "text/text_writer.h"
#include "trace/packed_row.h"

namespace pixtrace {

namespace {

// The RECT lines of one layer's section, row by row, each run its own
// rectangle or, merged, the runs of consecutive rows together.
class SectionRects {
 public:
  SectionRects(ScriptFile& out, const RectTexts& texts, const RunSettings& settings, bool merge,
               int32_t width)
      : lines_(out, texts, settings.scaleX, settings.scaleY, settings.shift), width_(width) {
    if (!merge) return;
    merged_.emplace(out, texts, settings.scaleX, settings.scaleY, settings.shift);
    cells_.CreateOneRow(std::max(width, 0));
  }

  void Add(int32_t row, std::span<const uint64_t> cells) {
    if (!merged_) {
      plainLines_ += CountRuns(cells);
      WritePackedRowRects(lines_, cells.data(), width_, row);
      return;
    }
    MarkGrid::Cell* into = cells_.RowData(0);
    for (int32_t c = 0; c < width_; ++c)
      into[c] =
          static_cast<MarkGrid::Cell>((cells[static_cast<std::size_t>(c) / 64] >> (c % 64)) & 1);
    merged_->AddRow(cells_, 0, width_, row);
  }

  // Writes what is still open; the section's RECT lines.
  int64_t Finish() {
    if (!merged_) return plainLines_;
    merged_->Finish();
    return merged_->written();
  }

 private:
  RectLines lines_;
  int32_t width_;
  std::optional<MergedRects> merged_;
  MarkGrid cells_;  // the row the merged rectangles read
  int64_t plainLines_ = 0;
};

void StartSection(ScriptFile& out, std::span<const LayerPlan> plans, std::size_t plan) {
  // The preamble made the first layer the one drawn on.
  if (plan > 0) WriteLayerLines(out, plans[plan].layer);
}

void CheckRow(std::span<ArtworkChecks* const> checks, std::size_t plan, int32_t row,
              std::span<const uint64_t> cells) {
  if (plan < checks.size() && checks[plan] != nullptr)
    checks[plan]->AddPackedRow(row, cells.data());
}

void WholeImageLayers(PixelRun& run, std::span<const LayerPlan> plans, bool merge,
                      std::span<ArtworkChecks* const> checks, std::vector<LayerOutcome>& outcomes) {
  const BitmapGeometry& geometry = run.geometry();
  const int32_t width = geometry.width, height = geometry.height;
  const std::size_t words = WordsForColumns(width);
  std::vector<PackedMarks> layers(plans.size());
  for (PackedMarks& marks : layers) marks.Create(height, geometry.rowPixels);
  PackedBitMarks all(height, geometry.rowPixels);
  LayerRows rows(plans, std::vector<bool>(plans.size(), true), width, height, run.settings.scaleX,
                 run.settings.scaleY);
  RowSource source = run.Rows();
  for (int32_t r = 1; r <= height; ++r) {
    rows.Next(source);
    uint64_t* union_ = all.marks().Row(r);
    for (std::size_t p = 0; p < plans.size(); ++p) {
      const std::span<const uint64_t> cells = rows.Final(static_cast<int>(p));
      std::copy_n(cells.begin(), words, layers[p].Row(r));
      for (std::size_t w = 0; w < words; ++w) union_[w] |= cells[w];
    }
  }
  for (std::size_t p = 0; p < plans.size(); ++p) {
    StartSection(run.scriptFile, plans, p);
    SectionRects section(run.scriptFile, kWholeImageTexts, run.settings, merge, width);
    for (int32_t r = 1; r <= height; ++r) {
      const std::span<const uint64_t> cells(layers[p].Row(r), words);
      section.Add(r, cells);
      CheckRow(checks, p, r, cells);
      outcomes[p].cells += CountCells(cells);
    }
    outcomes[p].rectLines = section.Finish();
    outcomes[p].clippedCells = rows.Clipped(static_cast<int>(p));
    layers[p] = PackedMarks();  // written: its memory goes back
  }
  WriteText(run.scriptFile, "WINDOW FIT;", Separator::lineEnd);
  MarkContours(run, all);
}

void LineByLineLayers(PixelRun& run, std::span<const LayerPlan> plans, bool merge,
                      const PictureAgain& again, std::span<ArtworkChecks* const> checks,
                      std::vector<LayerOutcome>& outcomes) {
  for (std::size_t p = 0; p < plans.size(); ++p) {
    // The first pass reads the picture the run opened, each further one
    // reads it again from its first row.
    std::unique_ptr<PictureSource> reread;
    if (p > 0) reread = again();
    PictureSource& picture = p > 0 ? *reread : run.picture;
    const BitmapGeometry& geometry = picture.geometry();
    RowSource source{picture, geometry, run.masks, run.settings.colorFilter, run.colorCounts};
    std::vector<bool> wanted(plans.size(), false);
    wanted[p] = true;
    LayerRows rows(plans, wanted, geometry.width, geometry.height, run.settings.scaleX,
                   run.settings.scaleY);
    StartSection(run.scriptFile, plans, p);
    SectionRects section(run.scriptFile, LineByLineTexts(run.settings.fullYApart), run.settings,
                         merge, geometry.width);
    for (int32_t r = 1; r <= geometry.height; ++r) {
      rows.Next(source);
      const std::span<const uint64_t> cells = rows.Final(static_cast<int>(p));
      section.Add(r, cells);
      CheckRow(checks, p, r, cells);
      outcomes[p].cells += CountCells(cells);
    }
    outcomes[p].rectLines = section.Finish();
    outcomes[p].clippedCells = rows.Clipped(static_cast<int>(p));
  }
}

// A layer drawn alone, mirrored, by the run's own value, neither grown nor
// clipped, from a plain stored picture into a file: the one layer's road
// on the mirrored rows gives its script. Written to standard output or
// echoed, the script of a picture that fails inside would differ in what
// went out before (this road writes each row at once), and run-length rows
// stay on the road that reads them.
bool DrawsMirroredAlone(const PixelRun& run, std::span<const LayerPlan> plans,
                        const ScriptTarget& target, std::span<ArtworkChecks* const> checks) {
  if (plans.size() != 1 || checks.size() != 1 || checks[0] == nullptr) return false;
  const LayerPlan& plan = plans[0];
  const int32_t bits = run.geometry().bitsPerPixel;
  return run.gridRoad != GridRoad::mirrorByLayers && plan.mirrored && plan.spread == 0 &&
         plan.clippedBy < 0 && plan.rule.by == DrawRule::By::index &&
         plan.rule.index == run.settings.colorFilter && plan.layer == run.settings.layer &&
         run.geometry().compression == 0 && (bits == 1 || bits == 2 || bits == 4 || bits == 8) &&
         target.kind != ScriptTarget::Kind::standardOutput && target.tally != nullptr &&
         target.echo == nullptr;
}

MemoryMode MirroredAlone(PixelRun& run, const ScriptTarget& target, bool merge,
                         ArtworkChecks& checks, LayerOutcome& outcome) {
  MirroredPicture mirrored(run.picture);
  PixelRun alone{run.platform,    run.console,  mirrored,      run.bitmapFile,
                 run.scriptFile,  run.settings, run.unitNames, run.masks,
                 run.colorCounts, run.markGrid, run.gridRoad,  &checks};
  const int64_t linesBefore = target.tally->rectLines;
  const MemoryMode mode = RunPixelPhase(alone, target, merge, BeyondGridBounds::lineByLine);
  outcome.rectLines = target.tally->rectLines - linesBefore;
  outcome.cells = checks.Finish().drawnCells;
  return mode;
}

}  // namespace

MemoryMode RunLayeredPhase(PixelRun& run, std::span<const LayerPlan> plans,
                           const ScriptTarget& target, bool merge, const PictureAgain& again,
                           std::span<ArtworkChecks* const> checks,
                           std::vector<LayerOutcome>& outcomes) {
  outcomes.assign(plans.size(), LayerOutcome());
  if (DrawsMirroredAlone(run, plans, target, checks))
    return MirroredAlone(run, target, merge, *checks[0], outcomes[0]);
  const BitmapGeometry& geometry = run.geometry();
  // The choice of one layer's run: the same estimate against the same
  // free memory, and a picture beyond the grid's bounds line by line.
  // One bit a cell for each layer and for their union, where more than
  // the byte grid's estimate.
  const int64_t packedGrids = static_cast<int64_t>(plans.size() + 1) *
                              static_cast<int64_t>(WordsForColumns(geometry.rowPixels + 1)) * 8 *
                              (static_cast<int64_t>(geometry.height) + 2);
  const int64_t gridEstimate =
      std::max(GridEstimate(geometry.rowPixels, geometry.height), packedGrids);
  const auto freeMemory =
      static_cast<float>(run.platform.FreeMemoryFor(static_cast<double>(gridEstimate)));
  const bool wholeImage = static_cast<double>(gridEstimate) < static_cast<double>(freeMemory) &&
                          WithinGridBounds(geometry.rowPixels, geometry.height);
  run.scriptFile.Open(target, run.bitmapFile);
  RunSettings first = run.settings;
  if (!plans.empty()) first.layer = plans[0].layer;
  WritePreamble(run.scriptFile, first, run.unitNames);
  if (wholeImage) {
    WholeImageLayers(run, plans, merge, checks, outcomes);
  } else {
    LineByLineLayers(run, plans, merge, again, checks, outcomes);
  }
  WriteClosing(run.scriptFile);
  run.scriptFile.Close();
  run.bitmapFile.Close();
  return wholeImage ? MemoryMode::wholeImage : MemoryMode::lineByLine;
}

}  // namespace pixtrace
