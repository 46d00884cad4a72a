// The stock a run cuts: the height map, the tool that cuts it (flat end mill or ball end of a
// radius) and what the run's calls leave behind, fed through the StockSink seam. A step that
// starts where the last cut ended, no higher, cuts only the cells new under the tool; for the
// flat end those are kept per step direction and the step's place within a cell, so a step costs
// about as many cell writes as it uncovers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/stock_sink.h"
#include "stock/capsule_cut.h"
#include "stock/height_map.h"

namespace cnc {

// A cell rectangle (columns i0 .. i1, rows j0 .. j1, ends included); empty when i0 > i1.
struct CellRect {
  int32_t i0 = 1, j0 = 1, i1 = 0, j1 = 0;
  bool Empty() const { return i0 > i1 || j0 > j1; }
};

// The plan a run's stock is made from: the area and the depth it must hold, with the settings' cell
// size, limits and bottom turned into steps. The area is held within reach of the exact arithmetic.
StockPlan PlanOf(const StockArea& area, const StockSettings& settings);
// The bottom of that plan's stock, in steps: the settings' own bottom, or the margin below the
// deepest cut.
int32_t BottomOf(const StockPlan& plan, const StockArea& area, const StockSettings& settings);

class Stock : public StockSink {
 public:
  // The map to cut (kept by the stock; Map() hands it out).
  bool Create(const StockGrid& grid, int32_t bottomZ, int32_t levelsPerStep = 0);
  // A run's stock (StockSink): planned, created and given the settings' tool end. Error() keeps
  // the reason when it could not be made. A fresh map is uncut as the system hands its memory
  // over: nothing is written until a cut reaches it.
  std::string Prepare(const StockArea& area, const StockSettings& settings) override;
  const std::string& Error() const { return error_; }
  // What the last Prepare was given: the units to read the map in (ScaleOf).
  const StockArea& Area() const { return area_; }
  const HeightMap& Map() const { return map_; }
  HeightMap& Map() { return map_; }

  // The tool: radius in steps, flat or ball end. A change forgets what was kept of the last one.
  void SetTool(int32_t radiusSteps, ToolEnd end);
  void SetToolRadius(int32_t radiusSteps) override;
  int32_t ToolRadius() const { return static_cast<int32_t>(disc_.Radius()); }
  ToolEnd End() const { return end_; }

  void CutRun(ToolPoint from, ToolPoint to) override;
  // A ball end's steps are gathered into chords and cut a chord at a time, each chord as long as
  // every point stepped through lies within a step of it (in X, Y and Z; an arc of radius R gives
  // chords of about 2·sqrt(2R) steps) and Z goes one way along it: a ball cuts its whole footprint
  // whatever the step, so cutting it step by step would cost the footprint's cells at every step.
  // Anything else that asks the stock (a cut, the tool, what was met or changed) cuts the chord
  // under way first.
  void CutStep(ToolPoint from, ToolPoint to) override;
  // The flat end's steps at one Z that start where the last cut left the tool, at its level or
  // deeper, go straight to the kept shapes, the cells' place followed from step to step; every
  // other step is cut as CutStep cuts it.
  void CutSteps(ToolPoint from, ToolPoint to, const uint8_t* codes, size_t n, int32_t zUnit) override;
  // The tool's footprint at one point (a plunge that has ended there).
  void CutAt(ToolPoint at) { Cut(at, at); }

  // Whether any cut has lowered a cell since last asked (a rapid move through the material is
  // seen this way), and whether a cut went below the stock's bottom; both cleared by asking.
  bool TakeRemoved();
  bool TakeBelowBottom();
  // Both at once, as kStockRemoved and kStockBelowBottom.
  uint8_t TakeEvents();
  // StockSink: the events of each move taken at its end, the ones told kept until Sync. The cuts
  // are made by the calls themselves, so Sync has nothing to wait for.
  void MoveEnded(const StockMoveEnd& move) override;
  // The same for a move whose events were taken elsewhere (from the parts below).
  void TellMove(const StockMoveEnd& move, uint8_t events);
  void Sync(std::vector<StockMoveEvents>& met) override;
  // The cells changed since last asked (for a view that redraws only those), cleared by asking.
  CellRect TakeChanged();
  // Everything back to uncut material, nothing remembered of the tool's place.
  void Reset();

