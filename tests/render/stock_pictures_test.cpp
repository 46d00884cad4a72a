// The stock's pictures: the 16-bit height map PNG read back by Qt's own PNG reader, the depth view
// (colours, light from the upper left, legend) and the 3D view's mesh (each vertex the deepest of
// its cells), each against values worked out here.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "raster/png_file.h"
#include "render/stock_mesh.h"
#include "stock/depth_view.h"
#include "stock/stock.h"

namespace cnc::test {
namespace {

// A plate 0 .. 200 x 0 .. 120 steps, pitch 2, 1 mm (100 steps) deep, with a square pocket 40 steps
// deep from (60, 40) to (140, 80) cut by a tool of radius 10.
Stock PocketStock() {
  Stock stock;
  EXPECT_TRUE(stock.Create({0, 0, 2, 101, 61}, -100, 1));
  stock.SetTool(10, ToolEnd::Flat);
  for (int32_t y = 50; y <= 70; y += 10) stock.CutRun({70, y, -40}, {130, y, -40});
  return stock;
}

QImage Decode(const std::string& png) {
  return QImage::fromData(QByteArray(png.data(), static_cast<qsizetype>(png.size())), "PNG");
}

TEST(HeightMapPng, QtReadsEverySampleBackTopRowFirst) {
  Stock stock;
  ASSERT_TRUE(stock.Create({0, 0, 1, 37, 23}, -1000, 64));
  // Levels of every kind: random cuts, so the samples use both bytes.
  std::mt19937 rng(3);
  for (int k = 0; k < 30; ++k) {
    stock.SetTool(static_cast<int32_t>(rng() % 6 + 1), k % 2 ? ToolEnd::Ball : ToolEnd::Flat);
    stock.CutRun({static_cast<int32_t>(rng() % 37), static_cast<int32_t>(rng() % 23), -static_cast<int32_t>(rng() % 1000)},
                 {static_cast<int32_t>(rng() % 37), static_cast<int32_t>(rng() % 23), 0});
  }
  const HeightMap& map = stock.Map();
  const std::string png = EncodePngGrey16(map.Width(), map.Height(), [&map](int y, uint16_t* levels) {
    map.LevelsOfRow(map.Height() - 1 - y, levels);
  });
  const QImage image = Decode(png);
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image.format(), QImage::Format_Grayscale16);
  ASSERT_EQ(image.width(), map.Width());
  ASSERT_EQ(image.height(), map.Height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const uint16_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      ASSERT_EQ(line[x], map.At(x, map.Height() - 1 - y)) << x << "," << y;  // the first row is the top
  }
}

TEST(DepthView, ColoursByDepthWithLightFromTheUpperLeftAndALegend) {
  Stock stock = PocketStock();
  const HeightMap& map = stock.Map();
  const DepthRange range = RangeOf(map);
  EXPECT_EQ(range.deepest, 60);  // -40 steps over a bottom at -100
  // One pixel a cell, the image's top row the map's top row.
  std::vector<uint32_t> pixels(101 * 61);
  DepthViewport view;
  view.originX = -1;
  view.originY = -1;
  view.stepsPerPixel = 2;
  RenderDepth(map, range, view, pixels.data(), 101, 61, 101);
  auto pixel = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>((60 - y / 2) * 101 + x / 2)]; };
  // Flat places keep their colour: the top, the pocket's floor (the deepest colour).
  EXPECT_EQ(pixel(20, 20), DepthColour(range, map.TopLevel()));
  EXPECT_EQ(pixel(100, 60), DepthColour(range, 60));
  EXPECT_NE(DepthColour(range, 60), DepthColour(range, map.TopLevel()));
  // The pocket spans x 60 .. 139: its right wall faces the light (left), its left wall turns away.
  auto brightness = [](uint32_t c) { return ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff); };
  EXPECT_GT(brightness(pixel(138, 60)), brightness(pixel(60, 60)));
  EXPECT_LT(brightness(pixel(60, 60)), brightness(pixel(100, 60)));
  // Its top wall (y 79) faces down, away from the light above; the bottom wall faces it.
  EXPECT_GT(brightness(pixel(100, 40)), brightness(pixel(100, 78)));

  const DepthImage image = RenderDepthImage(map, 100.0, 300, 120);
  ASSERT_EQ(image.pixels.size(), size_t{300} * 120);
  // The legend strip on the right holds black text and the ramp's colours.
  int black = 0, deepest = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 220; x < 300; ++x) {
      const uint32_t c = image.pixels[static_cast<size_t>(y * 300 + x)];
      black += c == 0xff000000u;
      deepest += c == DepthColour(range, range.deepest);
    }
  EXPECT_GT(black, 100);
  EXPECT_GT(deepest, 5);
  EXPECT_EQ(DepthText(map, 100, 60, 100), "Z -0.40");
  EXPECT_EQ(DepthText(map, 10, 10, 100), "Z 0.00");
  EXPECT_EQ(DepthText(map, 500, 10, 100), "");
}

