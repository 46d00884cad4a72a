// The shared interpreter state: every variable the subsystems hand values through, in one object,
// grouped by the subsystem that owns it. A run, a test or a benchmark builds one SimState on a
// canvas (the drawing area) and a set of controls (the window) and calls the routines on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "state/arc_memo.h"
#include "state/block_kind.h"
#include "state/block_slot.h"
#include "state/canvas.h"
#include "state/decode_memo.h"
#include "state/range_table.h"
#include "state/controls.h"
#include "state/fault.h"
#include "state/line_text.h"
#include "state/load_report.h"
#include "state/machine.h"
#include "state/move_record.h"
#include "state/move_sink.h"
#include "state/program_text.h"
#include "state/run_account.h"
#include "state/stock_sink.h"
#include "state/view_override.h"

namespace cnc {

// One byte of step bits: 1 X+, 2 X-, 4 Y+, 8 Y-, 16 Z+, 32 Z-; 0 moves nothing.
using StepMask = uint8_t;
inline constexpr StepMask kStepXPlus = 1, kStepXMinus = 2, kStepYPlus = 4, kStepYMinus = 8, kStepZPlus = 16,
                          kStepZMinus = 32;

// Where step masks leave the simulation (the output hook). None is attached by default.
class StepSink {
 public:
  virtual ~StepSink() = default;
  virtual void OutputStep(StepMask mask) = 0;
};

// Per-axis Bresenham record of the linear interpolator.
struct AxisStepper {
  int32_t Delta = 0;     // steps this axis takes during the move (not negative after set-up)
  int32_t Accum = 0;     // error accumulator, 0 .. MajorSteps-1 between iterations
  bool IsMajor = false;  // this axis steps on every iteration
  StepMask StepBit = 0;  // this axis's bit in the direction of the move
};

// What ApplyStep remembers of the step-to-pixel transform: for each axis the range of 16-bit
// positions that map to the pixel computed last, valid for the view parameters it was made with.
// An empty range (lo above hi) holds nothing.
struct StepPixelMemo {
  float scale = 0;  // ViewScale, ViewOriginX, ViewOriginY and ViewOverridden the ranges were computed for
  int32_t originX = 0;
  int32_t originY = 0;
  bool overridden = false;
  int32_t xLo = 1, xHi = 0;  // steps
  int32_t px = 0;            // pixel column of every X in [xLo, xHi]
  int32_t yLo = 1, yHi = 0;  // steps
  int32_t qy = 0;            // pixel height above the bottom edge of every Y in [yLo, yHi]
  // ApplyStep's last line: its pixel and the canvas's idle mark after it (0: none).
  int32_t drawnPx = 0, drawnQy = 0;
  uint64_t drawnMark = 0;
};

// What ApplyStep remembers of the position display: the ranges of 16-bit positions whose whole
// program units are shown as ShownX and ShownY, for the units they were computed for.
struct ShownUnitMemo {
  int32_t stepsPerUnit = 0;  // 0: nothing remembered
  uint16_t shownX = 0;
  uint16_t shownY = 0;
  int32_t xLo = 1, xHi = 0;  // steps; empty when lo is above hi
  int32_t yLo = 1, yHi = 0;
};

// What the position display is given, for a display that writes the text itself when it shows
// it (Controls::WritesPosition); view_transform.h's PositionReadingText makes the text.
struct PositionReading {
  float xs = 0, ys = 0;  // X and Y in program units
  int32_t z = 0;         // Z in program units, or
  long double zMm = 0;   // in millimetres where Z counts steps (zInMm)
  bool zInMm = false;
  char separator = '.';
};

struct SimState {
  SimState(Canvas& canvas, Controls& controls) : PaintBox1(canvas), Form1(controls) {}
  SimState(const SimState&) = delete;
  SimState& operator=(const SimState&) = delete;

  // ---- The outside world ----------------------------------------------------------------------
  Canvas& PaintBox1;  // the drawing area
  Controls& Form1;    // the window's controls and its input handling
  StepSink* StepOutput = nullptr;  // receives every mask OutputSteps gets; none by default
  MoveRecord* Moves = nullptr;     // records the main pass's moves per block; none by default
  MoveSink* MoveOutput = nullptr;  // receives every move of the main pass (cncsim-run --moves); none by default
  StockSink* Stock = nullptr;      // the material the tool cuts (height map); none by default

  // ---- Program text: loading and line source ----------------------------------------------------
  std::string ProgramFileName;  // full path of the loaded program
  ProgramText ProgramLines;     // normalised lines of the loaded program
  bool ProgramLoaded = false;   // ProgramLines is absent until the first load
  int32_t LineIndex = 0;        // 0-based index of the next line FetchLine hands out
  LineText BlockText;           // the line handed out or re-read last; the word readers read it