  // A stock cut by two threads: each makes the same calls on a part of its rows. A cell only ever
  // falls to the lowest cut over it and each part's cells see all their cuts in order, so together
  // they leave the map the whole would. ShareRowsOf makes this stock rows j0 .. j1 - 1 of
  // `whole`'s map (the cells shared, not copied), the tool, its place, the chord under way and the
  // events not yet taken as whole left them; whole is not cut while it has parts. Rejoin gives
  // whole back what the parts leave (both made the same calls since): the tool and its place, the
  // chord, the events since their last move's end and the cells they changed; it ends the parts.
  // The events at each move's end the parts' caller takes (TakeEvents) and tells whole
  // (TellMove), both parts' or-ed.
  void ShareRowsOf(Stock& whole, int32_t j0, int32_t j1);
  void Rejoin(Stock& lower, Stock& upper);

 private:
  struct ShapeRow {
    int32_t dj, i0, i1;  // cells relative to the cell holding the step's start
  };
  void Cut(ToolPoint from, ToolPoint to);
  bool ChordHolds(ToolPoint to) const;
  void FlushChord();
  bool CutKeptStep(ToolPoint from, ToolPoint to, uint16_t level);
  // Where a step starts as the kept shapes need it: the cell holding it and its place within.
  struct StepCell {
    int64_t i, j;
    int32_t phaseX, phaseY;
  };
  StepCell CellOfStep(ToolPoint from) const;
  bool CutKeptShape(const StepCell& at, int dx, int dy, uint16_t level);
  // Steps k .. n - 1 of a CutSteps call from `at` while they can take the kept shapes; returns the
  // number cut, `at` moved past them.
  size_t CutKeptSteps(ToolPoint& at, const uint8_t* codes, size_t k, size_t n);
  const std::vector<ShapeRow>& StepShape(int dx, int dy, int32_t phaseX, int32_t phaseY);
  void NoteChanged(int64_t xLo, int64_t yLo, int64_t xHi, int64_t yHi);
  // The level of a Z, held at the bottom; a Z the tool arrives at below the bottom is noted.
  int32_t LevelOfZ(int32_t zSteps, bool arriving = true);

  HeightMap map_;
  StockArea area_;
  std::string error_;
  ToolDisc disc_;
  ToolEnd end_ = ToolEnd::Flat;
  // Where the last cut left the tool, and the level its footprint there is cut to at least.
  bool placed_ = false;
  ToolPoint last_;
  int32_t lastLevel_ = 0;
  bool removed_ = false;
  bool belowBottom_ = false;
  std::vector<StockMoveEvents> met_;
  CellRect changed_;
  // The flat end's one-step shapes, by direction and the start's place within its cell; kept for
  // pitches up to kShapePitch (finer grids uncover more cells a step, coarser ones few rows).
  static constexpr int32_t kShapePitch = 32;
  // Runs along an axis or a diagonal up to this many cell pitches long are walked step by step.
  static constexpr int64_t kShortRun = 8;
  // The ball's chord under way: from chordFrom_ to chordTo_ through the points of chordSteps_.
  static constexpr size_t kChordSteps = 256;
  static constexpr int64_t kChordZ = 4096;  // steps a chord may climb or sink at most
  bool chordOpen_ = false;
  ToolPoint chordFrom_, chordTo_;
  std::vector<ToolPoint> chordSteps_;
  std::vector<std::vector<ShapeRow>> shapes_;
  std::vector<uint8_t> shapeBuilt_;
};

}  // namespace cnc
