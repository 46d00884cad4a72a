// The depth view's pixels: per pixel the deepest level it covers, then relief shading from the
// levels of its neighbours (a Lambert light from the upper left) over the depth colour; the legend
// drawn with a small built-in font of the characters it needs.
#include "stock/depth_view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace cnc {
namespace {

constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kUncut = 0xffcdcdc6;  // the material's untouched top

uint32_t Rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
  return 0xff000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}

uint32_t Scale(uint32_t colour, double f) {
  return Rgb(((colour >> 16) & 0xff) * f, ((colour >> 8) & 0xff) * f, (colour & 0xff) * f);
}

// The ramp's stops from the shallowest cut (0) to the deepest (1).
struct Stop {
  double at, r, g, b;
};
constexpr std::array<Stop, 5> kRamp = {{
    {0.00, 252, 232, 130},  // pale yellow
    {0.25, 246, 165, 60},   // orange
    {0.50, 216, 72, 58},    // red
    {0.75, 136, 42, 124},   // purple
    {1.00, 36, 32, 108},    // dark blue
}};

uint32_t RampColour(double f) {
  f = std::clamp(f, 0.0, 1.0);
  for (size_t k = 1; k < kRamp.size(); ++k) {
    if (f <= kRamp[k].at) {
      const Stop& a = kRamp[k - 1];
      const Stop& b = kRamp[k];
      const double t = (f - a.at) / (b.at - a.at);
      return Rgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
    }
  }
  return Rgb(kRamp.back().r, kRamp.back().g, kRamp.back().b);
}

