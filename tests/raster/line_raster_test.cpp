// The line rasteriser against its definition: a slow reference decides every pixel on its own (a
// wide pen paints the pixels whose centre lies closer than half the width to the segment, and
// those exactly half the width away above the nearest point or level with it on its left; the
// thin pen the pixel nearest the line in every column or row along the longer axis), on thousands
// of random segments of widths 1 to 300 near, across and beyond the image's edges, in both pen
// modes; and a pen of width w covers exactly w pixels across a level or upright line.
#include "raster/line_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "raster/pixel_canvas.h"

namespace cnc::test {
namespace {

using Int = __int128;

// The pixel at (x, y): 0xffRRGGBB.
uint32_t Pixel(const PixelCanvas& canvas, int x, int y) {
  const PixelRows rows = canvas.Rows();
  return rows.bits[y * rows.stride + x];
}

// Every pixel, row after row.
std::vector<uint32_t> Pixels(const PixelCanvas& canvas) {
  const PixelRows rows = canvas.Rows();
  std::vector<uint32_t> out;
  for (int y = 0; y < rows.height; ++y)
    out.insert(out.end(), rows.bits + y * rows.stride, rows.bits + y * rows.stride + rows.width);
  return out;
}

// On the rim (exactly half the width away) a pixel counts when the way (nx, ny) from the nearest
// point of the segment to it points up (rows grow downwards), or straight left.
bool RimCounts(Int nx, Int ny) {
  return ny < 0 || (ny == 0 && nx < 0);
}

// Distance of the pixel centre (px, py) from the segment, squared, against (w / 2)²: with the foot
// of the perpendicular t = dot / len² clamped to [0, 1], everything multiplied out to integers.
bool InCapsule(Int x1, Int y1, Int x2, Int y2, Int w, Int px, Int py) {
  const Int dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
  const Int u = px - x1, v = py - y1, dot = u * dx + v * dy;
  auto nearEnd = [&](Int nx, Int ny) {
    const Int d4 = 4 * (nx * nx + ny * ny);
    return d4 < w * w || (d4 == w * w && RimCounts(nx, ny));
  };
  if (len2 == 0 || dot <= 0) return nearEnd(u, v);
  if (dot >= len2) return nearEnd(px - x2, py - y2);
  // cross / len is the distance from the line, and the way from the foot to the pixel is
  // cross · (dy, -dx) / len². A cross product beyond 2^60 puts the pixel farther away than any pen
  // reaches (w² · len2 < 2^90 here), and keeps its square inside 128 bits.
  const Int cross = u * dy - v * dx;
  if (cross >= (Int{1} << 60) || cross <= -(Int{1} << 60)) return false;
  const Int d4 = 4 * cross * cross;
  if (d4 != w * w * len2) return d4 < w * w * len2;
  return RimCounts(cross * dy, -cross * dx);
}

// The one-pixel line: along the longer axis a from its smaller end, the pixel b with
// b - b1 = round((a - a1) · db / da), halves upwards.
bool OnThinLine(Int x1, Int y1, Int x2, Int y2, Int px, Int py) {
  const bool steep = (y2 > y1 ? y2 - y1 : y1 - y2) > (x2 > x1 ? x2 - x1 : x1 - x2);
  Int a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const Int a = steep ? py : px, b = steep ? px : py;
  if (a < a1 || a > a2) return false;
  const Int da = a2 - a1, db = b2 - b1;
  if (da == 0) return b == b1;
  const Int twice = 2 * (a - a1) * db;  // 2 · (exact b - b1) · da
  return 2 * (b - b1) * da - da <= twice && twice < 2 * (b - b1) * da + da;
}

struct Segment {
  int x1, y1, x2, y2, width;
};

// Draws one segment on a fresh canvas and compares every pixel with the reference.
// Returns the canvas's pixels, row after row.
std::vector<uint32_t> ExpectSegmentMatchesReference(const Segment& g, TPenMode mode, int kW = 61, int kH = 43) {
  PixelCanvas canvas(kW, kH);
  canvas.SetPenColor(clRed);
  canvas.SetPenWidth(g.width);
  canvas.SetPenMode(mode);
  canvas.MoveTo(g.x1, g.y1);
  canvas.LineTo(g.x2, g.y2);
  const uint32_t painted = mode == pmNotCopy ? 0xFF00FFFF : 0xFFFF0000;
  int wrong = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool expected = g.width <= 1 ? OnThinLine(g.x1, g.y1, g.x2, g.y2, x, y)
                                         : InCapsule(g.x1, g.y1, g.x2, g.y2, g.width, x, y);
      const uint32_t want = expected ? painted : 0xFFFFFFFF;
      if (Pixel(canvas, x, y) != want && ++wrong <= 3) {
        ADD_FAILURE() << "segment (" << g.x1 << ", " << g.y1 << ") - (" << g.x2 << ", " << g.y2
                      << ") width " << g.width << ": pixel (" << x << ", " << y << ") should be "
                      << (expected ? "painted" : "white");
      }
    }
  }
  return Pixels(canvas);
}

