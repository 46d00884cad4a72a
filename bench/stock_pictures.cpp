// stock_pictures PROGRAM OUT_PREFIX [MAX_SIDE [flat|ball]]: runs PROGRAM headless, cuts its steps
// into a stock (MAX_SIDE cells a side at most, 4096 by default) and writes OUT_PREFIX-depth.png (the
// shaded depth view with its legend, 1200 x 800) and OUT_PREFIX-height.png (the 16-bit height map),
// printing the map's description and the cutting time. A look at the stock before the run feeds it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "raster/line_raster.h"
#include "raster/png_file.h"
#include "stock/depth_view.h"
#include "stock_replay.h"

int main(int argc, char** argv) {
  using namespace cnc;
  if (argc < 3) {
    std::fprintf(stderr, "usage: stock_pictures PROGRAM OUT_PREFIX [MAX_SIDE [flat|ball]]\n");
    return 2;
  }
  const int maxSide = argc > 3 ? std::atoi(argv[3]) : 4096;
  const ToolEnd end = argc > 4 && std::string(argv[4]) == "ball" ? ToolEnd::Ball : ToolEnd::Flat;
  bench::RecordedRun run = bench::RecordRun(argv[1]);
  if (!run.error.empty()) {
    std::fprintf(stderr, "%s\n", run.error.c_str());
    return 2;
  }
  Stock stock;
  if (!bench::PlanStock(run, stock, maxSide, end)) {
    std::fprintf(stderr, "no memory for the stock\n");
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  bench::ReplayRuns(run, stock);
  const auto t1 = std::chrono::steady_clock::now();
  const HeightMap& map = stock.Map();
  const double stepsPerMm = run.stepsPerUnit == 39 ? 39 / 25.4 : run.stepsPerUnit;
  const HeightMapScale sc = ScaleOf(map, stepsPerMm);
  std::printf("steps=%zu cut_ms=%.1f width=%d height=%d cell_mm=%g x0_mm=%g y0_mm=%g z0_mm=%g dz_mm=%g bytes=%zu\n",
              run.masks.size(), std::chrono::duration<double, std::milli>(t1 - t0).count(), map.Width(),
              map.Height(), sc.cellMm, sc.x0Mm, sc.y0Mm, sc.z0Mm, sc.dzMm, map.Bytes());

  const std::string prefix = argv[2];
  DepthImage depth = RenderDepthImage(map, stepsPerMm, 1200, 800);
  PixelRows rows;
  rows.bits = depth.pixels.data();
  rows.stride = depth.width;
  rows.width = depth.width;
  rows.height = depth.height;
  std::ofstream(prefix + "-depth.png", std::ios::binary) << EncodePng(rows);
  // The top row first: the map's rows run from the bottom.
  std::ofstream(prefix + "-height.png", std::ios::binary)
      << EncodePngGrey16(map.Width(), map.Height(),
                         [&map](int y, uint16_t* levels) { map.LevelsOfRow(map.Height() - 1 - y, levels); });
  return 0;
}
