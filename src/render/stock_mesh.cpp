// The 3D view's mesh of the stock: a grid of vertices over the height map, two triangles a square,
// then the four sides (from the surface's edge down to the bottom) and the bottom.
#include "render/stock_mesh.h"

#include <algorithm>
#include <cmath>

#include "stock/depth_view.h"

namespace cnc {
namespace {

// 0xffRRGGBB as the bytes R, G, B, A in memory (a little-endian word 0xAABBGGRR).
uint32_t ToRgba(uint32_t argb) {
  return 0xff000000u | ((argb & 0xff) << 16) | (argb & 0xff00) | ((argb >> 16) & 0xff);
}

uint32_t Darker(uint32_t argb, double f) {
  const auto c = [&](int shift) { return static_cast<uint32_t>(((argb >> shift) & 0xff) * f) << shift; };
  return 0xff000000u | c(16) | c(8) | c(0);
}

}  // namespace

int32_t StockMesh::StrideFor(const HeightMap& map, int64_t maxVertices) {
  auto count = [&](int32_t s) {
    return (int64_t{(map.Width() - 1 + s - 1) / s} + 1) * (int64_t{(map.Height() - 1 + s - 1) / s} + 1);
  };
  // The estimate from the area, then the next stride up until the budget holds.
  auto stride = static_cast<int32_t>(std::max(
      1.0, std::floor(std::sqrt(static_cast<double>(map.Width()) * map.Height() / std::max<int64_t>(maxVertices, 1)))));
  while (count(stride) > maxVertices && stride < std::max(map.Width(), map.Height())) ++stride;
  return stride;
}

// The deepest level of the cells round each vertex of surface row r.
void StockMesh::LevelsOfRow(const HeightMap& map, int32_t r, std::vector<int32_t>& out) const {
  const int32_t half = stride_ / 2;
  const int32_t cj = std::min(r * stride_, map.Height() - 1);
  const int32_t j0 = std::max(cj - half, 0), j1 = std::min(cj + (stride_ - 1 - half), map.Height() - 1);
  // The most each vertex's cells are cut below the top first, then as levels.
  out.assign(static_cast<size_t>(cols_), -1);
  for (int32_t j = j0; j <= j1; ++j) {
    const uint16_t* row = map.DepthRow(j);
    for (int32_t c = 0; c < cols_; ++c) {
      const int32_t ci = std::min(c * stride_, map.Width() - 1);
      const int32_t i0 = std::max(ci - half, 0), i1 = std::min(ci + (stride_ - 1 - half), map.Width() - 1);
      int32_t deepest = out[static_cast<size_t>(c)];
      for (int32_t i = i0; i <= i1; ++i) deepest = std::max<int32_t>(deepest, row[i]);
      out[static_cast<size_t>(c)] = deepest;
    }
  }
  for (int32_t& v : out) v = v < 0 ? 65535 : map.TopLevel() - v;
}

// Positions, normals and colours of surface row r from the levels of it and its neighbours.
void StockMesh::SurfaceRow(const HeightMap& map, int32_t r, const std::vector<int32_t>&) {
  const StockGrid& g = map.Grid();
  const DepthRange range{top_, deepest_};
  auto level = [&](int32_t c, int32_t rr) {
    c = std::clamp(c, 0, cols_ - 1);
    rr = std::clamp(rr, 0, rows_ - 1);
    return levels_[static_cast<size_t>(rr) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
  };
  auto cellX = [&](int32_t c) { return std::min(std::clamp(c, 0, cols_ - 1) * stride_, g.width - 1); };
  auto cellY = [&](int32_t rr) { return std::min(std::clamp(rr, 0, rows_ - 1) * stride_, g.height - 1); };
  const double levelsPerStep = map.LevelsPerStep();
  const int32_t cj = cellY(r);
  const double spanY = static_cast<double>(cellY(r + 1) - cellY(r - 1)) * g.pitch;
  for (int32_t c = 0; c < cols_; ++c) {
    const int32_t here = level(c, r);
    MeshVertex& v = vertices_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
    v.x = static_cast<float>(g.x0 + static_cast<double>(cellX(c)) * g.pitch);
    v.y = static_cast<float>(g.y0 + static_cast<double>(cj) * g.pitch);
    v.z = static_cast<float>(map.ZOfLevel(here));
    const double spanX = static_cast<double>(cellX(c + 1) - cellX(c - 1)) * g.pitch;
    // Sobel's differences: a wall along the grid's staircase gets one smooth normal, not a comb.
    const double dX = (level(c + 1, r - 1) + 2.0 * level(c + 1, r) + level(c + 1, r + 1)) -
                      (level(c - 1, r - 1) + 2.0 * level(c - 1, r) + level(c - 1, r + 1));
    const double dY = (level(c - 1, r + 1) + 2.0 * level(c, r + 1) + level(c + 1, r + 1)) -
                      (level(c - 1, r - 1) + 2.0 * level(c, r - 1) + level(c + 1, r - 1));
    const double gx = spanX > 0 ? dX / 4 / levelsPerStep / spanX : 0;
    const double gy = spanY > 0 ? dY / 4 / levelsPerStep / spanY : 0;
    const double n = std::sqrt(gx * gx + gy * gy + 1);
    v.nx = static_cast<float>(-gx / n);
    v.ny = static_cast<float>(-gy / n);
    v.nz = static_cast<float>(1 / n);
    v.rgba = ToRgba(DepthColour(range, static_cast<uint16_t>(here)));
  }
}

void StockMesh::Build(const HeightMap& map, int32_t stride) {
  vertices_.clear();
  indices_.clear();
  levels_.clear();
  cols_ = rows_ = 0;
  if (map.Empty()) return;
  stride_ = std::max(stride, 1);
  cols_ = (map.Width() - 1 + stride_ - 1) / stride_ + 1;
  rows_ = (map.Height() - 1 + stride_ - 1) / stride_ + 1;
  levels_.resize(SurfaceVertices());
  std::vector<int32_t> row;
  deepest_ = map.TopLevel();
  for (int32_t r = 0; r < rows_; ++r) {
    LevelsOfRow(map, r, row);
    std::copy(row.begin(), row.end(), levels_.begin() + static_cast<ptrdiff_t>(r) * cols_);
    for (int32_t l : row) deepest_ = static_cast<uint16_t>(std::min<int32_t>(deepest_, l));
  }
  top_ = map.TopLevel();
  vertices_.resize(SurfaceVertices());
  for (int32_t r = 0; r < rows_; ++r) SurfaceRow(map, r, levels_);
  indices_.reserve(static_cast<size_t>(cols_ - 1) * static_cast<size_t>(std::max(rows_ - 1, 0)) * 6);
  for (int32_t r = 0; r + 1 < rows_; ++r)
    for (int32_t c = 0; c + 1 < cols_; ++c) {
      const auto a = static_cast<uint32_t>(r * cols_ + c), b = a + 1, d = a + static_cast<uint32_t>(cols_), e = d + 1;
      indices_.insert(indices_.end(), {a, b, e, a, e, d});
    }
  Sides(map);
}

// Each side: a strip from the surface's edge down to the bottom, facing out; then the bottom.
void StockMesh::Sides(const HeightMap& map) {
  const float bottom = static_cast<float>(map.BottomZ());
  const uint32_t side = ToRgba(Darker(DepthColour({top_, deepest_}, top_), 0.85));
  vertices_.reserve(SurfaceVertices() + 4 * static_cast<size_t>(cols_ + rows_) + 4);
  auto edge = [&](int32_t c0, int32_t r0, int32_t dc, int32_t dr, int32_t n, float nx, float ny) {
    const auto first = static_cast<uint32_t>(vertices_.size());
    for (int32_t k = 0; k < n; ++k) {
      const MeshVertex s = vertices_[static_cast<size_t>((r0 + k * dr) * cols_ + (c0 + k * dc))];  // a copy: the vector grows
      vertices_.push_back({s.x, s.y, s.z, nx, ny, 0, side});
      vertices_.push_back({s.x, s.y, bottom, nx, ny, 0, side});
    }
    for (int32_t k = 0; k + 1 < n; ++k) {
      const uint32_t a = first + static_cast<uint32_t>(2 * k);
      indices_.insert(indices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
  };
  edge(0, 0, 1, 0, cols_, 0, -1);              // front (lowest Y)
  edge(0, rows_ - 1, 1, 0, cols_, 0, 1);       // back
  edge(0, 0, 0, 1, rows_, -1, 0);              // left
  edge(cols_ - 1, 0, 0, 1, rows_, 1, 0);       // right
  const MeshVertex lo = vertices_.front();
  const MeshVertex hi = vertices_[SurfaceVertices() - 1];
  const auto first = static_cast<uint32_t>(vertices_.size());
  const uint32_t under = ToRgba(Darker(DepthColour({top_, deepest_}, top_), 0.6));
  for (float y : {lo.y, hi.y})
    for (float x : {lo.x, hi.x}) vertices_.push_back({x, y, bottom, 0, 0, -1, under});
  indices_.insert(indices_.end(), {first, first + 2, first + 3, first, first + 3, first + 1});
}

bool StockMesh::Update(const HeightMap& map, const CellRect& changed, int32_t& firstRow, int32_t& lastRow) {
  if (changed.Empty() || levels_.empty()) return false;
  const int32_t half = stride_ / 2;
  // Vertex rows and columns whose blocks hold a changed cell.
  const int32_t r0 = std::max((changed.j0 - (stride_ - 1 - half) + stride_ - 1) / stride_, 0);
  const int32_t r1 = std::min((changed.j1 + half) / stride_ + 1, rows_ - 1);
  std::vector<int32_t> row;
  int32_t deepest = deepest_;
  for (int32_t r = r0; r <= r1; ++r) {
    LevelsOfRow(map, r, row);
    std::copy(row.begin(), row.end(), levels_.begin() + static_cast<ptrdiff_t>(r) * cols_);
    for (int32_t l : row) deepest = std::min(deepest, l);
  }
  if (deepest < deepest_) {
    // A new deepest level recolours everything.
    Build(map, stride_);
    firstRow = 0;
    lastRow = rows_ - 1;
    return true;
  }
  firstRow = std::max(r0 - 1, 0);
  lastRow = std::min(r1 + 1, rows_ - 1);
  for (int32_t r = firstRow; r <= lastRow; ++r) SurfaceRow(map, r, levels_);
  // The sides follow the surface's edge: redone whole (a few thousand vertices).
  vertices_.resize(SurfaceVertices());
  indices_.resize(static_cast<size_t>(cols_ - 1) * static_cast<size_t>(std::max(rows_ - 1, 0)) * 6);
  Sides(map);
  return true;
}

}  // namespace cnc
