#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "os/zeroed_pages.h"
#include "preview/layer_colors.h"
#include "preview/picture_bounds.h"
#include "preview/script_reader.h"

namespace pixtrace {

inline constexpr int32_t kDefaultLongestSide = 8192;

// How the picture's bounding box maps onto pixels.
struct RasterGeometry {
  double left = 0, top = 0;                // the box's left and top edge
  double pixelWidth = 1, pixelHeight = 1;  // drawing units per pixel
  int32_t width = 1, height = 1;           // pixels
  int32_t reduction = 1;                   // picture pixels per pixel, along a side
  int samples = 1;                         // samples per pixel along a side
};

// One pixel per picture pixel (the bounds' pitch); a picture longer than
// `longestSide` on a side is reduced by a whole factor, each pixel the
// average of the picture pixels it covers (at most 15 x 15 samples).
RasterGeometry PlanRaster(const PictureBounds& bounds, int32_t longestSide);

// The distinct colours of ink the layers are drawn in, in the order the
// layers were first drawn: one plane of coverage each.
std::vector<Rgb> InksOf(const std::vector<LayerShapes>& layers);

// The memory a band of `rows` rows takes, with its lists of spans.
int64_t BandBytes(const RasterGeometry& geometry, std::size_t inks, int32_t rows);

// The most rows of a band that fit `budget` bytes: the whole height where
// it fits, 0 where not even one row does.
int32_t RowsPerBand(const RasterGeometry& geometry, std::size_t inks, int64_t budget);

// The picture drawn into pixels, read back as a palette image, one band of
// rows at a time: a shape is drawn only where it meets the band, by its
// spans at the pixels' resolution (the samples of a pixel only at a
// shape's edge), so the work grows with the pixels the shapes cover, not
// with the shapes times the picture. Each colour of ink has a plane of
// coverage counts (the samples of a pixel it covers); the planes lie over
// each other in the order the layers were first drawn, on the editor's
// background.
class Raster : public ScriptSink {
 public:
  // The first band begins at the top row; `bandRows` as RowsPerBand gives
  // (the whole height by default).
  Raster(const RasterGeometry& geometry, const std::vector<LayerShapes>& layers,
         int32_t bandRows = INT32_MAX);

  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  // Each segment as a line of full pixels, a hairline one pixel wide.
  void Wire(const ScriptWire& wire) override;
  // Rectangles are drawn by the general road only, even where a part of
  // a pixel row has a straighter one: for the tests that compare them.
  void DrawRectsPlainly() { straightRects_ = false; }

  // The pixel rows [first, end) a rectangle or circle may draw on, in
  // any band.
  std::pair<int32_t, int32_t> RowsOf(const ScriptRect& rect) const;
  std::pair<int32_t, int32_t> RowsOf(const ScriptCircle& circle) const;

  const RasterGeometry& Geometry() const { return geometry_; }
  int32_t BandFirst() const { return bandFirst_; }
  int32_t BandEnd() const { return bandEnd_; }
  // Clears the band and moves it to begin at row `first`.
  void StartBand(int32_t first);
  // Writes the band's memory once, for a raster drawn beside other
  // threads: a cell read before it is first written maps the system's
  // zero page, and the write's fault then stops every thread of the
  // process to take that mapping away.
  void TouchBand();

  // Counts the colours of the band drawn (for each number of coverage
  // levels that may serve), for ChoosePalette. Call once per band.
  void CollectColors();

