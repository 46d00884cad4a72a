// The height map of the material (the stock): a grid of cells over an area of the machine, each
// holding the height of the material's top at the cell's centre, 16 bits a cell. Its top is Z 0,
// where the material starts; its bottom lies a little below the deepest cut. A cell keeps how far
// below the top the material has been cut, so that 0 is uncut material: the memory the system
// hands over, all zeros, is a fresh stock as it comes, and a page where nothing is cut is never
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cnc {

// The cells' memory: one block, all zeros when it is made. A large block asks the
// system for huge pages, so that a map of millions of cells costs a few page faults instead of
// thousands (the first touch of its pages is a fair part of a short run).
class CellBuffer {
 public:
  CellBuffer() = default;
  CellBuffer(const CellBuffer& other);
  CellBuffer(CellBuffer&& other) noexcept;
  CellBuffer& operator=(CellBuffer other) noexcept;
  ~CellBuffer() { Release(); }

  // `count` cells of 0; false, and no cells, when the memory cannot be had.
  bool Allocate(size_t count);
  // `count` cells that belong to someone else (a part of another buffer), never given back here.
  void Borrow(uint16_t* cells, size_t count);
  void Release();
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  uint16_t* data() { return cells_; }
  const uint16_t* data() const { return cells_; }
  uint16_t* begin() { return cells_; }
  uint16_t* end() { return cells_ + count_; }
  const uint16_t* begin() const { return cells_; }
  const uint16_t* end() const { return cells_ + count_; }
  uint16_t& operator[](size_t i) { return cells_[i]; }
  uint16_t operator[](size_t i) const { return cells_[i]; }

 private:
  uint16_t* cells_ = nullptr;
  size_t count_ = 0;
  void* block_ = nullptr;  // what the system handed out (cells_ lies within it)
  size_t blockBytes_ = 0;  // its size; 0 when it came from operator new
};

// Where the cells are. Cell (i, j) has its centre at (x0 + i * pitch, y0 + j * pitch) steps; row
// j = 0 is the bottom one (Y grows upwards, as on the drawing).
struct StockGrid {
  int32_t x0 = 0, y0 = 0;         // steps: centre of the bottom-left cell
  int32_t pitch = 1;              // steps between neighbouring cell centres, 1 or more
  int32_t width = 0, height = 0;  // cells
};

// What a stock is planned from: the area it must cover and the depth it must hold.
struct StockPlan {
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // steps: the area (the path's extents plus the tool radius)
  int32_t deepestZ = 0;       // steps: the deepest Z a cut reaches (0 or above: none)
  int32_t bottomMargin = 100; // steps the bottom lies below the deepest cut (100: 1 mm under G71)
  int32_t minPitch = 1;       // steps: the finest cell (1: 0.01 mm under G71)
  int32_t maxSide = 4096;     // cells along each side at most
  int64_t maxCells = int64_t{4096} * 4096;  // cells in all at most (2 bytes each)
};

// The units the heights are held in: the largest number of levels a step that keeps the whole
// depth within 16 bits, at most this many.
inline constexpr int32_t kMaxLevelsPerStep = 64;

class HeightMap {
 public:
  // The grid a plan asks for: the coarsest pitch the limits force, never finer than minPitch; the
  // cells' centres start at the area's lower left corner and reach its upper right one.
  static StockGrid PlanGrid(const StockPlan& plan);
  // The bottom of a plan's stock, in steps (negative).
  static int32_t PlanBottom(const StockPlan& plan);

  // A stock of uncut material on `grid`, its bottom at bottomZ steps (below 0), heights held in
  // 1/levelsPerStep of a step (0: the finest that keeps the depth within 16 bits). False, and an
  // empty map, when the memory cannot be had or the grid is not sound.
  bool Create(const StockGrid& grid, int32_t bottomZ, int32_t levelsPerStep = 0);

  const StockGrid& Grid() const { return grid_; }
  int32_t Width() const { return grid_.width; }
  int32_t Height() const { return grid_.height; }
  bool Empty() const { return cells_.empty(); }
  size_t Bytes() const { return cells_.size() * sizeof(uint16_t); }

  // Heights: a level g is the height BottomZ() + g / LevelsPerStep() steps; TopLevel() is Z 0.
  int32_t BottomZ() const { return bottomZ_; }
  int32_t LevelsPerStep() const { return levelsPerStep_; }
  uint16_t TopLevel() const { return top_; }
  // The level of a height in steps, rounded to the nearest level and held within 0 .. 65535.
  int32_t LevelOf(double zSteps) const {
    // Inline: a ball's cut asks it for every cell. Truncation is the floor for the positive values
    // that remain after the tests.
    const double level = (zSteps - bottomZ_) * levelsPerStep_ + 0.5;
    if (!(level >= 1)) return 0;  // NaN too
    return level >= 65535 ? 65535 : static_cast<int32_t>(level);
  }
  double ZOfLevel(int32_t level) const {
    return static_cast<double>(bottomZ_) + static_cast<double>(level) / levelsPerStep_;
  }

  // The level of cell (i, j).
  uint16_t At(int32_t i, int32_t j) const { return static_cast<uint16_t>(top_ - cells_[Index(i, j)]); }
  // Row j as it is kept: each cell how many levels below TopLevel() it is cut (0: uncut).
  uint16_t* DepthRow(int32_t j) { return cells_.data() + Index(0, j); }
  const uint16_t* DepthRow(int32_t j) const { return cells_.data() + Index(0, j); }
  // The levels of row j into `out` (Width() of them).
  void LevelsOfRow(int32_t j, uint16_t* out) const;
  // The cell whose centre is nearest to (x, y) steps; false outside the map.
  bool CellAt(double x, double y, int32_t& i, int32_t& j) const;
  // The deepest level anywhere, TopLevel() when nothing is cut.
  uint16_t LowestLevel() const;
  // Every cell back to uncut material.
  void Reset();
  // This map made rows j0 .. j1 - 1 of `whole` (0 <= j0 < j1 <= whole.Height()): the same cells,
  // not a copy, on a grid whose row 0 is whole's row j0, so that cuts on it reach only those rows.
  // It must not outlive whole's cells; Release ends it.
  void ShareRows(HeightMap& whole, int32_t j0, int32_t j1);
  // No cells (a map's own given back).
  void Release();

 private:
  size_t Index(int32_t i, int32_t j) const {
    return static_cast<size_t>(j) * static_cast<size_t>(grid_.width) + static_cast<size_t>(i);
  }

  StockGrid grid_;
  int32_t bottomZ_ = -1;       // steps: the height of level 0
  int32_t levelsPerStep_ = 1;  // levels in one step of height
  uint16_t top_ = 0;           // the level of Z 0
  CellBuffer cells_;  // row by row from the bottom, width cells a row
};

// What a reader of the map needs to turn it into millimetres: cell size, the centre of the
// bottom-left cell in program coordinates, and the height of each level.
struct HeightMapScale {
  double cellMm = 0;        // distance between neighbouring cell centres
  double x0Mm = 0, y0Mm = 0;  // centre of the bottom-left cell, the work offset taken off
  double z0Mm = 0;          // height of level 0
  double dzMm = 0;          // height of one level
};
// stepsPerMm: 100 under G71, 39 / 25.4 under G70; offsetX/Y: the work offset in steps.
HeightMapScale ScaleOf(const HeightMap& map, double stepsPerMm, double offsetXSteps = 0, double offsetYSteps = 0);

}  // namespace cnc
