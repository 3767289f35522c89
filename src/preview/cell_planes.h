#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "preview/layer_colors.h"
#include "preview/raster.h"
#include "preview/script_reader.h"

namespace pixtrace {

// The cells of the picture a conversion draws, in the script's drawing
// unit: `width` x `height` cells of cellWidth x cellHeight whose outer
// edges are `left` and `top`.
struct CellGrid {
  double left = 0, top = 0;
  double cellWidth = 1, cellHeight = 1;
  int32_t width = 0, height = 0;
  int32_t spare = 0;  // of these, the cells beyond the picture on each side
};

// The raster's own pixels as a grid, for a raster of one sample a pixel:
// the planes then draw what the raster would.
CellGrid GridOf(const RasterGeometry& geometry);

// The memory the planes of `inks` colours on `grid` take.
int64_t PlaneBytes(const CellGrid& grid, std::size_t inks);

// Where a raster's pixels are the grid's cells, one for one: the cell of
// its top left pixel. None when the raster is reduced, its pixels are of
// another size than the cells, or it lies beyond the grid.
struct CellOffset {
  int32_t column = 0, row = 0;
};
std::optional<CellOffset> CellOffsetOf(const RasterGeometry& geometry, const CellGrid& grid);

// A script's rectangles and circles drawn on a grid of cells as a raster
// of those cells would draw them (a cell is covered where its centre is),
// one bit a cell, one plane for each colour of ink; so a picture of
// 8192 x 8192 cells takes 8 MiB an ink. Wires are not drawn: a script with
// any leaves the planes unusable, as does a plane beyond `budget` bytes.
class CellPlanes : public ScriptSink {
 public:
  CellPlanes(const CellGrid& grid, int64_t budget);

  void Rect(const ScriptRect& rect) override;
  void Circle(const ScriptCircle& circle) override;
  void Wire(const ScriptWire& wire) override;

  bool Usable() const { return usable_.load(std::memory_order_relaxed); }
  // From now on drawn by several threads at once: cells are set by atomic
  // ORs, and planes no longer usable keep their memory until Release.
  void Share() { shared_ = true; }
  // Frees the planes where they are no longer usable, once no thread draws.
  void Release();
  // Sets the cells that `other`, planes of the same grid and budget drawn
  // apart, sets: these then hold what one set of planes would that drew
  // the shapes of both (unusable where either is, or where their inks
  // together are beyond the budget).
  void Add(const CellPlanes& other);
  const CellGrid& Grid() const { return grid_; }
  // The palette that the raster of a script with these `inks` chooses
  // where its pixels are cells: the background, then each ink once.
  static std::vector<Rgb> PaletteOf(const std::vector<Rgb>& inks);
  // Row `row` (0 at the top) of a raster that is these cells from
  // `offset` on, `width` pixels, as indices into PaletteOf(inks), packed
  // as a PNG holds them (PngBitDepth bits a pixel, the first in the high
  // bits): each pixel the colour of the last ink that covers it.
  void PackedRow(const std::vector<Rgb>& inks, CellOffset offset, int32_t row, int32_t width,
                 uint8_t* packed) const;

 private:
  struct Plane {
    Rgb ink;
    std::vector<uint64_t> words;  // the rows in turn, wordsPerRow_ each
  };
  uint64_t* PlaneRow(int layer, int32_t row);
  int MakePlane(int layer);
  // The index of the plane of `ink`, made where there is none; -1 where
  // the new one is beyond the budget (the planes are then unusable).
  int PlaneOfInk(const Rgb& ink);
  void Unusable();
  // The 64 bits of a plane's row from cell `first` on.
  uint64_t BitsFrom(const uint64_t* row, int64_t first) const;
  void Fill(uint64_t* row, int64_t first, int64_t end);

  CellGrid grid_;
  int64_t budget_;
  double perUnitX_, perUnitY_;  // cells per unit of drawing
  std::size_t wordsPerRow_;
  std::atomic<bool> usable_ = true;
  bool shared_ = false;
  std::mutex making_;          // for a plane being made
  std::vector<Plane> planes_;  // room for one a layer: a plane made never moves
  std::array<std::atomic<int8_t>, kLastLayer + 1> planeOfLayer_;  // -1: none yet
};

}  // namespace pixtrace