TEST(LineRaster, RandomSegmentsMatchTheDistanceRule) {
  std::mt19937 random(20261215);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < 6000; ++i) {
    Segment g;
    // Widths mostly small, as a run's pens are, but every width up to 300 comes up.
    g.width = i % 4 == 0 ? pick(1, 300) : pick(1, 40);
    // Ends in and around the 61 x 43 image: across its edges and wholly beyond them.
    g.x1 = pick(-200, 260);
    g.y1 = pick(-200, 240);
    if (i % 3 == 0) {  // one step, as most of a run's lines are
      g.x2 = g.x1 + pick(-1, 1);
      g.y2 = g.y1 + pick(-1, 1);
    } else if (i % 3 == 1) {  // short
      g.x2 = g.x1 + pick(-12, 12);
      g.y2 = g.y1 + pick(-12, 12);
    } else {
      g.x2 = pick(-200, 260);
      g.y2 = pick(-200, 240);
    }
    ExpectSegmentMatchesReference(g, i % 5 == 0 ? pmNotCopy : pmCopy);
    if (HasFailure()) return;
  }
}

// A pen w pixels wide covers exactly w pixels across a level or upright line and w rows and w
// columns as a dot, for every width from 1 to 300; level, upright and diagonal lines, drawn either
// way, follow the rule in every pixel.
TEST(LineRaster, PenOfWidthWCoversWPixelsAcross) {
  for (int w = 1; w <= 300; ++w) {
    const int size = w + 24, c = size / 2;
    struct Case {
      Segment g;
      bool level, upright;
    };
    const Case cases[] = {
        {{c - 6, c, c + 6, c, w}, true, false},     {{c + 6, c, c - 6, c, w}, true, false},
        {{c, c - 6, c, c + 6, w}, false, true},     {{c, c + 6, c, c - 6, w}, false, true},
        {{c - 6, c - 6, c + 6, c + 6, w}, false, false}, {{c + 6, c - 6, c - 6, c + 6, w}, false, false},
        {{c - 1, c + 2, c + 40, c + 17, w}, false, false}, {{c, c, c, c, w}, true, true},
    };
    for (const Case& k : cases) {
      const std::vector<uint32_t> image = ExpectSegmentMatchesReference(k.g, pmCopy, size, size);
      auto at = [&](int x, int y) { return image[static_cast<size_t>(y) * size + x]; };
      if (HasFailure()) return;
      int down = 0, across = 0;  // painted pixels in the middle column and the middle row
      for (int i = 0; i < size; ++i) {
        down += at(c, i) != 0xFFFFFFFFu;
        across += at(i, c) != 0xFFFFFFFFu;
      }
      if (k.level) {
        EXPECT_EQ(down, w) << "level line, width " << w;
      }
      if (k.upright) {
        EXPECT_EQ(across, w) << "upright line, width " << w;
      }
    }
  }
}