// 5 x 7 glyphs, one row a byte from the top, the leftmost column the highest of five bits.
struct Glyph {
  char c;
  std::array<uint8_t, 7> rows;
};
constexpr std::array<Glyph, 20> kFont = {{
    {'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}},
    {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
    {'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}},
    {'3', {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
    {'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}},
    {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
    {'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}},
    {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}},
    {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c}},
    {'-', {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00}},
    {'m', {0x00, 0x00, 0x1a, 0x15, 0x15, 0x15, 0x15}},
    {'Z', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f}},
    {'d', {0x01, 0x01, 0x0d, 0x13, 0x11, 0x11, 0x0f}},
    {'e', {0x00, 0x00, 0x0e, 0x11, 0x1f, 0x10, 0x0e}},
    {'p', {0x00, 0x00, 0x1e, 0x11, 0x1e, 0x10, 0x10}},
    {'t', {0x08, 0x08, 0x1c, 0x08, 0x08, 0x09, 0x06}},
    {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
}};

// Writes `text` with its top left at (x, y), each font pixel `scale` pixels square, clipped to the
// box [0, w) x [0, h). Returns the width written.
int DrawText(uint32_t* pixels, int64_t stride, int w, int h, int x, int y, const std::string& text, int scale,
             uint32_t colour) {
  int at = x;
  for (char c : text) {
    const Glyph* glyph = nullptr;
    for (const Glyph& g : kFont)
      if (g.c == c) glyph = &g;
    if (glyph != nullptr) {
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
          if (((glyph->rows[static_cast<size_t>(row)] >> (4 - col)) & 1) == 0) continue;
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) {
              const int px = at + col * scale + sx, py = y + row * scale + sy;
              if (px >= 0 && py >= 0 && px < w && py < h) pixels[py * stride + px] = colour;
            }
        }
    }
    at += 6 * scale;
  }
  return at - x;
}

// "-2.35": millimetres with two decimals, locale-free.
std::string Millimetres(double mm) {
  std::array<char, 32> buf;
  if (std::fabs(mm) < 0.005) mm = 0;  // no "-0.00"
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), mm, std::chars_format::fixed, 2);
  return std::string(buf.data(), r.ptr);
}

}  // namespace

DepthRange RangeOf(const HeightMap& map) { return {map.TopLevel(), map.LowestLevel()}; }

DepthViewport FitViewport(const HeightMap& map, int width, int height) {
  const StockGrid& g = map.Grid();
  // The cells' squares reach half a pitch beyond the outer centres.
  const double spanX = static_cast<double>(g.width) * g.pitch, spanY = static_cast<double>(g.height) * g.pitch;
  DepthViewport v;
  v.stepsPerPixel = std::max(spanX / std::max(width, 1), spanY / std::max(height, 1));
  if (!(v.stepsPerPixel > 0)) v.stepsPerPixel = 1;
  v.originX = g.x0 - g.pitch / 2.0 - (width * v.stepsPerPixel - spanX) / 2;
  v.originY = g.y0 - g.pitch / 2.0 - (height * v.stepsPerPixel - spanY) / 2;
  return v;
}

uint32_t DepthColour(const DepthRange& range, uint16_t level) {
  if (level >= range.top) return kUncut;
  const double span = std::max<double>(range.top - range.deepest, 1);
  return RampColour((range.top - level) / span);
}

void RenderDepth(const HeightMap& map, const DepthRange& range, const DepthViewport& view, uint32_t* pixels, int width,
                 int height, int64_t stride) {
  if (width <= 0 || height <= 0) return;
  const StockGrid& g = map.Grid();
  // Each pixel's deepest level (-1 beyond the map), rows from the top.
  std::vector<int32_t> level(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
  // Cell columns each pixel column covers: the cells whose centres lie in the pixel's span, or the
  // nearest when the pixel is narrower than a cell.
  auto cells = [&](double lo, double hi, int32_t n, int32_t origin, int32_t& c0, int32_t& c1) {
    c0 = static_cast<int32_t>(std::ceil((lo - origin) / g.pitch));
    c1 = static_cast<int32_t>(std::ceil((hi - origin) / g.pitch)) - 1;
    if (c0 > c1) c0 = c1 = static_cast<int32_t>(std::floor(((lo + hi) / 2 - origin) / g.pitch + 0.5));
    if (c1 < 0 || c0 >= n) return false;
    c0 = std::max(c0, 0);
    c1 = std::min(c1, n - 1);
    return true;
  };
  std::vector<int32_t> col0(static_cast<size_t>(width)), col1(static_cast<size_t>(width));
  std::vector<uint8_t> colIn(static_cast<size_t>(width));
  for (int px = 0; px < width; ++px) {
    const double lo = view.originX + px * view.stepsPerPixel;
    colIn[static_cast<size_t>(px)] =
        cells(lo, lo + view.stepsPerPixel, g.width, g.x0, col0[static_cast<size_t>(px)], col1[static_cast<size_t>(px)]);
  }
  for (int py = 0; py < height; ++py) {
    const double lo = view.originY + (height - 1 - py) * view.stepsPerPixel;
    int32_t r0, r1;
    if (!cells(lo, lo + view.stepsPerPixel, g.height, g.y0, r0, r1)) continue;
    int32_t* out = level.data() + static_cast<size_t>(py) * static_cast<size_t>(width);
    for (int px = 0; px < width; ++px) {
      if (!colIn[static_cast<size_t>(px)]) continue;
      int32_t deepest = -1;  // the most any of the pixel's cells is cut below the top
      for (int32_t j = r0; j <= r1; ++j) {
        const uint16_t* row = map.DepthRow(j);
        for (int32_t i = col0[static_cast<size_t>(px)]; i <= col1[static_cast<size_t>(px)]; ++i)
          deepest = std::max<int32_t>(deepest, row[i]);
      }
      out[px] = deepest < 0 ? 65535 : map.TopLevel() - deepest;
    }
  }
  // The surface's slope from the neighbouring pixels' levels, in steps of height per step across.
  const double levelToSteps = 1.0 / map.LevelsPerStep();
  const double across = 2 * std::max(view.stepsPerPixel, static_cast<double>(g.pitch) / 2);
  const double lx = -1, ly = 1, lz = 1.4, ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  const double flat = 0.35 + 0.65 * lz / ln;
  auto at = [&](int px, int py, int32_t fallback) {
    px = std::clamp(px, 0, width - 1);
    py = std::clamp(py, 0, height - 1);
    const int32_t v = level[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
    return v < 0 ? fallback : v;
  };
  for (int py = 0; py < height; ++py) {
    uint32_t* out = pixels + py * stride;
    for (int px = 0; px < width; ++px) {
      const int32_t here = level[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
      if (here < 0) {
        out[px] = kWhite;
        continue;
      }
      // Image rows grow downwards, Y upwards.
      const double gx = (at(px + 1, py, here) - at(px - 1, py, here)) * levelToSteps / across;
      const double gy = (at(px, py - 1, here) - at(px, py + 1, here)) * levelToSteps / across;
      const double nl = (-gx * lx - gy * ly + lz) / (std::sqrt(gx * gx + gy * gy + 1) * ln);
      const double shade = (0.35 + 0.65 * std::max(nl, 0.0)) / flat;
      out[px] = Scale(DepthColour(range, static_cast<uint16_t>(here)), shade);
    }
  }
}

void DrawDepthLegend(const HeightMap& map, const DepthRange& range, double stepsPerMm, uint32_t* pixels,
                     int64_t stride, int x, int y, int width, int height) {
  for (int py = y; py < y + height; ++py)
    std::fill(pixels + py * stride + x, pixels + py * stride + x + width, kWhite);
  const int scale = height >= 400 ? 2 : 1;
  const int lineH = 7 * scale;
  uint32_t* box = pixels + y * stride + x;
  DrawText(box, stride, width, height, 4 * scale, 4 * scale, "Z mm", scale, kBlack);
  const int barX = 4 * scale, barW = 8 * scale, barTop = 4 * scale + lineH * 2, barBottom = height - 2 * lineH;
  if (barBottom - barTop < 8) return;
  const double topMm = map.ZOfLevel(range.top) / stepsPerMm;
  const double deepMm = map.ZOfLevel(range.deepest) / stepsPerMm;
  for (int py = barTop; py <= barBottom; ++py) {
    const double f = static_cast<double>(py - barTop) / (barBottom - barTop);
    const uint32_t colour = range.deepest >= range.top ? kUncut : RampColour(f);
    for (int px = barX; px < barX + barW && px < width; ++px) box[py * stride + px] = colour;
  }
  // Five labels from the top (Z 0) to the deepest cut, each beside a tick.
  const int ticks = range.deepest >= range.top ? 1 : 5;
  for (int k = 0; k < ticks; ++k) {
    const double f = ticks == 1 ? 0 : static_cast<double>(k) / (ticks - 1);
    const int py = barTop + static_cast<int>(std::lround(f * (barBottom - barTop)));
    for (int px = barX + barW; px < barX + barW + 3 * scale && px < width; ++px) box[py * stride + px] = kBlack;
    DrawText(box, stride, width, height, barX + barW + 5 * scale, py - lineH / 2,
             Millimetres(topMm + (deepMm - topMm) * f), scale, kBlack);
  }
  // The uncut top's own swatch below the bar.
  const int swatchY = barBottom + lineH / 2 + 2;
  for (int py = swatchY; py < swatchY + lineH && py < height; ++py)
    for (int px = barX; px < barX + barW; ++px) box[py * stride + px] = kUncut;
}

DepthImage RenderDepthImage(const HeightMap& map, double stepsPerMm, int width, int height) {
  DepthImage image;
  image.width = std::max(width, 1);
  image.height = std::max(height, 1);
  image.pixels.assign(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), kWhite);
  const int legendW = std::min(image.width / 3, image.height >= 400 ? 150 : 80);
  const int mapW = image.width - legendW;
  const DepthRange range = RangeOf(map);
  if (mapW > 0) RenderDepth(map, range, FitViewport(map, mapW, image.height), image.pixels.data(), mapW, image.height, image.width);
  if (legendW > 0)
    DrawDepthLegend(map, range, stepsPerMm, image.pixels.data(), image.width, mapW, 0, legendW, image.height);
  return image;
}

std::string DepthText(const HeightMap& map, double x, double y, double stepsPerMm) {
  int32_t i, j;
  if (!map.CellAt(x, y, i, j)) return {};
  return "Z " + Millimetres(map.ZOfLevel(map.At(i, j)) / stepsPerMm);
}

}  // namespace cnc
