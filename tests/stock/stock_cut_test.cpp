// The stock's cuts against hand-worked height maps (a plunge, a slot, a ball-end slot, a ramp), against
// a slow reference that decides every cell on its own from the footprint's definition (a cell is cut
// when its centre lies closer than the tool radius to the segment, or exactly that far the way up
// from the segment's nearest point, or straight left of it), and against the drawing's own capsule
// at one pixel a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "raster/line_raster.h"
#include "stock/capsule_cut.h"
#include "stock/height_map.h"
#include "stock/stock.h"

namespace cnc::test {
namespace {

using Int = __int128;

int Sign(Int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The half-open footprint of a flat end mill of radius r along (0, 0)-(dx, dy), at the cell centre
// (u, v), all relative to the first end: inside when nearer than r; on the rim when the outward
// normal (from the nearest point of the segment to the cell) points up (+Y), or towards -X where it
// has no Y part.
bool InFootprint(Int u, Int v, Int dx, Int dy, Int r) {
  const Int len2 = dx * dx + dy * dy, foot = u * dx + v * dy;
  int cmp, nx, ny;
  if (len2 == 0 || foot <= 0 || foot >= len2) {
    const Int ex = (len2 != 0 && foot >= len2) ? u - dx : u, ey = (len2 != 0 && foot >= len2) ? v - dy : v;
    cmp = Sign(ex * ex + ey * ey - r * r);
    nx = Sign(ex);
    ny = Sign(ey);
  } else {
    const Int cross = u * dy - v * dx;
    cmp = Sign(cross * cross - r * r * len2);
    nx = Sign(dy * cross);
    ny = Sign(-dx * cross);
  }
  if (cmp != 0) return cmp < 0;
  return ny > 0 || (ny == 0 && nx < 0);
}

constexpr int32_t kBottom = -100;  // steps; one level a step, so Z 0 is level 100

Stock MakeStock(const StockGrid& grid, int32_t radius, ToolEnd end = ToolEnd::Flat, int32_t levels = 1) {
  Stock stock;
  EXPECT_TRUE(stock.Create(grid, kBottom, levels));
  stock.SetTool(radius, end);
  return stock;
}

// The squared distance from (x, y) to the nearest piece of a path (X and Y only).
double PathDistance2(const std::vector<ToolPoint>& path, double x, double y) {
  double d2 = 1e300;
  for (size_t k = 0; k + 1 < path.size(); ++k) {
    const double ax = path[k].x, ay = path[k].y, bx = path[k + 1].x - ax, by = path[k + 1].y - ay;
    const double len2 = bx * bx + by * by;
    const double t = len2 > 0 ? std::clamp(((x - ax) * bx + (y - ay) * by) / len2, 0.0, 1.0) : 0.0;
    d2 = std::min(d2, (x - ax - t * bx) * (x - ax - t * bx) + (y - ay - t * by) * (y - ay - t * by));
  }
  return d2;
}

// The surface a ball of radius r with its tip at z leaves over a cell d from its axis, in the map's
// levels (not rounded), the uncut top beyond its rim.
double BallSurface(const HeightMap& map, int32_t r, double z, double d) {
  if (d >= r) return map.TopLevel();
  d = std::max(d, 0.0);
  const double rise = r - std::sqrt(static_cast<double>(r * r) - d * d);
  return std::min<double>(map.TopLevel(), (z + rise - kBottom) * map.LevelsPerStep());
}

// The map as rows of text from the top: '.' uncut, '#' at `level`, '?' anything else.
std::vector<std::string> Picture(const HeightMap& map, int32_t level) {
  std::vector<std::string> rows;
  for (int32_t j = map.Height() - 1; j >= 0; --j) {
    std::string row;
    for (int32_t i = 0; i < map.Width(); ++i) {
      const uint16_t h = map.At(i, j);
      row += h == map.TopLevel() ? '.' : (h == level ? '#' : '?');
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(StockCut, DeepenSpanCutsExactlyItsCellsAndTellsWhetherAnyWasAbove) {
  // Every length from one cell to beyond the widest step of the vector paths, at every offset
  // within a vector, over random depths (0 and 65535 among them): against a cell-by-cell
  // reference.
  std::mt19937 rng(9);
  std::vector<uint16_t> row(300), want(300);
  for (int32_t n = 1; n <= 200; ++n) {
    for (int32_t i0 = 0; i0 < 17; ++i0) {
      for (const int spread : {3, 600, 40000}) {  // depths near the cut, all over, and to the ends
        for (uint16_t& d : row) {
          const int v = 500 + std::uniform_int_distribution<int>(-spread, spread)(rng);
          d = static_cast<uint16_t>(std::clamp(v, 0, 65535));
        }
        const auto depth = static_cast<uint16_t>(spread == 3 ? 497 + n % 8 : (spread == 600 ? 500 : 65535 * (n % 2)));
        want = row;
        bool above = false;
        for (int32_t i = i0; i < i0 + n; ++i) {
          above |= want[static_cast<size_t>(i)] < depth;
          want[static_cast<size_t>(i)] = std::max(want[static_cast<size_t>(i)], depth);
        }
        ASSERT_EQ(DeepenSpan(row.data(), i0, i0 + n - 1, depth), above) << "n " << n << " at " << i0;
        ASSERT_EQ(row, want) << "n " << n << " at " << i0;
      }
    }
  }
}

TEST(StockCut, PlungeIsTheHalfOpenDiscOfTheToolRadius) {
  // Radius 3 at (0, 0) on cells -4 .. 4: the rim cells above (y = +3) and left (x = -3) are in,
  // those below (y = -3) and right (x = +3) are out; (±2, ±2) lies inside (8 < 9), (±1, ±3) outside.
  Stock stock = MakeStock({-4, -4, 1, 9, 9}, 3);
  stock.CutAt({0, 0, -5});
  const std::vector<std::string> expected = {
      ".........",  // y = 4
      "....#....",  // y = 3: the top of the rim is in
      "..#####..",  // y = 2: x = -2 .. 2
      "..#####..",  // y = 1
      ".######..",  // y = 0: x = -3 .. 2
      "..#####..",  // y = -1
      "..#####..",  // y = -2
      ".........",  // y = -3: the bottom of the rim is out
      ".........",  // y = -4
  };
  EXPECT_EQ(Picture(stock.Map(), kBottom * -1 - 5), expected);
}

TEST(StockCut, SlotIsTheCapsuleOfItsEnds) {
  // Radius 2 from (0, 0) to (4, 0): 2r = 4 rows across, L + 2r = 8 cells along the middle row.
  Stock stock = MakeStock({-3, -3, 1, 10, 6}, 2);
  stock.CutRun({0, 0, -7}, {4, 0, -7});
  const std::vector<std::string> expected = {
      "...#####..",  // y = 2: the highest line, the rim above the segment: x = 0 .. 4
      "..#######.",  // y = 1: x = -1 .. 5
      ".########.",  // y = 0: x = -2 .. 5
      "..#######.",  // y = -1
      "..........",  // y = -2: the rim below is out
      "..........",  // y = -3
  };
  EXPECT_EQ(Picture(stock.Map(), 100 - 7), expected);
}

TEST(StockCut, BallEndSlotHasACircularSection) {
  // Radius 5 along X at Z -20, a hundred levels a step: across the slot at x = 10 the floor is
  // -20 + 5 - sqrt(25 - v²), rounded to 0.01 step.
  Stock stock = MakeStock({0, -8, 1, 21, 17}, 5, ToolEnd::Ball, 100);
  stock.CutRun({3, 0, -20}, {17, 0, -20});
  const HeightMap& map = stock.Map();
  for (int32_t v = -8; v <= 8; ++v) {
    SCOPED_TRACE(v);
    const int32_t level = map.At(10, v + 8);
    if (v <= -5 || v > 5) {
      EXPECT_EQ(level, map.TopLevel());
    } else {
      const double z = -20.0 + 5.0 - std::sqrt(25.0 - v * v);
      EXPECT_EQ(level, static_cast<int32_t>(std::lround((z - kBottom) * 100)));
    }
  }
  // Hand-worked values: the middle at the tip, 3 off it one step up, 4 off two, the top rim five;
  // the bottom rim is out.
  EXPECT_EQ(map.ZOfLevel(map.At(10, 8)), -20.0);
  EXPECT_EQ(map.ZOfLevel(map.At(10, 8 + 3)), -19.0);
  EXPECT_EQ(map.ZOfLevel(map.At(10, 8 - 4)), -18.0);
  EXPECT_EQ(map.ZOfLevel(map.At(10, 8 + 5)), -15.0);
  EXPECT_EQ(map.At(10, 8 - 5), map.TopLevel());
  // Past the end the section turns round the end's ball: 3 steps beyond it, one step up.
  EXPECT_EQ(map.ZOfLevel(map.At(20, 8)), -19.0);
}

TEST(StockCut, BallAlongAPolylineLeavesItsSurfaceOverEveryCell) {
  // Random polylines at one Z, cut a straight piece after another (each piece after the first
  // leaves out the cells behind its start): every cell lies on the surface of the ball at the
  // cell's distance from the nearest piece, worked out here cell by cell (within a level, for the
  // rounding of the distance; the rim's cells as the half-open rule gives them).
  std::mt19937 rng(31);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int n = 0; n < 200; ++n) {
    const StockGrid grid{pick(-5, 5), pick(-5, 5), pick(1, 3), 40, 40};
    const int32_t r = pick(2, 12), z = -pick(1, 8);
    constexpr int32_t kLevels = 8;
    Stock stock = MakeStock(grid, r, ToolEnd::Ball, kLevels);
    std::vector<ToolPoint> path{{pick(0, 100), pick(0, 100), z}};
    for (int k = pick(2, 6); k > 0; --k) {
      const ToolPoint at = path.back();
      path.push_back({std::clamp(at.x + pick(-25, 25), -10, 110), std::clamp(at.y + pick(-25, 25), -10, 110), z});
      stock.CutRun(at, path.back());
    }
    const HeightMap& map = stock.Map();
    for (int32_t j = 0; j < grid.height; ++j) {
      for (int32_t i = 0; i < grid.width; ++i) {
        const double x = grid.x0 + i * grid.pitch, y = grid.y0 + j * grid.pitch;
        const double d2 = PathDistance2(path, x, y);
        if (std::abs(d2 - r * r) < 1e-9) continue;  // on the rim: the half-open rule decides
        const double want = std::round(BallSurface(map, r, z, std::sqrt(d2)));
        ASSERT_NEAR(map.At(i, j), want, 1.0) << "polyline " << n << " r " << r << " pitch " << grid.pitch << " cell "
                                             << i << "," << j;
      }
    }
  }
}

TEST(StockCut, BallStepsAlongAnArcStayWithinAStepOfTheirPath) {
  // A ball of radius 9 stepped round a circle of radius 40 at Z -6 (the steps an arc makes, each at
  // most one along X and Y), then along a straight line and back a little. The stock cuts a ball's
  // steps a chord at a time; every cell must lie where a ball whose path passes within one step of
  // the staircase would leave it: between the surfaces at the cell's distance from the staircase
  // less one and plus one (each within half a level).
  constexpr int32_t kR = 9, kZ = -6, kLevels = 16;
  Stock stock = MakeStock({-60, -60, 1, 121, 121}, kR, ToolEnd::Ball, kLevels);
  std::vector<ToolPoint> path;
  ToolPoint at{40, 0, kZ};
  path.push_back(at);
  for (int k = 1; k <= 720; ++k) {
    const double a = k * 3.14159265358979 / 360;
    const auto tx = static_cast<int32_t>(std::lround(40 * std::cos(a))), ty = static_cast<int32_t>(std::lround(40 * std::sin(a)));
    while (at.x != tx || at.y != ty) {
      const ToolPoint next{at.x + Sign(tx - at.x), at.y + Sign(ty - at.y), kZ};
      stock.CutStep(at, next);
      at = next;
      path.push_back(at);
    }
  }
  for (int k = 0; k < 30; ++k) {  // out along X, then back over part of it
    const ToolPoint next{at.x + (k < 20 ? 1 : -1), at.y, kZ};
    stock.CutStep(at, next);
    at = next;
    path.push_back(at);
  }
  (void)stock.TakeEvents();  // the chord under way is cut
  const HeightMap& map = stock.Map();
  auto surface = [&](double d) { return BallSurface(map, kR, kZ, d); };
  int cut = 0;
  for (int32_t j = 0; j < map.Height(); ++j) {
    for (int32_t i = 0; i < map.Width(); ++i) {
      const double x = -60 + i, y = -60 + j;
      const double d2 = PathDistance2(path, x, y);
      const double d = std::sqrt(d2);
      const double level = map.At(i, j);
      if (level < map.TopLevel()) ++cut;
      ASSERT_GE(level, surface(d - 1) - 0.5) << i << "," << j;
      ASSERT_LE(level, surface(d + 1) + 0.5) << i << "," << j;
    }
  }
  EXPECT_GT(cut, 2000);
}

TEST(StockCut, BallStepsThatChangeZStayWithinAStepOfTheirPath) {
  // A ball of radius 9 stepped down a helical turn of radius 30 (Z steps alone and with X and Y),
  // plunged straight down and lifted again. The chords the stock gathers may climb or sink: every
  // cell must lie between the surfaces of the balls at the points stepped through, moved one step
  // nearer (less one in distance and in Z) and one step farther.
  constexpr int32_t kR = 9, kLevels = 16;
  Stock stock = MakeStock({-50, -50, 1, 101, 101}, kR, ToolEnd::Ball, kLevels);
  std::vector<ToolPoint> path;
  ToolPoint at{30, 0, -2};
  path.push_back(at);
  auto step = [&](int dx, int dy, int dz) {
    const ToolPoint next{at.x + dx, at.y + dy, at.z + dz};
    stock.CutStep(at, next);
    at = next;
    path.push_back(at);
  };
  for (int k = 1; k <= 360; ++k) {
    const double a = k * 3.14159265358979 / 180;
    const auto tx = static_cast<int32_t>(std::lround(30 * std::cos(a))), ty = static_cast<int32_t>(std::lround(30 * std::sin(a)));
    const int32_t tz = -2 - k / 60;  // down six steps in the turn
    while (at.x != tx || at.y != ty || at.z != tz) {
      // Now and then Z alone, else with the X and Y step.
      if (at.z != tz && (k % 2 == 0 || (at.x == tx && at.y == ty))) {
        step(0, 0, Sign(tz - at.z));
      } else {
        step(Sign(tx - at.x), Sign(ty - at.y), 0);
      }
    }
  }
  for (int k = 0; k < 6; ++k) step(0, 0, -1);  // the plunge to -14
  for (int k = 0; k < 10; ++k) step(0, 0, 1);  // and up to -4
  for (int k = 0; k < 8; ++k) step(-1, 0, 0);  // and along at -4
  (void)stock.TakeEvents();  // the chord under way is cut
  const HeightMap& map = stock.Map();
  auto surface = [&](double d, double z) { return BallSurface(map, kR, z, d); };
  int cut = 0;
  for (int32_t j = 0; j < map.Height(); ++j) {
    for (int32_t i = 0; i < map.Width(); ++i) {
      const double x = -50 + i, y = -50 + j;
      double nearer = map.TopLevel(), farther = map.TopLevel();
      for (const ToolPoint& p : path) {
        const double d = std::hypot(x - p.x, y - p.y);
        nearer = std::min(nearer, surface(d - 1, p.z - 1));
        farther = std::min(farther, surface(d + 1, p.z + 1));
      }
      const double level = map.At(i, j);
      if (level < map.TopLevel()) ++cut;
      ASSERT_GE(level, nearer - 0.5) << i << "," << j;
      ASSERT_LE(level, farther + 0.5) << i << "," << j;
    }
  }
  EXPECT_GT(cut, 2000);
  // The plunge's bottom: the tip reached -14 at (30, 0) after the turn (it ends where it began).
  EXPECT_EQ(map.ZOfLevel(map.At(80, 50)), -14.0);
}

TEST(StockCut, RampLeavesTheLowestFaceOverEachCell) {
  // Radius 2 from (0, 0, 0) down to (10, 0, -10): on the middle line the face leaves x at
  // t = (x + 2) / 10, so the floor there is -(x + 2) until the end's disc holds it at -10.
  Stock stock = MakeStock({-4, -4, 1, 18, 9}, 2);
  stock.CutStep({0, 0, 0}, {10, 0, -10});
  const HeightMap& map = stock.Map();
  for (int32_t x = -4; x <= 13; ++x) {
    SCOPED_TRACE(x);
    const int32_t level = map.At(x + 4, 4);
    if (x <= -2 || x >= 12) {
      EXPECT_EQ(level, map.TopLevel());  // x = -2 is cut at Z 0, which leaves it as it was
    } else {
      EXPECT_EQ(map.ZOfLevel(level), -std::min(x + 2, 10));
    }
  }
  // One line up the face leaves at t = (10x + sqrt(300)) / 100: at x = 3, Z -4.73, held as -5.
  EXPECT_EQ(map.ZOfLevel(map.At(3 + 4, 5)), -5.0);
  // A plunge where X and Y stay cuts the disc at the lower end.
  Stock plunge = MakeStock({-4, -4, 1, 9, 9}, 3);
  plunge.CutStep({0, 0, -2}, {0, 0, -9});
  plunge.CutStep({0, 0, -9}, {0, 0, -3});  // back up: nothing rises
  Stock disc = MakeStock({-4, -4, 1, 9, 9}, 3);
  disc.CutAt({0, 0, -9});
  EXPECT_EQ(Picture(plunge.Map(), 91), Picture(disc.Map(), 91));
}

TEST(StockCut, AStraightCutCoversExactlyTheToolDiameter) {
  // Along either axis, for odd and even radii: 2r cells across, and two cuts 2r apart touch
  // without sharing a cell.
  for (int32_t r : {1, 2, 3, 7, 10, 25}) {
    SCOPED_TRACE(r);
    for (bool alongX : {true, false}) {
      Stock stock = MakeStock({-60, -60, 1, 181, 181}, r);
      const auto at = [&](int32_t along, int32_t across, int32_t z) {
        return alongX ? ToolPoint{along, across, z} : ToolPoint{across, along, z};
      };
      stock.CutRun(at(-20, 0, -5), at(20, 0, -5));
      stock.CutRun(at(-20, 2 * r, -9), at(20, 2 * r, -9));
      const HeightMap& map = stock.Map();
      int first = 0, second = 0;
      for (int32_t across = -60; across <= 120; ++across) {
        const ToolPoint p = at(0, across, 0);
        const int32_t level = map.At(p.x + 60, p.y + 60);
        first += level == 95;
        second += level == 91;
      }
      EXPECT_EQ(first, 2 * r);
      EXPECT_EQ(second, 2 * r);
    }
  }
}

TEST(StockCut, EverySegmentMatchesTheReferenceCellByCell) {
  // Random segments, radii and pitches, grids placed off the segments' lattice, ends inside and
  // outside the map: the cells lowered are exactly those of the reference footprint.
  std::mt19937 rng(24);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int n = 0; n < 3000; ++n) {
    StockGrid grid{pick(-20, 20), pick(-20, 20), pick(1, 4), pick(5, 40), pick(5, 40)};
    const int32_t r = n % 10 == 0 ? 0 : pick(1, 20);
    const ToolPoint a{pick(-40, 100), pick(-40, 100), -5};
    ToolPoint b = a;
    if (n % 3 != 0) b = {a.x + pick(-60, 60), a.y + pick(-60, 60), -5};
    if (n % 7 == 0) b = {a.x + pick(-1, 1), a.y + pick(-1, 1), -5};
    Stock stock = MakeStock(grid, r);
    stock.CutRun(a, b);
    const HeightMap& map = stock.Map();
    for (int32_t j = 0; j < grid.height; ++j) {
      for (int32_t i = 0; i < grid.width; ++i) {
        const Int u = Int{grid.x0} + Int{i} * grid.pitch - a.x, v = Int{grid.y0} + Int{j} * grid.pitch - a.y;
        const bool in = InFootprint(u, v, b.x - a.x, b.y - a.y, r);
        ASSERT_EQ(map.At(i, j) == 95, in) << "segment " << n << " (" << a.x << "," << a.y << ")-(" << b.x << ","
                                          << b.y << ") r " << r << " grid " << grid.x0 << "," << grid.y0 << " pitch "
                                          << grid.pitch << " cell " << i << "," << j;
      }
    }
  }
}

TEST(StockCut, ACutCoversThePixelsTheDrawingPaintsForTheSameSegment) {
  // At one pixel a cell (pitch 1, the grid's rows turned the other way up) a flat cut of radius r
  // lowers exactly the pixels the drawing's pen of width 2r paints for the same segment, rims
  // included: directions along the axes, the diagonals and Pythagorean ones (whose rims hold cell
  // centres exactly r from the line), random ones, ends outside the picture.
  constexpr int kW = 61, kH = 47;
  struct Dir {
    int dx, dy;
  };
  const Dir dirs[] = {{0, 0},  {1, 0},  {-1, 0}, {0, 1},  {0, -1},  {1, 1},  {-1, 1},  {1, -1}, {-1, -1},
                      {3, 4},  {-3, 4}, {3, -4}, {-3, -4}, {4, 3},  {-4, 3}, {4, -3}, {-4, -3}, {5, 12},
                      {-12, 5}, {7, 0},  {0, -9}, {6, 6},   {-8, 15}};
  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  CapsuleRaster pen;
  std::vector<uint32_t> pixels(static_cast<size_t>(kW * kH));
  for (int n = 0; n < 2500; ++n) {
    const int32_t r = pick(1, 14);
    const ToolPoint a{pick(-10, kW + 10), pick(-10, kH + 10), -5};
    ToolPoint b = a;
    if (n % 2 == 0) {
      const Dir& d = dirs[static_cast<size_t>(pick(0, static_cast<int>(std::size(dirs)) - 1))];
      const int k = pick(1, 4);
      b = {a.x + d.dx * k, a.y + d.dy * k, -5};
    } else {
      b = {a.x + pick(-40, 40), a.y + pick(-40, 40), -5};
    }
    std::fill(pixels.begin(), pixels.end(), 0u);
    PixelRows rows{pixels.data(), kW, kW, kH};
    pen.SetWidth(2 * r);
    pen.Draw(rows, a.x, kH - 1 - a.y, b.x, kH - 1 - b.y, 1u);
    Stock stock = MakeStock({0, 0, 1, kW, kH}, r);
    stock.CutRun(a, b);
    const HeightMap& map = stock.Map();
    for (int32_t j = 0; j < kH; ++j)
      for (int32_t i = 0; i < kW; ++i)
        ASSERT_EQ(map.At(i, j) == 95, pixels[static_cast<size_t>((kH - 1 - j) * kW + i)] == 1u)
            << "segment " << n << " (" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ") r " << r << " cell "
            << i << "," << j;
  }
}

TEST(StockCut, StepByStepEqualsTheReferenceUnionOfEveryStep) {
  // A random walk of single steps (with now and then a Z step, a long run and a jump), fed as the
  // run feeds it, a step at a time or many handed over together: the kept one-step shapes must
  // give the map the reference gives, stepping every capsule in full, and tell what they changed.
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int walk = 0; walk < 40; ++walk) {
    const StockGrid grid{pick(-5, 5), pick(-5, 5), pick(1, 5), 45, 45};
    const int32_t r = pick(1, 15);
    Stock stock = MakeStock(grid, r);
    std::vector<int32_t> reference(static_cast<size_t>(grid.width * grid.height), 100);
    auto lowerAll = [&](ToolPoint a, ToolPoint b) {
      for (int32_t j = 0; j < grid.height; ++j)
        for (int32_t i = 0; i < grid.width; ++i) {
          const Int u = Int{grid.x0} + Int{i} * grid.pitch - a.x, v = Int{grid.y0} + Int{j} * grid.pitch - a.y;
          if (InFootprint(u, v, b.x - a.x, b.y - a.y, r)) {
            int32_t& h = reference[static_cast<size_t>(j * grid.width + i)];
            h = std::min(h, b.z - kBottom);
          }
        }
    };
    ToolPoint at{pick(0, 120), pick(0, 120), -3};
    stock.CutAt(at);
    lowerAll(at, at);
    for (int step = 0; step < 400; ++step) {
      ToolPoint to = at;
      const int kind = pick(0, 99);
      if (kind < 4) {
        to.z = std::clamp(at.z + (pick(0, 1) ? 1 : -1), -9, 1);  // a Z step: the disc at the lower Z
        stock.CutStep(at, to);
        ToolPoint low = to;
        low.z = std::min(at.z, to.z);
        lowerAll(low, low);
      } else if (kind < 6) {
        to = {at.x + pick(-30, 30), at.y + pick(-30, 30), at.z};
        stock.CutRun(at, to);
        lowerAll(at, to);
      } else if (kind < 7) {
        to = {pick(0, 120), pick(0, 120), at.z};  // a jump: the start is not where the last cut ended
        stock.CutAt(to);
        lowerAll(to, to);
      } else if (kind < 12) {
        // Steps handed over together, now and then one of Z alone among them.
        stock.TakeRemoved();
        stock.TakeChanged();
        const std::vector<int32_t> before = reference;
        std::vector<uint8_t> codes;
        for (int n = pick(1, 60); n > 0; --n) {
          const int zSign = pick(0, 15) == 0 ? (pick(0, 1) ? 1 : -1) : 0;
          codes.push_back(zSign != 0 ? StepCode(0, 0, zSign) : StepCode(pick(-1, 1), pick(-1, 1), 0));
          ToolPoint next = StepTo(to, codes.back(), 1);
          next.z = std::clamp(next.z, -9, 1);
          codes.back() = StepCode(next.x - to.x, next.y - to.y, next.z - to.z);
          ToolPoint low = to;
          low.z = std::min(to.z, next.z);
          if (next.z != to.z) {
            lowerAll(low, low);
          } else {
            lowerAll(to, next);
          }
          to = next;
        }
        stock.CutSteps(at, to, codes.data(), codes.size(), 1);
        bool changed = false;
        const CellRect rect = stock.TakeChanged();
        for (int32_t j = 0; j < grid.height; ++j)
          for (int32_t i = 0; i < grid.width; ++i)
            if (reference[static_cast<size_t>(j * grid.width + i)] != before[static_cast<size_t>(j * grid.width + i)]) {
              changed = true;
              ASSERT_TRUE(i >= rect.i0 && i <= rect.i1 && j >= rect.j0 && j <= rect.j1)
                  << "walk " << walk << " step " << step << " cell " << i << "," << j << " changed outside the rectangle";
            }
        ASSERT_EQ(stock.TakeRemoved(), changed) << "walk " << walk << " step " << step;
      } else {
        to = {at.x + pick(-1, 1), at.y + pick(-1, 1), at.z};
        stock.CutStep(at, to);
        lowerAll(at, to);
      }
      at = to;
    }
    const HeightMap& map = stock.Map();
    for (int32_t j = 0; j < grid.height; ++j)
      for (int32_t i = 0; i < grid.width; ++i)
        ASSERT_EQ(map.At(i, j), reference[static_cast<size_t>(j * grid.width + i)])
            << "walk " << walk << " r " << r << " pitch " << grid.pitch << " cell " << i << "," << j;
  }
}

TEST(StockCut, ReportsRemovedMaterialAndCutsBelowTheBottom) {
  Stock stock = MakeStock({0, 0, 1, 40, 40}, 4);
  stock.CutRun({5, 5, 10}, {35, 35, 10});  // above the material
  EXPECT_FALSE(stock.TakeRemoved());
  EXPECT_TRUE(stock.TakeChanged().Empty());
  stock.CutRun({5, 5, 0}, {35, 35, 0});  // at Z 0: the top stays
  EXPECT_FALSE(stock.TakeRemoved());
  stock.CutRun({5, 20, -2}, {35, 20, -2});
  EXPECT_TRUE(stock.TakeRemoved());
  EXPECT_FALSE(stock.TakeRemoved());  // cleared by asking
  const CellRect changed = stock.TakeChanged();
  EXPECT_LE(changed.i0, 1);
  EXPECT_GE(changed.i1, 39);
  EXPECT_LE(changed.j0, 16);
  EXPECT_GE(changed.j1, 23);
  stock.CutRun({5, 20, -2}, {35, 20, -2});  // the same slot again removes nothing
  EXPECT_FALSE(stock.TakeRemoved());
  EXPECT_FALSE(stock.TakeBelowBottom());
  stock.CutAt({20, 20, -150});
  EXPECT_TRUE(stock.TakeBelowBottom());
  EXPECT_EQ(stock.Map().At(20, 20), 0);  // held at the bottom
}

TEST(HeightMapPlan, GridRespectsItsLimitsAndTheBottomLiesBelowTheDeepestCut) {
  struct Case {
    StockPlan plan;
    int32_t pitch, width, height;
  };
  StockPlan small;
  small.minX = -300, small.minY = -300, small.maxX = 10300, small.maxY = 6300;  // 106 x 66 mm, 0.01 mm cells
  small.maxSide = 1 << 20;
  small.maxCells = int64_t{1} << 40;
  StockPlan fine = small;
  fine.maxSide = 4096;
  fine.maxCells = int64_t{4096} * 4096;
  StockPlan huge;  // the whole 16-bit range, as a million-block program may span
  huge.maxX = 65535, huge.maxY = 65535;
  StockPlan thin;  // a long narrow strip: the side limit rules
  thin.maxX = 100000, thin.maxY = 10;
  StockPlan coarse = fine;
  coarse.minPitch = 5;
  const Case cases[] = {
      {small, 1, 10601, 6601},
      {fine, 3, 3535, 2201},
      {huge, 17, 3856, 3856},
      {thin, 25, 4001, 2},
      {coarse, 5, 2121, 1321},
  };
  for (const Case& c : cases) {
    const StockGrid g = HeightMap::PlanGrid(c.plan);
    EXPECT_EQ(g.pitch, c.pitch);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_LE(int64_t{g.width} * g.height, c.plan.maxCells);
    EXPECT_EQ(g.x0, c.plan.minX);
    EXPECT_GE(int64_t{g.x0} + int64_t{g.width - 1} * g.pitch, c.plan.maxX);
  }
  // The largest map the default limits allow: 4096 x 4096 cells, 32 MiB.
  HeightMap map;
  ASSERT_TRUE(map.Create(HeightMap::PlanGrid(huge), -1100));
  EXPECT_LE(map.Bytes(), size_t{32} << 20);
  StockPlan deep;
  deep.deepestZ = -300;
  EXPECT_EQ(HeightMap::PlanBottom(deep), -400);
  deep.deepestZ = 500;  // nothing cuts: the bottom lies a margin below the top
  EXPECT_EQ(HeightMap::PlanBottom(deep), -100);
  // Heights in the finest unit that keeps the depth within 16 bits: 1100 steps deep, 59 levels a step.
  EXPECT_EQ(map.LevelsPerStep(), 59);
  EXPECT_EQ(map.TopLevel(), 1100 * 59);
  const HeightMapScale scale = ScaleOf(map, 100.0);
  EXPECT_DOUBLE_EQ(scale.cellMm, 0.17);
  EXPECT_DOUBLE_EQ(scale.z0Mm, -11.0);
  EXPECT_DOUBLE_EQ(scale.z0Mm + map.TopLevel() * scale.dzMm, 0.0);
  EXPECT_FALSE(map.Create({0, 0, 1, 10, 10}, 0));  // a stock needs a bottom below its top
}

}  // namespace
}  // namespace cnc::test
