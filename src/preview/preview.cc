#include "preview/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/ascii_case.h"
#include "base/message_table.h"
#include "picture/picture_fault.h"
#include "preview/band_threads.h"
#include "preview/kept_shapes.h"
#include "preview/keyword_match.h"
#include "preview/own_preview.h"
#include "preview/picture_bounds.h"
#include "preview/png_writer.h"
#include "preview/script_fault.h"
#include "preview/script_reader.h"
#include "preview/svg_writer.h"

namespace pixtrace {
namespace {

struct PreviewFailed {};

std::string FileMessage(ErrorNumber error) { return std::string(MessageText(error)); }

std::string Figure(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string Count(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// "42.33 x 42.33 mm (1.667 x 1.667 in); layer 16: 1234 rectangles; layer
// 199: 567 circles", for the metadata and the summary.
std::string Description(const PictureBounds& bounds, double millimetresPerUnit) {
  const double width = bounds.Empty() ? 0 : bounds.Width() * millimetresPerUnit;
  const double height = bounds.Empty() ? 0 : bounds.Height() * millimetresPerUnit;
  std::string text = Figure(width, 2) + " x " + Figure(height, 2) + " mm (" +
                     Figure(width / kMillimetresPerInch, 3) + " x " +
                     Figure(height / kMillimetresPerInch, 3) + " in)";
  if (bounds.Layers().empty()) return text + "; nothing drawn";
  for (const LayerShapes& shapes : bounds.Layers()) {
    text += "; layer " + std::to_string(shapes.layer) + ": ";
    std::string counts;
    auto add = [&](int64_t count, const char* one, const char* many) {
      if (count > 0) counts += (counts.empty() ? "" : ", ") + Count(count, one, many);
    };
    add(shapes.rects, "rectangle", "rectangles");
    add(shapes.circles, "circle", "circles");
    add(shapes.wires, "wire", "wires");
    text += counts;
  }
  return text;
}

class Previewer {
 public:
  Previewer(Platform& platform, const PreviewRequest& request)
      : platform_(platform), request_(request) {}

  int Run() {
    try {
      Make();
      return 0;
    } catch (const PreviewFailed&) {
      return 1;
    } catch (const std::bad_alloc&) {
      platform_.WriteDiagnostic(
          "pixtrace: " + request_.previewPath +
          ": not enough memory for the picture (a smaller --preview-size helps)\n");
      return 1;
    }
  }

 private:
  [[noreturn]] void Fail(const std::string& where, const std::string& message) {
    platform_.WriteDiagnostic("pixtrace: " + where + ": " + message + "\n");
    throw PreviewFailed{};
  }

  // One reading of the whole script into `sink`. A second reading faults
  // only when the script is no longer what the first one read.
  ScriptTally Read(ScriptSink& sink, bool again = false) {
    ErrorNumber error{};
    std::unique_ptr<InputFile> file = platform_.OpenInput(request_.scriptPath, error);
    if (file == nullptr && again) Changed();
    if (file == nullptr) Fail(request_.scriptPath, FileMessage(error));
    try {
      return ReadScript(*file, sink);
    } catch (const ScriptFault& fault) {
      if (again) Changed();
      Fail(request_.scriptPath + ":" + std::to_string(fault.line), fault.message);
    }
  }
  [[noreturn]] void Changed() {
    if (fromConversion_) {
      // An SVG is always drawn from the file; a PNG only where it is not the cells.
      const char* why = PreviewFormatOf(request_.previewPath) == PreviewFormat::svg
                            ? "an SVG preview is drawn by reading the script back"
                            : "this preview is drawn by reading the script back (it is reduced, "
                              "or draws wires)";
      Fail(request_.previewPath, std::string(why) + ", and " + request_.scriptPath +
                                     " cannot be read back: write the script to a file");
    }
    Fail(request_.scriptPath,
         "the script changed, or cannot be read twice (a pipe?), while the preview was drawn");
  }

  void Make() {
    const PreviewFormat format = PreviewFormatOf(request_.previewPath);
    if (format == PreviewFormat::none)
      Fail(request_.previewPath, "a preview is a .svg or a .png file");
    const DrawnScript* drawn =
        request_.drawn != nullptr && request_.drawn->Read() ? request_.drawn : nullptr;
    fromConversion_ = drawn != nullptr;
    recorded_ = format == PreviewFormat::png && drawn != nullptr ? drawn->Shapes() : nullptr;
    // The extent from the conversion's drawing, or read ahead (its blocks
    // given back before the drawing), or read.
    PictureBounds readBounds;
    std::optional<ScriptTally> readAhead;
    if (drawn == nullptr && ThreadsFit()) {
      // No cells are drawn: the threads but the extent's read ahead.
      DrawnScript extent(0, 0, true, DrawnScript::kBlockBytes, 1, DrawnScript::kThreads - 1);
      if (ReadAhead(extent)) {
        readBounds = extent.Bounds();
        readAhead = extent.Tally();
      }
    }
    const ScriptTally tally = drawn != nullptr ? drawn->Tally()
                              : readAhead      ? *readAhead
                                               : Read(readBounds);
    const PictureBounds& bounds = drawn != nullptr ? drawn->Bounds() : readBounds;
    const std::string skipped = SkippedCommandsLine(tally);
    if (!skipped.empty())
      platform_.WriteDiagnostic("pixtrace: " + request_.scriptPath + ": " + skipped + "\n");
    const double millimetres = MillimetresPerUnit(tally.unit);
    const int64_t shapes = bounds.Rects() + bounds.Circles() + bounds.Wires();
    if (format == PreviewFormat::svg && shapes > request_.mostSvgShapes)
      Fail(request_.previewPath,
           Count(shapes, "shape", "shapes") + " are too many for an SVG (at most " +
               std::to_string(request_.mostSvgShapes) + "); write a .png preview instead");
    const std::string description = Description(bounds, millimetres);
    const std::string title = PreviewTitle(request_.scriptPath);
    std::string pixels;
    const RasterGeometry geometry = PlanRaster(bounds, request_.longestSide);
    const std::vector<std::pair<std::string, std::string>> text = {
        {"Software", std::string(kPreviewSoftware)},
        {"Title", title},
        {"Description", description}};
    const CellPlanes* cells =
        drawn != nullptr && drawn->Planes() != nullptr && drawn->Planes()->Usable()
            ? drawn->Planes()
            : nullptr;
    const std::optional<CellOffset> offset =
        cells != nullptr ? CellOffsetOf(geometry, cells->Grid()) : std::nullopt;
    const bool fromCells =
        format == PreviewFormat::png && cells != nullptr && (offset || bounds.Empty());
    const int32_t bandRows =
        format == PreviewFormat::png && !fromCells ? BandRows(geometry, bounds) : 0;
    // Otherwise a PNG of one sample a pixel and one band, without wires, is
    // drawn on planes of a bit a pixel, which draw what the raster would at
    // less cost.
    const std::size_t inks = InksOf(bounds.Layers()).size();
    const bool onPlanes = format == PreviewFormat::png && !fromCells && geometry.samples == 1 &&
                          bandRows >= geometry.height && bounds.Wires() == 0;
    Write([&](OutputFile& out) {
      if (format == PreviewFormat::svg) {
        SvgWriter svg(out, bounds, millimetres, title, description);
        Reread(svg, tally);
        return svg.Finish();
      }
      if (fromCells)
        return DrawPngFromCells(out, geometry, *cells, offset, bounds.Layers(), millimetres, text);
      if (onPlanes && recorded_ == nullptr && ThreadsFit()) {
        // Two readings draw the cells, each on planes of its own, where both
        // sets fit in what the raster would take; the other threads read ahead.
        const int64_t planeBytes = PlaneBytes(GridOf(geometry), inks);
        const int cellReadings =
            2 * planeBytes <= BandBytes(geometry, inks, geometry.height) ? 2 : 1;
        DrawnScript ahead(planeBytes, std::max(geometry.width, geometry.height), true,
                          DrawnScript::kBlockBytes, cellReadings,
                          DrawnScript::kThreads - 1 - cellReadings);
        ahead.GridFrom([&] { return GridOf(geometry); });
        ahead.DrawCellsApart();
        if (ReadAhead(ahead) && ahead.Planes() != nullptr) {
          const ScriptTally second = ahead.Tally();
          if (second.lines != tally.lines || second.commands != tally.commands) Changed();
          return DrawPngFromCells(out, geometry, *ahead.Planes(), CellOffset{}, bounds.Layers(),
                                  millimetres, text);
        }
      }
      if (onPlanes) {
        CellPlanes planes(GridOf(geometry), PlaneBytes(GridOf(geometry), inks));
        Draw(planes, tally);
        if (planes.Usable())
          return DrawPngFromCells(out, geometry, planes, CellOffset{}, bounds.Layers(), millimetres,
                                  text);
      }
      return DrawPng(out, geometry, bandRows, bounds, tally, millimetres, text);
    });
    if (format == PreviewFormat::png) {
      pixels = std::to_string(geometry.width) + " x " + std::to_string(geometry.height) + " pixels";
      if (geometry.reduction > 1)
        pixels += " (reduced " + std::to_string(geometry.reduction) + ":1)";
    }
    if (!request_.quiet)
      platform_.WriteOutput(request_.previewPath + ": " + (pixels.empty() ? "" : pixels + ", ") +
                            description + "\n");
  }

  // The rows of a band of the PNG: as many as fit the band's share of
  // memory and what is free besides the other buffers, all of it counted
  // before anything is taken; refused when not even one row fits.
  int32_t BandRows(const RasterGeometry& geometry, const PictureBounds& bounds) {
    const double temporaries =
        static_cast<double>(kPreviewTemporaries) + 2.0 * static_cast<double>(geometry.width);
    const double room =
        std::min(static_cast<double>(request_.memoryBudget), platform_.FreeMemory() - temporaries);
    const int32_t rows = room >= 1 ? RowsPerBand(geometry, InksOf(bounds.Layers()).size(),
                                                 static_cast<int64_t>(room))
                                   : 0;
    if (rows == 0) throw std::bad_alloc();
    return rows;
  }

  // What is free besides the raster's bands and the other buffers, for
  // what a PNG in bands keeps.
  double RoomToKeep(const RasterGeometry& geometry, const PictureBounds& bounds, int32_t bandRows) {
    return platform_.FreeMemory() - static_cast<double>(kPreviewTemporaries) -
           2.0 * static_cast<double>(geometry.width) -
           static_cast<double>(BandBytes(geometry, InksOf(bounds.Layers()).size(), bandRows));
  }

  // How many shapes a PNG in bands keeps: all of them where they fit
  // kPreviewKept and the room, none where any is a wire.
  int64_t ShapesToKeep(const RasterGeometry& geometry, const PictureBounds& bounds,
                       int32_t bandRows) {
    const int64_t shapes = bounds.Rects() + bounds.Circles();
    const double bytes = static_cast<double>(shapes) * KeptShapes::kShapeBytes;
    const bool fit = bytes <= static_cast<double>(kPreviewKept) &&
                     bytes <= RoomToKeep(geometry, bounds, bandRows);
    return request_.keepShapes && bounds.Wires() == 0 && fit ? shapes : 0;
  }

  // What the rows kept by the raster may take: what the shapes kept leave
  // of kPreviewKept and the room, at most kPreviewKeptRows.
  int64_t KeptRowsBudget(const RasterGeometry& geometry, const PictureBounds& bounds,
                         int32_t bandRows, int64_t keptShapes) {
    const double shapes = static_cast<double>(keptShapes) * KeptShapes::kShapeBytes;
    const double room = std::min(RoomToKeep(geometry, bounds, bandRows) - shapes,
                                 static_cast<double>(kPreviewKept) - shapes);
    return static_cast<int64_t>(std::clamp(room, 0.0, static_cast<double>(kPreviewKeptRows)));
  }

  // Draws the picture band by band, reading the script once for each band;
  // where it has more than one band and the palette depends on the pixels,
  // the palette is chosen from all the bands first, since the PNG begins
  // with it: the rows are kept as runs meanwhile, or where they do not fit,
  // each band is read once more for its rows.
  FileError DrawPng(OutputFile& out, const RasterGeometry& geometry, int32_t bandRows,
                    const PictureBounds& bounds, const ScriptTally& tally, double millimetres,
                    const std::vector<std::pair<std::string, std::string>>& text) {
    // The first band's reading keeps the shapes for the others, where they
    // fit; the bands are then smaller, each drawn from the shapes that meet
    // it, so that little memory is taken and it stays in the caches.
    const int32_t keptBandRows = std::min(
        bandRows,
        std::max(1, RowsPerBand(geometry, InksOf(bounds.Layers()).size(), kPreviewKeptBand)));
    const int64_t keptShapes =
        bandRows < geometry.height ? ShapesToKeep(geometry, bounds, keptBandRows) : 0;
    if (keptShapes > 0) bandRows = keptBandRows;
    Raster raster(geometry, bounds.Layers(), bandRows);
    KeptShapes shapes(raster, keptShapes, bandRows);
    bool read = false;
    auto drawBand = [&](int32_t first) {
      raster.StartBand(first);
      if (read && shapes.Complete()) return shapes.Draw();
      Draw(shapes, tally);
      read = keptShapes > 0;
    };
    PalettePicture picture;
    picture.width = geometry.width;
    picture.height = geometry.height;
    if (bandRows >= geometry.height) {
      Draw(raster, tally);
      picture.palette = raster.MakePalette();
    } else if (raster.PaletteKnownBeforehand()) {
      picture.palette = raster.ChoosePalette();
      drawBand(0);
    } else {
      // The rows kept as they are collected, where they fit beside the
      // band, are not drawn again.
      if (request_.keepRows)
        raster.KeepRows(KeptRowsBudget(geometry, bounds, bandRows, keptShapes));
      // The bands drawn from the shapes kept on threads, where they fit,
      // each on a raster of its own.
      const int threads =
          keptShapes > 0
              ? ThreadsFor(request_.bandThreads,
                           [&](int count) {
                             return count *
                                    static_cast<double>(BandBytes(
                                        geometry, InksOf(bounds.Layers()).size(), bandRows));
                           })
              : 0;
      if (threads > 0 && recorded_ != nullptr) {
        // The shapes stay where the conversion recorded them: every band
        // is drawn on the threads, none on this raster.
        shapes.KeepRecorded(*recorded_, threads);
        read = true;
      }
      for (int32_t first = 0; first < geometry.height; first += bandRows) {
        if (threads > 0 && read && shapes.Complete()) {
          CollectBandsOnThreads(raster, shapes, bounds.Layers(), bandRows, first, threads);
          if (first == 0) raster.StartBand(geometry.height);  // no band drawn here
          break;
        }
        drawBand(first);
        raster.CollectColors();
      }
      picture.palette = raster.ChoosePalette();
    }
    picture.row = [&](int32_t y, uint8_t* indices) {
      if (y < raster.BandFirst() || y >= raster.BandEnd()) drawBand(y);
      raster.IndexRow(y, indices);
    };
    if (raster.RowsKept()) {
      // Packed straight from the runs kept.
      const int depth = PngBitDepth(picture.palette.size());
      picture.packed = true;
      picture.rowsOnAnyThread = true;  // the runs are only read
      picture.row = [&raster, depth](int32_t y, uint8_t* packed) {
        raster.PackedKeptRow(y, depth, packed);
      };
    }
    return WritePng(platform_, out, picture, geometry.pixelHeight * millimetres, text,
                    DeflatePieces());
  }

  // The picture from the cells the conversion drew as it wrote the script,
  // the palette the raster would choose (the background and the inks: a
  // pixel of one cell has the colour of its topmost ink).
  FileError DrawPngFromCells(OutputFile& out, const RasterGeometry& geometry,
                             const CellPlanes& cells, std::optional<CellOffset> offset,
                             const std::vector<LayerShapes>& layers, double millimetres,
                             const std::vector<std::pair<std::string, std::string>>& text) {
    const std::vector<Rgb> inks = InksOf(layers);
    PalettePicture picture;
    picture.width = geometry.width;
    picture.height = geometry.height;
    picture.palette = CellPlanes::PaletteOf(inks);
    picture.packed = true;
    // The cells are only read from here on.
    picture.rowsOnAnyThread = true;
    picture.row = [&](int32_t y, uint8_t* packed) {
      if (offset) {
        cells.PackedRow(inks, *offset, y, geometry.width, packed);
      } else {
        std::fill(packed, packed + geometry.width, uint8_t{0});  // nothing drawn
      }
    };
    return WritePng(platform_, out, picture, geometry.pixelHeight * millimetres, text,
                    DeflatePieces());
  }

  // The most threads, up to `most`, whose stacks (commonly 8 MiB of
  // address space each) and what `memory(threads)` gives fit beside the
  // preview's memory: halved until they fit, 0 where not even one does.
  template <typename Memory>
  int ThreadsFor(int most, Memory memory) {
    for (int threads = most; threads > 0; threads /= 2) {
      const double room = static_cast<double>(kPreviewMemoryBudget + kPreviewTemporaries) +
                          threads * double{8 << 20} + memory(threads);
      if (platform_.FreeMemoryFor(room) >= room) return threads;
    }
    return 0;
  }

  // How the PNG's image data is deflated: on threads of its own where they
  // and their pieces fit, else each piece as it is given, on this thread.
  PngPieces DeflatePieces() {
    PngPieces pieces;
    pieces.threads = ThreadsFor(request_.deflateThreads, [&](int threads) {
      return threads * 2.0 * static_cast<double>(pieces.pieceBytes);
    });
    return pieces;
  }

  // Whether the script may be read ahead: the threads' stacks and blocks
  // fit beside the preview's memory.
  bool ThreadsFit() {
    constexpr double kRoom = static_cast<double>(kPreviewMemoryBudget + kPreviewTemporaries) +
                             DrawnScript::kThreadsMemory;
    return request_.readAhead && platform_.FreeMemoryFor(kRoom) >= kRoom;
  }

  // One reading of the whole script into `drawn`, its lines read ahead;
  // false where a reading of the file is to say what is wrong.
  bool ReadAhead(DrawnScript& drawn) {
    ErrorNumber error{};
    std::unique_ptr<InputFile> file = platform_.OpenInput(request_.scriptPath, error);
    return file != nullptr && drawn.EchoFile(*file);
  }

  // The second reading must find the script the first one read.
  void Reread(ScriptSink& sink, const ScriptTally& first) {
    const ScriptTally second = Read(sink, true);
    if (second.lines != first.lines || second.commands != first.commands) Changed();
  }

  // The shapes into `sink`: those the conversion's drawing recorded, or
  // a reading of the script again.
  void Draw(ScriptSink& sink, const ScriptTally& first) {
    if (recorded_ != nullptr) return recorded_->Replay(sink);
    Reread(sink, first);
  }

  // Writes through `draw` into a replacement of the preview: the file at
  // its place changes only when the new one is complete.
  template <typename Draw>
  void Write(Draw draw) {
    ErrorNumber created{};
    std::unique_ptr<OutputFile> out =
        platform_.CreateReplacement(request_.previewPath, nullptr, created);
    if (out == nullptr) Fail(request_.previewPath, FileMessage(created));
    FileError error;
    try {
      error = draw(*out);
    } catch (const PictureFault& fault) {  // the library that writes the format is missing
      out->Abandon();
      Fail(request_.previewPath, fault.what());
    } catch (...) {
      out->Abandon();
      throw;
    }
    if (error) {
      out->Abandon();
      Fail(request_.previewPath, FileMessage(*error));
    }
    if (const FileError closed = out->Close()) Fail(request_.previewPath, FileMessage(*closed));
  }

  Platform& platform_;
  const PreviewRequest& request_;
  bool fromConversion_ = false;            // the first reading was the conversion's drawing
  const ShapeRecord* recorded_ = nullptr;  // by the conversion's drawing, for a PNG
};

}  // namespace

PreviewFormat PreviewFormatOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return PreviewFormat::none;
  const std::string_view extension = std::string_view(path).substr(dot + 1);
  if (EqualsIgnoringCase(extension, "svg")) return PreviewFormat::svg;
  if (EqualsIgnoringCase(extension, "png")) return PreviewFormat::png;
  return PreviewFormat::none;
}

int WritePreview(Platform& platform, const PreviewRequest& request) {
  return Previewer(platform, request).Run();
}

}  // namespace pixtrace
