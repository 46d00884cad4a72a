// The stock's views looked at and timed under Xvfb (xvfb-run -a -s "-screen 0 1600x1000x24"):
//   stock_view_shots shots OUT_DIR [PROGRAM]  the 3D view from two angles (OUT_DIR/stock-3d-a.png,
//                                             -b.png) and the depth view (stock-depth.png) of a
//                                             synthetic carved pocket, or of PROGRAM's stock
//   stock_view_fps [PROGRAM|synthetic4096]    frames a second while orbiting (the moving mesh,
//                                             drawn frame after frame) and the time of one still frame
// The window shows the 3D view at 1280 x 800; each frame is drawn and finished (glFinish) before
// the next, so the figure is what a user orbiting it would get.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/stock_view_3d.h"
#include "raster/line_raster.h"
#include "raster/png_file.h"
#include "stock/depth_view.h"
#include "stock_replay.h"
#include "view_frames.h"

namespace {

using namespace cnc;
using bench::FinishFrame;
using bench::ProcessorMillis;

// A plate 100 x 60 mm (steps at 0.01 mm) cut with a 6 mm end mill: a rectangular pocket 3 mm deep
// by zigzag runs, a circular pocket 2 mm deep by concentric circles stepped one step at a time, a
// ramp down to 2.5 mm, and a ball-end (4 mm) wavy slot 1 mm deep. `side` cells along the longer side.
void CutSynthetic(Stock& stock, int32_t side) {
  StockPlan plan;
  plan.minX = -500, plan.minY = -500, plan.maxX = 10500, plan.maxY = 6500;
  if (side >= 4096) plan.maxY = 10500;  // a square map: 4096 x 4096 cells
  plan.deepestZ = -300;
  plan.maxSide = side;
  plan.maxCells = int64_t{side} * side;
  stock.Create(HeightMap::PlanGrid(plan), HeightMap::PlanBottom(plan));
  stock.SetTool(300, ToolEnd::Flat);
  // The rectangular pocket: its outline, then zigzag runs 4 mm apart.
  const int32_t z3 = -300;
  ToolPoint at{1500, 1500, z3};
  stock.CutAt(at);
  for (ToolPoint to : {ToolPoint{5500, 1500, z3}, ToolPoint{5500, 4000, z3}, ToolPoint{1500, 4000, z3},
                       ToolPoint{1500, 1500, z3}}) {
    stock.CutRun(at, to);
    at = to;
  }
  for (int32_t y = 1500, k = 0; y <= 4000; y += 400, ++k) {
    const ToolPoint a{k % 2 ? 5500 : 1500, y, z3}, b{k % 2 ? 1500 : 5500, y, z3};
    stock.CutRun(at, a);
    stock.CutRun(a, b);
    at = b;
  }
  // The circular pocket: circles of radius 300 .. 1500 steps round (8000, 3000), one step at a time.
  const int32_t z2 = -200;
  for (int32_t radius = 300; radius <= 1500; radius += 400) {
    ToolPoint p{8000 + radius, 3000, z2};
    stock.CutAt(p);
    for (int k = 1; k <= 8 * radius; ++k) {
      const double a = 2 * 3.14159265358979 * k / (8 * radius);
      const ToolPoint q{8000 + static_cast<int32_t>(std::lround(radius * std::cos(a))),
                        3000 + static_cast<int32_t>(std::lround(radius * std::sin(a))), z2};
      while (p.x != q.x || p.y != q.y) {  // unit steps towards the rounded point
        const ToolPoint n{p.x + (q.x > p.x) - (q.x < p.x), p.y + (q.y > p.y) - (q.y < p.y), z2};
        stock.CutStep(p, n);
        p = n;
      }
    }
  }
  // A ramp from the top down to 2.5 mm.
  stock.CutStep({1000, 5200, 0}, {6000, 5200, -250});
  // The ball-end slot: a wave of short runs.
  stock.SetTool(200, ToolEnd::Ball);
  ToolPoint w{6500, 5200, -100};
  for (int k = 1; k <= 60; ++k) {
    const ToolPoint n{6500 + k * 50, 5200 + static_cast<int32_t>(std::lround(400 * std::sin(k * 0.2))), -100};
    stock.CutRun(w, n);
    w = n;
  }
}

std::vector<PathLine> SyntheticPath() {
  std::vector<PathLine> lines;
  auto add = [&](float x0, float y0, float x1, float y1, float z, bool rapid) {
    lines.push_back({x0, y0, z, x1, y1, z, rapid});
  };
  add(1500, 1500, 5500, 1500, -300, false);
  add(5500, 1500, 5500, 4000, -300, false);
  add(5500, 4000, 1500, 4000, -300, false);
  add(1500, 4000, 1500, 1500, -300, false);
  add(1500, 1500, 8000, 3000, 500, true);
  lines.push_back({5500, 4000, -300, 5500, 4000, 500, true});
  return lines;
}

bool Prepare(Stock& stock, std::vector<PathLine>& path, const std::string& source, int32_t side) {
  if (source.empty() || source == "synthetic" || source == "synthetic4096") {
    CutSynthetic(stock, source == "synthetic4096" ? 4096 : side);
    path = SyntheticPath();
    return true;
  }
  bench::RecordedRun run = bench::RecordRun(source);
  if (!run.error.empty() || !bench::PlanStock(run, stock, side)) return false;
  bench::ReplayRuns(run, stock);
  // The path as the tool centre went, merged into runs of equal steps.
  ToolPoint p = bench::StartPoint(run.stepsPerUnit);
  for (size_t k = 0; k < run.masks.size();) {
    size_t e = k + 1;
    while (e < run.masks.size() && run.masks[e] == run.masks[k]) ++e;
    ToolPoint q = p;
    for (size_t i = k; i < e; ++i) bench::Advance(q, run.masks[i], run.stepsPerUnit);
    path.push_back({static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), static_cast<float>(q.x),
                    static_cast<float>(q.y), static_cast<float>(q.z), p.z > 0 && q.z > 0});
    p = q;
    k = e;
  }
  return true;
}


}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "fps";
  const std::string source = mode == "shots" ? (argc > 3 ? argv[3] : "") : (argc > 2 ? argv[2] : "");
  Stock stock;
  std::vector<PathLine> path;
  QElapsedTimer clock;
  clock.start();
  if (!Prepare(stock, path, source, mode == "shots" ? 2048 : 4096)) {
    std::fprintf(stderr, "cannot run %s\n", source.c_str());
    return 2;
  }
  std::printf("map %d x %d cells (%zu bytes), cut in %lld ms\n", stock.Map().Width(), stock.Map().Height(),
              stock.Map().Bytes(), static_cast<long long>(clock.elapsed()));
  StockView3D view;
  view.resize(argc > 4 ? std::atoi(argv[4]) : 1280, argc > 5 ? std::atoi(argv[5]) : 800);
  view.SetHeightMap(&stock.Map());
  view.SetPath(path);
  const StockGrid& g = stock.Map().Grid();
  view.SetTool(g.x0 + g.width * g.pitch * 0.62, g.y0 + g.height * g.pitch * 0.5, -200, 300, ToolEnd::Flat);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view)) std::fprintf(stderr, "the window was not shown\n");
  FinishFrame(view);
  if (!view.GlReady()) {
    std::fprintf(stderr, "no OpenGL: %s\n", qPrintable(view.GlProblem()));
    return 3;
  }
  view.makeCurrent();
  const char* renderer = reinterpret_cast<const char*>(view.context()->functions()->glGetString(GL_RENDERER));
  std::printf("renderer: %s\n", renderer != nullptr ? renderer : "?");
  view.doneCurrent();

  if (mode == "shots") {
    const std::string dir = argc > 2 ? argv[2] : ".";
    view.SetOrbit(-30, 40);
    FinishFrame(view);
    view.grabFramebuffer().save(QString::fromStdString(dir + "/stock-3d-a.png"));
    view.SetOrbit(125, 22);
    FinishFrame(view);
    view.grabFramebuffer().save(QString::fromStdString(dir + "/stock-3d-b.png"));
    const double stepsPerMm = 100;
    DepthImage depth = RenderDepthImage(stock.Map(), stepsPerMm, 1200, 760);
    QImage(reinterpret_cast<const uchar*>(depth.pixels.data()), depth.width, depth.height, QImage::Format_RGB32)
        .save(QString::fromStdString(dir + "/stock-depth.png"));
    return 0;
  }

  // Orbiting: the moving mesh, frame after frame, for about three seconds.
  if (argc > 3) view.SetDetail(std::atoll(argv[3]), 1100 * 1000);
  view.SetMoving(true);
  FinishFrame(view);  // builds the moving mesh before the clock starts
  int frames = 0;
  const int64_t drawnBefore = view.FramesDrawn();
  const double cpu0 = ProcessorMillis();
  clock.restart();
  while (clock.elapsed() < 3000) {
    view.SetOrbit(view.Azimuth() + 2, 30 + 15 * std::sin(frames * 0.05));
    FinishFrame(view);
    ++frames;
  }
  const double fps = frames * 1000.0 / static_cast<double>(clock.elapsed());
  // On a shared machine the wall clock counts others' time too: the processor time a frame took
  // (all of this process's threads, the renderer's included) says what an idle machine would do.
  const double cpuPerFrame = (ProcessorMillis() - cpu0) / frames;
  if (view.FramesDrawn() - drawnBefore != frames) {
    std::fprintf(stderr, "only %lld of %d frames were drawn\n", static_cast<long long>(view.FramesDrawn() - drawnBefore),
                 frames);
    return 4;
  }
  const int movingStride = view.DrawnStride();
  // Standing still: the fine mesh, built once, then one frame of it.
  view.SetMoving(false);
  clock.restart();
  FinishFrame(view);
  const qint64 buildAndDraw = clock.elapsed();
  clock.restart();
  FinishFrame(view);
  std::printf("orbiting: %.1f frames/s, %.1f ms of processor time a frame (mesh stride %d); still: first frame %lld ms (stride %d), then %lld ms\n", fps,
              cpuPerFrame, movingStride, static_cast<long long>(buildAndDraw), view.DrawnStride(),
              static_cast<long long>(clock.elapsed()));
  return 0;
}