  // ---- Program text: block decoding and look-ahead ----------------------------------------------
  BlockSlot PrevBlock;        // the block before (start point of the current move)
  BlockSlot CurBlock;         // the block being executed
  BlockSlot NextBlock;        // the block after it
  int32_t StepsPerUnit = 1;   // steps per program unit (kStepsPerMillimetre, kStepsPerInch); 1 before a run
  bool RelativeMode = false;  // G91 in force (set when G90/G91 is decoded)

  // ---- Interpreter: the run ---------------------------------------------------------------------
  int32_t ToolRadius = 0;           // steps; between FitView and PrepareTool the DR_Edit number (tenths)
  bool CompLeft = false;            // G41: tool left of the path
  bool CompRight = false;           // G42: tool right of the path
  int32_t FeedRate = 0;             // last F word, program units per minute; only logged
  bool RapidMode = false;           // the last straight or arc block was a G00
  bool MainPass = false;            // main pass under way: log, pause, per-step display
  bool StockFed = false;            // main pass with a stock attached: every move cuts it, the pocket's
                                    // spiral too (which runs with MainPass clear)
  bool MainWalk = false;            // the walk under way is the main pass, even where MainPass is
                                    // cleared for a while inside it (the circular pocket's spiral)
  uint32_t MoveLine = 0;            // file line the moves made now belong to (a deferred move: the block before)
  MoveKind MoveKindNow = MoveKind::Feed;  // their kind, from that block's kind
  // Where the block the moves belong to ends (steps, the machine's Z unit; X, Y with the work
  // offset, without the wrap): a move's end is read from the 16-bit position as the value nearest
  // to it.
  int64_t MoveAimX = 0;
  int64_t MoveAimY = 0;
  int64_t MoveAimZ = 0;
  double IsoFeed = 0;               // ISO: the feed in force, millimetres per minute (an F word of a move block)
  bool RunFinished = false;         // the main pass has ended: no pause after a move
  bool StopRequested = false;       // STOP clicked, a fault, or the step budget spent
  bool RunMode = false;             // RUN (continuous); clear: STEP (pause after each move)
  bool NextStepRequested = false;   // NextPos clicked; consumed by the pause
  LineText PrevBlockText;           // block-text record of the next turn
  TColor CutPenColor = clRed;       // pen colour at or below Z = 0
  int32_t CutPenWidth = 1;          // pen width in steps at or below Z = 0 (SetPen scales it to pixels)

  // ---- Interpreter: run log ---------------------------------------------------------------------
  std::string LogFileName;  // the program's path with ".LOG" for its extension
  int LogFd = -1;           // open file descriptor during a run; -1 when closed
  char DecimalSeparator = '.';  // the locale's, for the position display and the "Sekante =" record

  // ---- Motion: step plotting --------------------------------------------------------------------
  uint16_t PosX = 0;            // machine X in steps, wraps at 16 bits
  uint16_t PosY = 0;            // machine Y in steps, wraps at 16 bits
  int16_t PosZ = 0;             // machine Z in whole program units; above 0 is above the work
  int32_t LastPenZ = 0;         // whole program units: the Z the pen was last chosen for
  bool FirstCutSaved = false;   // the first red step has been recorded
  uint16_t FirstCutX = 0;       // steps, position after the first red step
  uint16_t FirstCutY = 0;       // steps
  int32_t FirstCutZ = 0;        // whole program units
  std::array<StepMask, kStepQueueDepth> StepQueue{};  // masks drawn but not yet output, oldest first
  int32_t StepQueueLen = 0;     // masks in StepQueue, 0..kStepQueueDepth
  bool FlushSteps = false;      // empty the queue at once (set around a linear move's last step)

  // ---- Motion: linear interpolation -------------------------------------------------------------
  float TargetX = 0;  // steps, end point of the next move (direction point of an arc)
  float TargetY = 0;  // steps
  AxisStepper AxisX, AxisY, AxisZ;  // Bresenham records, in steps (Z in whole program units)
  int32_t MajorSteps = 0;  // largest Delta, the Bresenham denominator
  int32_t StepsLeft = 0;   // iterations still to run

  // ---- Motion: circular interpolation -----------------------------------------------------------
  int32_t CenterX = 0;      // steps
  int32_t CenterY = 0;      // steps
  int32_t ArcRadius = 0;    // steps
  bool ArcClockwise = false;  // G02 (clockwise); clear: G03