// Cases picked by hand: the pen's rim where 4 · distance² equals width² exactly, axis-parallel and
// diagonal lines, lines along and beyond each edge, dots.
TEST(LineRaster, EdgeCasesMatchTheDistanceRule) {
  const Segment cases[] = {
      {30, 20, 30, 20, 2},   {30, 20, 30, 20, 10},  {30, 20, 31, 20, 10},  {30, 20, 31, 21, 10},
      {30, 20, 34, 23, 10},  {0, 0, 60, 42, 6},     {-5, 21, 70, 21, 9},   {30, -50, 30, 100, 7},
      {-10, -10, -3, -3, 20}, {65, 45, 70, 50, 12}, {0, 42, 60, 42, 3},    {60, 0, 60, 42, 4},
      {-1, 21, -1, 21, 3},   {61, 21, 61, 21, 3},   {10, 10, 50, 11, 1},   {10, 10, 11, 40, 0},
      {50, 30, 10, 12, 1},   {-30, -40, 90, 80, 1}, {5, 5, 5, 5, 1},       {30, 20, 33, 24, 10},
      // Pens wider than the disc table, one reaching just into the image.
      {30, 20, 31, 21, 9001}, {-4000, 21, -4000, 21, 8001}, {-4000, 21, -3990, 30, 8002},
  };
  for (const Segment& g : cases) {
    ExpectSegmentMatchesReference(g, pmCopy);
    ExpectSegmentMatchesReference(g, pmNotCopy);
  }
}