TEST(StockMeshTest, EachVertexIsTheDeepestOfItsCells) {
  Stock stock = PocketStock();
  const HeightMap& map = stock.Map();
  for (int32_t stride : {1, 2, 3, 7}) {
    SCOPED_TRACE(stride);
    StockMesh mesh;
    mesh.Build(map, stride);
    ASSERT_EQ(mesh.Columns(), (101 - 1 + stride - 1) / stride + 1);
    ASSERT_EQ(mesh.Rows(), (61 - 1 + stride - 1) / stride + 1);
    for (int32_t r = 0; r < mesh.Rows(); ++r)
      for (int32_t c = 0; c < mesh.Columns(); ++c) {
        const int32_t ci = std::min(c * stride, 100), cj = std::min(r * stride, 60);
        int32_t deepest = 65535;
        for (int32_t j = cj - stride / 2; j < cj - stride / 2 + stride; ++j)
          for (int32_t i = ci - stride / 2; i < ci - stride / 2 + stride; ++i)
            if (i >= 0 && j >= 0 && i <= 100 && j <= 60) deepest = std::min<int32_t>(deepest, map.At(i, j));
        const MeshVertex& v = mesh.Vertices()[static_cast<size_t>(r * mesh.Columns() + c)];
        ASSERT_FLOAT_EQ(v.z, static_cast<float>(map.ZOfLevel(deepest))) << c << "," << r;
        ASSERT_FLOAT_EQ(v.x, static_cast<float>(ci * 2));
        ASSERT_FLOAT_EQ(v.y, static_cast<float>(cj * 2));
      }
    // Two triangles a square of the surface, then the sides and the bottom.
    EXPECT_GT(mesh.Indices().size(), static_cast<size_t>((mesh.Columns() - 1) * (mesh.Rows() - 1) * 6));
  }
  // An update after a new cut gives what a build from scratch gives.
  StockMesh updated;
  updated.Build(map, 3);
  stock.TakeChanged();
  stock.CutRun({20, 20, -30}, {40, 30, -30});
  int32_t first, last;
  ASSERT_TRUE(updated.Update(map, stock.TakeChanged(), first, last));
  StockMesh fresh;
  fresh.Build(map, 3);
  ASSERT_EQ(updated.Vertices().size(), fresh.Vertices().size());
  for (size_t k = 0; k < fresh.Vertices().size(); ++k) {
    ASSERT_EQ(updated.Vertices()[k].z, fresh.Vertices()[k].z) << k;
    ASSERT_EQ(updated.Vertices()[k].nx, fresh.Vertices()[k].nx) << k;
    ASSERT_EQ(updated.Vertices()[k].rgba, fresh.Vertices()[k].rgba) << k;
  }
  // The stride a budget allows.
  HeightMap big;
  ASSERT_TRUE(big.Create({0, 0, 1, 4096, 4096}, -100));
  const int32_t stride = StockMesh::StrideFor(big, 40000);
  const int64_t side = (4096 - 1 + stride - 1) / stride + 1;
  EXPECT_LE(side * side, 40000);
  const int64_t finer = (4096 - 1 + stride - 2) / (stride - 1) + 1;
  EXPECT_GT(finer * finer, 40000);
}

}  // namespace
}  // namespace cnc::test