  // What CollectColors finds in a band drawn on a raster of its own, for
  // the raster that collects the bands in order (AddBand): each way's
  // keys in the order first met, and where `keep`, the band's runs.
  struct BandColors {
    int32_t first = 0, end = 0;  // the band's rows
    std::vector<std::vector<uint64_t>> keys;
    std::vector<bool> fits;
    bool kept = false;
    std::vector<int32_t> firsts;
    std::vector<uint8_t> counts;
    std::vector<uint32_t> runsOfRow;
  };
  // The colours of the band drawn; its runs too where `keep`, as long as
  // the runs of all bands so taken add up to at most `room` bytes (counted
  // in `taken`, shared by the rasters drawing the bands).
  BandColors TakeBandColors(bool keep, int64_t room, std::atomic<int64_t>& taken);
  // Collects the bands taken on other rasters of the same picture, in
  // order, as if they were drawn here after this raster's own
  // CollectColors of the bands before them: the palette is the one
  // collecting each in turn gives. Their runs are kept where every band's
  // were and they fit the budget; the bands are emptied.
  void AddBands(std::vector<BandColors>& bands);
  // The room for the runs of bands taken elsewhere (TakeBandColors), so
  // that they and the same runs added here stay within the budget.
  int64_t RoomForBandRuns() const;
  // From now on CollectColors also keeps each row of the band as its runs
  // of pixels alike in every plane, with their coverage, as long as all
  // of them take at most `budget` bytes (beyond that none is kept): so
  // that IndexRow gives the rows once the palette is chosen, without the
  // bands being drawn again.
  void KeepRows(int64_t budget);
  // Whether every row of the picture was kept.
  bool RowsKept() const;
  // Whether the palette is known without collecting: where no pixel is
  // shared by several picture pixels, a pixel has the colour of its topmost
  // ink, so the palette is the background and the inks.
  bool PaletteKnownBeforehand() const;
  // Chooses the palette from the colours collected (at most 256, coverage
  // quantised as far as that needs), or the one known beforehand, and
  // returns it.
  const std::vector<Rgb>& ChoosePalette();
  // The palette of a picture drawn in one band: collects and chooses once.
  const std::vector<Rgb>& MakePalette();
  // Row `row` (0 at the top, inside the band, or any where RowsKept()) as
  // palette indices, after the palette was chosen.
  void IndexRow(int32_t row, uint8_t* indices);
  // Row `row` of a picture whose rows were kept, after the palette was
  // chosen from all of them: its indices packed as a PNG holds them at
  // `depth` bits (1, 2, 4 or 8; the first pixel in the high bits, the
  // last byte's unused bits clear), a run's whole bytes at once. Only
  // reads the raster: rows may be packed on several threads at once.
  void PackedKeptRow(int32_t row, int depth, uint8_t* packed) const;

 private:
  struct Span {
    int32_t first, end;  // pixels
  };
  // The spans of one row of one plane fully covered, kept for the fill.
  struct SpanList {
    std::vector<Span> spans;
    std::size_t merged = 0;  // how many were left after the last merge
  };
  // A way of quantising coverage, with the colours it gives.
  struct Levels {
    int levels = 0;
    int bitsPerPlane = 0;
    std::array<uint8_t, 256> levelOf{};  // coverage count -> level
    std::unordered_map<uint64_t, uint8_t> indexOfKey;
    std::vector<Rgb> palette;
    bool fits = true;
    std::vector<uint64_t> met;  // the keys collected, in order, where noted
  };

  uint8_t* Cells(int plane, int32_t row);
  void AddCount(int plane, int32_t row, int64_t column, int64_t count);
  void FillFull(int plane, int32_t row, int64_t first, int64_t end);
  void MergeSpans(SpanList& list);
  void Settle();
  void AddPieces(int plane, int32_t row, const int64_t* firsts, const int64_t* ends, int count);
  void AddPartRow(int plane, int32_t row, int64_t x1, int64_t x2, int64_t rows);
  void Segment(int plane, ScriptPoint from, ScriptPoint to, double halfX, double halfY);
  template <typename Run>
  void ForEachRun(int32_t row, Run run);
  uint64_t Key(const Levels& levels, const uint8_t* counts, std::size_t stride) const;
  uint64_t Key(const Levels& levels, int32_t column) const;
  Rgb Compose(const Levels& levels, uint64_t key) const;
  void Collect(Levels& levels, uint64_t key);
  void Keep(int32_t first);
  void AddBand(BandColors& band);
  uint8_t IndexOf(uint64_t key);
  uint8_t CollectedIndexOf(uint64_t key) const;
  void KeptRow(int32_t row, uint8_t* indices);

  RasterGeometry geometry_;
  int full_;               // samples per pixel
  int64_t across_, down_;  // samples along a row, a column
  double samplesPerUnitX_, samplesPerUnitY_;
  std::vector<Rgb> inks_;
  std::array<int8_t, kLastLayer + 1> planeOfLayer_{};
  int32_t bandRows_ = 1;
  int32_t bandFirst_ = 0, bandEnd_ = 0;
  // The band's rows, each row its planes in turn: zeroed pages, which
  // cost a fault per huge page where the band is large; until the first
  // shape is drawn they need no clearing.
  ZeroedPages cellPages_;
  uint8_t* cells_ = nullptr;
  bool cleared_ = true;
  std::vector<SpanList> spans_;  // per row of the band and plane
  bool settled_ = true;
  bool straightRects_ = true;
  const uint8_t* rowCells_ = nullptr;  // the row being read back
  std::vector<uint8_t> changes_;       // where its pixels differ from the one before
  std::vector<Levels> candidates_;     // the finest first
  Levels* chosen_ = nullptr;
  // The rows kept: each run's first pixel, and its coverage count in
  // each plane in turn; where each row's runs begin.
  bool noteKeys_ = false;  // Collect notes each new key in its way's `met`
  bool keeping_ = false;
  int64_t keptBudget_ = 0;
  std::vector<int32_t> keptFirsts_;
  std::vector<uint8_t> keptCounts_;
  std::vector<std::size_t> keptRowStarts_;  // row r's runs from keptRowStarts_[r]
};

}  // namespace pixtrace
