#include "preview/band_threads.h"

#include <atomic>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

namespace pixtrace {
namespace {

// Joins the threads however the caller's own share ends.
class Joined {
 public:
  explicit Joined(std::vector<std::thread>& threads) : threads_(threads) {}
  ~Joined() {
    for (std::thread& thread : threads_) thread.join();
  }
  Joined(const Joined&) = delete;
  Joined& operator=(const Joined&) = delete;

 private:
  std::vector<std::thread>& threads_;
};

}  // namespace

void CollectBandsOnThreads(Raster& raster, const KeptShapes& shapes,
                           const std::vector<LayerShapes>& layers, int32_t bandRows, int32_t from,
                           int threads) {
  const RasterGeometry& geometry = raster.Geometry();
  if (from >= geometry.height) return;
  const auto bands = static_cast<std::size_t>((geometry.height - from + bandRows - 1) / bandRows);
  std::vector<Raster::BandColors> colors(bands);
  std::vector<char> drawn(bands, 0);  // each element written by one thread
  std::atomic<std::size_t> next{0};
  std::atomic<int64_t> taken{0};
  const int64_t room = raster.RoomForBandRuns();
  // Takes the next bands in turn until none is left, each on a raster of
  // its own.
  auto draw = [&] {
    std::optional<Raster> own;
    for (std::size_t band = next++; band < bands; band = next++) {
      if (!own) {
        own.emplace(geometry, layers, bandRows);
        own->TouchBand();
      }
      own->StartBand(from + static_cast<int32_t>(band) * bandRows);
      shapes.DrawOn(*own);
      colors[band] = own->TakeBandColors(room > 0, room, taken);
      drawn[band] = 1;
    }
  };
  {
    std::vector<std::thread> started;
    const Joined joined(started);
    try {
      for (int k = 0; k < threads; ++k)
        started.emplace_back([&draw] {
          try {
            draw();
          } catch (const std::bad_alloc&) {
          }  // its band is drawn again on the caller's thread
        });
    } catch (const std::system_error&) {
    }  // fewer threads, or none
    draw();
  }
  std::optional<Raster> own;
  for (std::size_t band = 0; band < bands; ++band) {
    if (drawn[band] != 0) continue;
    if (!own) own.emplace(geometry, layers, bandRows);
    own->StartBand(from + static_cast<int32_t>(band) * bandRows);
    shapes.DrawOn(*own);
    colors[band] = own->TakeBandColors(false, 0, taken);
  }
  own.reset();
  raster.AddBands(colors);
}

}  // namespace pixtrace
