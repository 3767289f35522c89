#pragma once

// The pixel phase's pieces over a ScriptRun, for the tests of the pipeline.

#include <optional>

#include "bitmap/bmp_picture.h"
#include "model/grid_road.h"
#include "pipeline/pixel_run.h"
#include "support/script_fixture.h"

namespace pixtrace::test {

struct PipelineRun : ScriptRun {
  explicit PipelineRun(Platform& platformIn) : ScriptRun(platformIn), platform(platformIn) {}

  // The pieces over the bitmap from where it stands now, with the geometry
  // as the test left it: a new picture at each call.
  PixelRun& Run() {
    run.reset();
    picture.emplace(bitmapFile, geometry);
    run.emplace(platform, &console, *picture, bitmapFile, scriptFile, settings, unitNames, masks,
                colorCounts, markGrid, gridRoad);
    return *run;
  }

  Platform& platform;
  GridRoad gridRoad = GridRoad::packedWhereItFits;
  std::optional<BmpPicture> picture;
  std::optional<PixelRun> run;
};

}  // namespace pixtrace::test