  // ---- View -------------------------------------------------------------------------------------
  float ViewScale = 1.0f;    // pixels per step
  int32_t ViewOriginX = 0;   // step X at the drawing's left edge
  int32_t ViewOriginY = 0;   // step Y at the drawing's bottom edge
  bool ViewOverridden = false;  // the view in force is a ViewOverride's (a zoom, a pan, a box), not
                                // the fit: drawn as part of a picture of the whole run (view_transform.h)
  bool PositionShown = true;  // the front end shows the position (Controls::PositionShown), read at
                              // DRAW's start; false leaves the display's bookkeeping out
  uint16_t ShownX = 0;       // X last shown, whole program units
  uint16_t ShownY = 0;       // Y last shown, whole program units
  int32_t ShownZ = 0;        // Z last shown, whole program units
  PositionReading ShownReading;  // the position last given to the display (Controls::WritesPosition)
  ViewOverride ViewGiven;    // a scale and origins (pixels per step, steps) used instead of the fit's

  // ---- Compensation -----------------------------------------------------------------------------
  int32_t CompOffset = 0;    // signed offset in steps (+ right of the path, - left); after FitView
                             // the fit's margin in pixels
  float ArcCenterDX = 0;     // steps, arc centre relative to its start point
  float ArcCenterDY = 0;     // steps
  float ArcAngle = 0;        // radians, from the centre to the arc's start point
  float ArcEndAngle = 0;     // radians, from the centre to the programmed end point
  bool ArcNeeded = false;    // a connecting arc is needed

  // ---- Work offset and machining time (state/run_account.h) ------------------------------------
  WorkOffset Offset;        // program units added to absolute X, Y when they are decoded
  double RapidRate = kDefaultRapidRate;  // millimetres per minute at which G00 moves are timed
  RunAccount Account;       // what the main pass travelled, and its warnings; cleared at DRAW

  // ---- Not shared: this implementation's own caches, budgets, reports and counters ---------------
  // No routine of the system hands values through these; they make a run fast, bounded and
  // reportable, and a run's results never depend on what a cache holds.
  // Caches
  StepPixelMemo PixelMemo;  // the step-to-pixel transform as ApplyStep last used it (view transform)
  ShownUnitMemo ShownMemo;  // the positions the display shows as ShownX, ShownY (view transform)
  RangeTable PixelRangesX, PixelRangesY;  // every pixel range of PixelMemo worked out, per view
  RangeTable ShownRanges;   // every range of ShownMemo worked out, per StepsPerUnit
  DecodeMemo Decoded;       // each stored line's code and X, Y, Z numbers, for ProgramLines as it stands
  ArcMemo ArcValues;        // cosines and sines of the arcs stepped so far, to step them again
  ToolPoint StockAt;        // the tool's tip as the stock (Stock) last saw it: X, Y steps unwrapped, Z steps
  // The steps of a move gathered for the stock (StepCode a byte) from StockStepsFrom to StockAt, Z
  // moving StockStepsUnit steps at each that moves it (0 while none has); FlushStockSteps hands
  // them over, before any other call reaches the stock.
  std::vector<uint8_t> StockSteps;
  ToolPoint StockStepsFrom;
  int32_t StockStepsUnit = 0;
  std::string LogBuffer;    // records not yet in the file; handed to it by FlushLog
  int64_t LogFlushedAt = 0;          // steady clock, nanoseconds: when the buffer last went to the file
  uint32_t LogUncheckedRecords = 0;  // records since the clock was last looked at
  // Settings
  DialectRequest DialectAsked = DialectRequest::Auto;  // what a front end asks the next load for
  // The dialect the blocks are dispatched in (block_kind.h): the loaded program's, taken by every
  // pass's ResetRun from ProgramLines.
  Dialect ProgramDialect = Dialect::Native;
  // The machine's Z: false (the native dialect) counts whole program units, true (the ISO dialect)
  // steps of 1/StepsPerUnit, like X and Y. Every Z of the state (PosZ, a block's Z, LastPenZ,
  // FirstCutZ, ShownZ) is in that unit; ZSteps() turns one into steps. Set with ProgramDialect.
  bool ZInSteps = false;
  StockSettings StockChoice;  // the stock's tool end, cells and bottom (RunSetup::stock), when one is attached
  // Budgets
  uint64_t MaxSteps = 0;         // stop the run after this many steps; 0: no limit
  bool StepBudgetSpent = false;  // MaxSteps was reached
  // Reports
  std::string LoadError;    // why the last load could not read the file; empty when it could
  std::string LoadWarning;  // what looks wrong in a file that could be read
  LoadReport Load;          // the dialect of the last load and why; an ISO program's lines passed over, notes, error
  bool LogFailed = false;   // the log could not be created or a record could not be written
  std::string LogError;     // why, in plain words
  FaultReport RunFault;     // the fault that ended the run; kind None while none has
  // Counters
  uint64_t StepCount = 0;   // steps: every ApplyStep of the run, for the summary
  uint64_t BlockCount = 0;  // turns of the main pass this run, for the summary
};

// A Z of the machine (PosZ, a block's Z) in steps of 1/StepsPerUnit program units.
inline int64_t ZSteps(const SimState& s, int64_t z) {
  return s.ZInSteps ? z : z * s.StepsPerUnit;
}

}  // namespace cnc