// Ends up to the int range away, as a wrapped or far position gives them: the same rule, worked out
// in 128 bits, for pens of every width up to far wider than the image (a deep zoom's tool).
TEST(LineRaster, FarEndsMatchTheDistanceRule) {
  constexpr int kBig = 2000000000, kFar = 2147483647;
  std::mt19937 random(31);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<Segment> cases = {
      {10, 21, kBig, 21, 4},          {-kFar, 20, kFar, 22, 1},     {30, -kFar, 31, kFar, 9},
      {-kFar, -kFar, kFar, kFar, 7},  {-kFar, kFar, kFar, -kFar, 1}, {kBig, 21, kBig, 21, 200},
      {-kFar, -kFar, kFar, -kFar + 1000, 3}, {30, 20, -1048600, 20, 5}, {30, 20, 30, 1048700, 1},
      {-kBig, 21, 10, 22, 6},         {30, kBig, 31, 0, 1},          {-kFar - 1, -kFar - 1, kFar, kFar, 5},
      {-kFar - 1, 20, kFar, 23, 1},   {25, -kFar - 1, 26, kFar, 1},   {-kFar - 1, 30, kFar, 10, 40},
      // A pen wider than the image with its rim passing through it, and the widest pen there is.
      {-kBig, 20, -499, 20, 1000},    {-kBig, 20, -500, 20, 1000},   {30, kBig, 30, 521, 1000},
      {-kBig, -kBig, -700, -700, 2000}, {kFar, 21, kFar, 21, kFar},  {-kFar - 1, -kFar - 1, kFar, kFar, kFar},
  };
  for (int i = 0; i < 1500; ++i) {
    // One end in or near the image, the other far off in any direction; or both far off on a line
    // through the image.
    const int width = i % 7 == 0 ? pick(200, 30000) : i % 3 == 0 ? pick(1, 200) : pick(1, 12);
    const int x1 = pick(-40, 100), y1 = pick(-40, 80);
    const int far = pick(1 << 20, kBig);
    const int x2 = pick(0, 2) == 0 ? x1 + pick(-40, 40) : (pick(0, 1) == 0 ? -far : far);
    const int y2 = x2 == x1 || std::abs(x2) < far ? (pick(0, 1) == 0 ? -far : far) : pick(-kBig, kBig);
    if (i % 4 == 3) {
      cases.push_back({2 * x1 - x2, 2 * y1 - y2, x2, y2, width});
    } else {
      cases.push_back({x1, y1, x2, y2, width});
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    ExpectSegmentMatchesReference(cases[i], i % 5 == 0 ? pmNotCopy : pmCopy);
    if (HasFailure()) return;
  }
}

// A run draws lines end to end, and a one-step line from where the last one ended leaves out the
// disc that one painted there. The canvas after a random walk of such lines, with jumps, pen
// changes, white rectangles and far ends among them, must equal the rule applied to every
// operation in turn.
TEST(LineRaster, ConnectedLinesMatchTheRuleDrawnInTurn) {
  constexpr int kW = 61, kH = 43;
  std::mt19937 random(99);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int walk = 0; walk < 40; ++walk) {
    PixelCanvas canvas(kW, kH);
    std::vector<uint32_t> want(kW * kH, 0xFFFFFFFFu);
    int x = pick(0, kW - 1), y = pick(0, kH - 1), width = pick(2, 12);
    TColor color = clRed;
    TPenMode mode = pmCopy;
    canvas.SetPenWidth(width);
    canvas.SetPenColor(color);
    canvas.MoveTo(x, y);
    for (int op = 0; op < 300; ++op) {
      const int what = pick(0, 99);
      if (what < 3) {  // a jump
        x = pick(-10, kW + 10);
        y = pick(-10, kH + 10);
        canvas.MoveTo(x, y);
        continue;
      }
      if (what < 6) {
        // Now and then a pen far wider than the image: from beside it, it reaches in.
        width = pick(0, 3) == 0 ? pick(0, 1) : pick(0, 3) == 0 ? pick(1000, 3000) : pick(2, 300);
        canvas.SetPenWidth(width);
      } else if (what < 8) {
        color = pick(0, 1) == 0 ? clBlue : clRed;
        canvas.SetPenColor(color);
      } else if (what < 10) {
        mode = mode == pmCopy ? pmNotCopy : pmCopy;
        canvas.SetPenMode(mode);
      } else if (what < 11) {
        const int x1 = pick(-5, kW + 5), y1 = pick(-5, kH + 5), x2 = pick(-5, kW + 5), y2 = pick(-5, kH + 5);
        canvas.FillRect(x1, y1, x2, y2);
        for (int py = std::max(0, std::min(y1, y2 - 1)); py <= std::min(kH - 1, std::max(y1, y2 - 1)); ++py)
          for (int px = std::max(0, std::min(x1, x2 - 1)); px <= std::min(kW - 1, std::max(x1, x2 - 1)); ++px)
            want[py * kW + px] = 0xFFFFFFFFu;
        continue;
      }
      int nx = x + pick(-1, 1), ny = y + pick(-1, 1);
      if (std::abs(x) > kW + 2000) {  // back from far away: into the image or beside it
        nx = pick(0, 1) == 0 ? pick(0, kW - 1) : pick(-1500, -700);
        ny = pick(0, kH - 1);
      } else if (what >= 97) {  // now and then a line to far away
        nx = pick(0, 1) == 0 ? -2000000000 : 2000000000;
        ny = pick(-kH, 2 * kH);
      } else if (what >= 90) {
        nx = x + pick(-15, 15);
        ny = y + pick(-15, 15);
      }
      canvas.LineTo(nx, ny);
      const uint32_t rgb = (color == clRed ? 0xFF0000u : 0x0000FFu);
      const uint32_t value = 0xFF000000u | (mode == pmNotCopy ? ~rgb & 0xFFFFFFu : rgb);
      for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px)
          if (width <= 1 ? OnThinLine(x, y, nx, ny, px, py) : InCapsule(x, y, nx, ny, width, px, py))
            want[py * kW + px] = value;
      x = nx;
      y = ny;
    }
    for (int py = 0; py < kH; ++py)
      for (int px = 0; px < kW; ++px)
        ASSERT_EQ(Pixel(canvas, px, py), want[py * kW + px]) << "walk " << walk << " pixel " << px << ", " << py;
  }
}

