// The seam through which a run's tool reaches the model of the material it cuts (the stock): the
// stock is made for each main pass over the area the program may cut, told the tool's radius at the
// start and at every tool change, and handed one call per straight run at one Z and one per single
// step, as the drawing gets its lines through Canvas. Nothing is attached by default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cnc {

// A position of the tool centre's tip. X and Y in steps as the run counts them (unwrapped), Z in
// steps too (SimState's ZSteps), so that all three share one unit.
struct ToolPoint {
  int32_t x = 0, y = 0, z = 0;
};

// The shape of the tool's end: a flat end mill, or a ball end of the tool radius.
enum class ToolEnd : uint8_t { Flat, Ball };

// What a front end chooses for the stock (RunSetup::stock).
struct StockSettings {
  ToolEnd tool = ToolEnd::Flat;
  double cellMm = 0.01;                      // the finest cell, millimetres (one step under G71)
  int32_t maxSide = 4096;                    // cells along each side at most
  int64_t maxCells = int64_t{4096} * 4096;   // cells in all at most (2 bytes each)
  double marginMm = 1.0;                     // the bottom lies this far below the deepest cut planned
  bool bottomGiven = false;                  // the bottom is bottomMm instead
  double bottomMm = 0;                       // the bottom's Z, millimetres, below 0
};

// Where the main pass about to start can cut, from the program's pre-scan.
struct StockArea {
  int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // steps: the tool's footprint stays within
  int64_t deepestZ = 0;                            // steps: the lowest Z the program asks for
  int32_t stepsPerUnit = 100;                      // the run's steps per program unit
  double stepsPerMm = 100;                         // and per millimetre
};

// A step of at most one in X and Y and one Z unit as a byte: X + 1 | (Y + 1) << 2 | (Z sign + 1) << 4.
inline uint8_t StepCode(int dx, int dy, int zSign) {
  return static_cast<uint8_t>((dx + 1) | ((dy + 1) << 2) | ((zSign + 1) << 4));
}
// Where a step of that code leads from `at`, Z moving `zUnit` steps.
inline ToolPoint StepTo(ToolPoint at, uint8_t code, int32_t zUnit) {
  return ToolPoint{at.x + (code & 3) - 1, at.y + ((code >> 2) & 3) - 1, at.z + (((code >> 4) & 3) - 1) * zUnit};
}

// What the cuts met, as bits of StockMoveEvents::events.
inline constexpr uint8_t kStockRemoved = 1;      // material was cut away
inline constexpr uint8_t kStockBelowBottom = 2;  // a cut went below the stock's bottom

// Where a move the stock followed ended, as its warnings need it: the run's line source index then
// (SimState::LineIndex, two lines ahead of the block), whether the move was a rapid one (only a
// rapid move's removed material is told), and how many warnings the run had then, so that a
// warning found later takes its place among them.
struct StockMoveEnd {
  int32_t lineIndex = 0;
  uint32_t warningsBefore = 0;
  bool rapid = false;
};

// A move whose cuts met what its warnings tell: a rapid move that removed material, a cut below the
// bottom (kStockRemoved only for a rapid move).
struct StockMoveEvents {
  StockMoveEnd move;
  uint8_t events = 0;
};

// The events of a move that are told (kStockRemoved only for a rapid move); 0 for none.
inline uint8_t EventsTold(uint8_t events, bool rapid) {
  return static_cast<uint8_t>(rapid ? events : events & ~kStockRemoved);
}

class StockSink {
 public:
  virtual ~StockSink() = default;
  // A fresh stock of uncut material for a main pass: its grid planned over the area with the
  // settings. Returns "" when it is ready, else why not in plain words (not enough memory); a stock
  // that could not be made takes every later call and cuts nothing.
  virtual std::string Prepare(const StockArea& area, const StockSettings& settings) = 0;
  // The tool in use from now on, its radius in steps (the main pass's start, a tool change).
  virtual void SetToolRadius(int32_t radiusSteps) = 0;
  // The tool went straight from `from` to `to` at one Z (from.z == to.z), any number of steps; the
  // material under the tool's footprint along the way is cut down to that Z.
  virtual void CutRun(ToolPoint from, ToolPoint to) = 0;
  // The tool made one step: X and Y each change by at most one step and Z by at most one unit of
  // the machine's Z. Called for every step of such a move, so it must be cheap: a step that starts
  // where the last call left the tool cuts only what is new under it.
  virtual void CutStep(ToolPoint from, ToolPoint to) = 0;
  // Steps that follow each other from `from` to `to`, a byte each (StepCode), Z moving zUnit steps
  // at each step that moves it: the same as a CutStep for each, in one call (a run gathers the
  // steps of a move and hands them over together).
  virtual void CutSteps(ToolPoint from, ToolPoint to, const uint8_t* codes, size_t n, int32_t zUnit) {
    (void)to;
    for (size_t k = 0; k < n; ++k) {
      const ToolPoint next = StepTo(from, codes[k], zUnit);
      CutStep(from, next);
      from = next;
    }
  }
  // A move ends here: what its cuts met since the last move's end is kept with it when it is told
  // (EventsTold).
  virtual void MoveEnded(const StockMoveEnd& move) = 0;
  // Every call handed so far has cut the map (a stock cut on another thread is waited for): the
  // map may be read until the next call. The moves kept since the last Sync are appended to `met`
  // in the order they were made. A failure of the cutting (std::bad_alloc) is thrown here or by a
  // later call.
  virtual void Sync(std::vector<StockMoveEvents>& met) = 0;
};

}  // namespace cnc
