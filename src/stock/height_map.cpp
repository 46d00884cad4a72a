// The height map's grid, its planning from a program's extents, and its levels.
#include "stock/height_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace cnc {
namespace {

// Cells needed along one side to put centres from lo to at least hi, `pitch` apart.
int64_t CellsAlong(int64_t lo, int64_t hi, int64_t pitch) {
  return (std::max<int64_t>(hi - lo, 0) + pitch - 1) / pitch + 1;
}

// Blocks of at least this many bytes come straight from the system, in huge pages where it has them.
constexpr size_t kLargeBlock = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

CellBuffer::CellBuffer(const CellBuffer& other) {
  if (other.count_ == 0) return;
  if (!Allocate(other.count_)) throw std::bad_alloc();
  std::copy(other.begin(), other.end(), cells_);
}

CellBuffer::CellBuffer(CellBuffer&& other) noexcept
    : cells_(std::exchange(other.cells_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      block_(std::exchange(other.block_, nullptr)),
      blockBytes_(std::exchange(other.blockBytes_, 0)) {}

CellBuffer& CellBuffer::operator=(CellBuffer other) noexcept {
  std::swap(cells_, other.cells_);
  std::swap(count_, other.count_);
  std::swap(block_, other.block_);
  std::swap(blockBytes_, other.blockBytes_);
  return *this;
}

bool CellBuffer::Allocate(size_t count) {
  Release();
  if (count == 0) return true;
  if (count > std::numeric_limits<size_t>::max() / sizeof(uint16_t) - kHugePage) return false;
  const size_t bytes = count * sizeof(uint16_t);
  if (bytes >= kLargeBlock) {
    // One huge page more than asked, so that the cells can start on a huge page's boundary. The
    // system hands the pages over zeroed, each when it is first touched.
    const size_t mapped = bytes + kHugePage;
    void* block = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
    ::madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);  // only a wish: without it, small pages
    block_ = block;
    blockBytes_ = mapped;
    cells_ = reinterpret_cast<uint16_t*>(start);
  } else {
    cells_ = new (std::nothrow) uint16_t[count]();
    if (cells_ == nullptr) return false;
    block_ = cells_;
  }
  count_ = count;
  return true;
}

void CellBuffer::Borrow(uint16_t* cells, size_t count) {
  Release();
  cells_ = cells;
  count_ = count;  // block_ stays null: Release has nothing to give back
}

void CellBuffer::Release() {
  if (blockBytes_ != 0) {
    ::munmap(block_, blockBytes_);
  } else {
    delete[] static_cast<uint16_t*>(block_);
  }
  cells_ = nullptr;
  count_ = 0;
  block_ = nullptr;
  blockBytes_ = 0;
}

StockGrid HeightMap::PlanGrid(const StockPlan& plan) {
  const int64_t spanX = std::max<int64_t>(int64_t{plan.maxX} - plan.minX, 0);
  const int64_t spanY = std::max<int64_t>(int64_t{plan.maxY} - plan.minY, 0);
  const int64_t maxSide = std::max<int64_t>(plan.maxSide, 2);
  const int64_t maxCells = std::max<int64_t>(plan.maxCells, 4);
  int64_t pitch = std::max<int64_t>(plan.minPitch, 1);
  // The side limit gives the pitch at once; the limit on the cells in all is met by growing it.
  pitch = std::max(pitch, (spanX + maxSide - 2) / (maxSide - 1));
  pitch = std::max(pitch, (spanY + maxSide - 2) / (maxSide - 1));
  while (CellsAlong(0, spanX, pitch) * CellsAlong(0, spanY, pitch) > maxCells) {
    // The area of the cells shrinks with the square of the pitch: jump close, then step.
    const double ratio = std::sqrt(static_cast<double>(CellsAlong(0, spanX, pitch) * CellsAlong(0, spanY, pitch)) /
                                   static_cast<double>(maxCells));
    pitch = std::max(pitch + 1, static_cast<int64_t>(static_cast<double>(pitch) * ratio * 0.999));
  }
  StockGrid grid;
  grid.x0 = plan.minX;
  grid.y0 = plan.minY;
  grid.pitch = static_cast<int32_t>(std::min<int64_t>(pitch, std::numeric_limits<int32_t>::max()));
  grid.width = static_cast<int32_t>(CellsAlong(0, spanX, grid.pitch));
  grid.height = static_cast<int32_t>(CellsAlong(0, spanY, grid.pitch));
  return grid;
}

int32_t HeightMap::PlanBottom(const StockPlan& plan) {
  const int64_t deepest = std::min<int64_t>(plan.deepestZ, 0);
  const int64_t bottom = deepest - std::max<int64_t>(plan.bottomMargin, 1);
  return static_cast<int32_t>(std::max<int64_t>(bottom, -65535));
}

bool HeightMap::Create(const StockGrid& grid, int32_t bottomZ, int32_t levelsPerStep) {
  Release();
  if (grid.width <= 0 || grid.height <= 0 || grid.pitch <= 0 || bottomZ >= 0 || bottomZ < -65535) return false;
  if (levelsPerStep <= 0) levelsPerStep = std::clamp<int32_t>(65535 / -bottomZ, 1, kMaxLevelsPerStep);
  if (int64_t{-bottomZ} * levelsPerStep > 65535) return false;
  const auto top = static_cast<uint16_t>(-bottomZ * levelsPerStep);
  if (!cells_.Allocate(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height))) return false;
  grid_ = grid;
  bottomZ_ = bottomZ;
  levelsPerStep_ = levelsPerStep;
  top_ = top;
  return true;
}

bool HeightMap::CellAt(double x, double y, int32_t& i, int32_t& j) const {
  if (cells_.empty()) return false;
  const double fi = std::floor((x - grid_.x0) / grid_.pitch + 0.5);
  const double fj = std::floor((y - grid_.y0) / grid_.pitch + 0.5);
  if (!(fi >= 0 && fj >= 0 && fi < grid_.width && fj < grid_.height)) return false;
  i = static_cast<int32_t>(fi);
  j = static_cast<int32_t>(fj);
  return true;
}

uint16_t HeightMap::LowestLevel() const {
  if (cells_.empty()) return top_;
  return static_cast<uint16_t>(top_ - *std::max_element(cells_.begin(), cells_.end()));
}

void HeightMap::LevelsOfRow(int32_t j, uint16_t* out) const {
  const uint16_t* row = DepthRow(j);
  for (int32_t i = 0; i < grid_.width; ++i) out[i] = static_cast<uint16_t>(top_ - row[i]);
}

void HeightMap::Reset() { std::fill(cells_.begin(), cells_.end(), uint16_t{0}); }

void HeightMap::ShareRows(HeightMap& whole, int32_t j0, int32_t j1) {
  grid_ = whole.grid_;
  grid_.y0 = static_cast<int32_t>(int64_t{grid_.y0} + int64_t{j0} * grid_.pitch);
  grid_.height = j1 - j0;
  bottomZ_ = whole.bottomZ_;
  levelsPerStep_ = whole.levelsPerStep_;
  top_ = whole.top_;
  cells_.Borrow(whole.DepthRow(j0), static_cast<size_t>(grid_.height) * static_cast<size_t>(grid_.width));
}

void HeightMap::Release() {
  cells_.Release();
  grid_ = StockGrid{};
}

HeightMapScale ScaleOf(const HeightMap& map, double stepsPerMm, double offsetXSteps, double offsetYSteps) {
  HeightMapScale s;
  const StockGrid& g = map.Grid();
  s.cellMm = g.pitch / stepsPerMm;
  s.x0Mm = (g.x0 - offsetXSteps) / stepsPerMm;
  s.y0Mm = (g.y0 - offsetYSteps) / stepsPerMm;
  s.z0Mm = map.BottomZ() / stepsPerMm;
  s.dzMm = 1.0 / (map.LevelsPerStep() * stepsPerMm);
  return s;
}

}  // namespace cnc