// A one-step line leaves out its first disc only while that disc still holds its colour: a far
// line paints its end disc at the pen's own width, and a white rectangle may have covered the disc
// since, after which the next line paints its whole first disc.
TEST(LineRaster, ALineAfterAFarOneOrARectanglePaintsItsWholeFirstDisc) {
  PixelCanvas canvas(61, 43);
  canvas.SetPenColor(clRed);
  canvas.SetPenWidth(1000);
  canvas.MoveTo(-2000000000, 20);
  canvas.LineTo(-499, 20);  // its end disc, 1000 wide round (-499, 20), reaches (0, 20)
  EXPECT_EQ(Pixel(canvas, 0, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(canvas, 1, 20), 0xFFFFFFFFu);  // on the rim, right of the end: not painted
  canvas.LineTo(-498, 20);  // one step on: one column more
  EXPECT_EQ(Pixel(canvas, 1, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(canvas, 2, 20), 0xFFFFFFFFu);

  canvas.SetPenWidth(9);
  canvas.MoveTo(30, 20);
  canvas.LineTo(31, 20);
  canvas.FillRect(0, 0, 61, 43);
  canvas.LineTo(32, 20);  // the disc round (31, 20) again, and one column more
  EXPECT_EQ(Pixel(canvas, 27, 20), 0xFFFF0000u);
  EXPECT_EQ(Pixel(canvas, 26, 20), 0xFFFFFFFFu);
}

// A pen wider than the step table (the drawing of a tiny part with a large tool): single steps and
// short lines whose rim crosses the image, and ones whose painted disc already holds all of it,
// each against the distance rule for every pixel.
TEST(LineRaster, WidePenStepsMatchTheDistanceRule) {
  constexpr int kW = 61, kH = 43;
  std::mt19937 random(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (const int width : {40, 1025, 1500, 2048, 3001, 5000}) {
    PixelCanvas canvas(kW, kH);
    std::vector<uint32_t> want(kW * kH, 0xFFFFFFFFu);
    canvas.SetPenColor(clRed);
    canvas.SetPenWidth(width);
    // From where the rim just reaches the image's left edge, through the image and beyond.
    int x = -width / 2 - 3, y = pick(0, kH - 1);
    canvas.MoveTo(x, y);
    for (int op = 0; op < 2 * kW + width / 2; ++op) {
      // Mostly single steps; now and then a few pixels at once (a step at a deep zoom).
      const bool longer = pick(0, 4) == 0;
      const int nx = longer ? x + pick(0, 4) : pick(0, 3) == 0 ? x : x + 1;
      const int ny = y + (longer ? pick(-3, 3) : pick(-1, 1));
      canvas.LineTo(nx, ny);
      for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px)
          if (InCapsule(x, y, nx, ny, width, px, py)) want[py * kW + px] = 0xFFFF0000u;
      x = nx;
      y = ny;
      if (op % 50 == 0 || op < 80) {
        for (int py = 0; py < kH; ++py)
          for (int px = 0; px < kW; ++px)
            ASSERT_EQ(Pixel(canvas, px, py), want[py * kW + px]) << "width " << width << " step " << op << " pixel " << px << ", " << py;
      }
    }
  }
}

// A line drawn one way and back gives the same pixels.
TEST(LineRaster, DirectionDoesNotMatter) {
  std::mt19937 random(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < 500; ++i) {
    const int x1 = pick(-20, 80), y1 = pick(-20, 60), x2 = pick(-20, 80), y2 = pick(-20, 60);
    const int width = pick(0, 25);
    PixelCanvas forward(61, 43), back(61, 43);
    forward.SetPenWidth(width);
    back.SetPenWidth(width);
    forward.MoveTo(x1, y1);
    forward.LineTo(x2, y2);
    back.MoveTo(x2, y2);
    back.LineTo(x1, y1);
    ASSERT_EQ(Pixels(forward), Pixels(back)) << x1 << "," << y1 << " " << x2 << "," << y2 << " w" << width;
  }
}

}  // namespace
}  // namespace cnc::test
