// The run started by DRAW: fit, preview, the main pass with its dispatch of block codes, the
// modal commands (compensation side, distance mode, units, tool change) and the end of the run.
#include "interpreter/run.h"

#include <algorithm>
#include <limits>

#include "compensation/comp_arc_move.h"
#include "compensation/straight_move.h"
#include "cycles/circle_pocket.h"
#include "cycles/rect_pocket.h"
#include "interpreter/preview_pass.h"
#include "numeric/real.h"
#include "program/block_decoder.h"
#include "program/line_source.h"
#include "program/word_readers.h"
#include "state/pass_reset.h"
#include "state/run_fault.h"
#include "state/run_log.h"
#include "view/fit_view.h"
#include "view/view_transform.h"

namespace cnc {

namespace {

// Twice a radius, as a pen width; a radius beyond half the 32-bit range saturates.
int32_t Diameter(int32_t radius) {
  int64_t d = 2 * static_cast<int64_t>(radius);
  return static_cast<int32_t>(
      std::clamp<int64_t>(d, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Before the main pass: the tool radius from DR_Edit in steps of the units the preview left, the
// thin travel pen (about one pixel), and the cut pen as wide as the tool.
void PrepareTool(SimState& s) {
  IntConversion v = ConvertInt(s.Form1.DrEditText());
  // A text that is no valid integer must not switch compensation on (the conversion's error
  // position is no side): the main pass starts with compensation off either way.
  SetCompensation(s, 0);
  int64_t radius = static_cast<int64_t>(v.value) * s.StepsPerUnit / 10;  // truncates toward zero
  s.ToolRadius = static_cast<int32_t>(
      std::clamp<int64_t>(radius, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  // A negative radius would turn G41 into G42 and give the pen and the corner arcs a negative
  // width: the run refuses it before the first block.
  if (s.ToolRadius < 0) RaiseFault(s, Fault::ToolRadiusNegative);
  s.CutPenWidth = std::max(1, Round(1.0L / static_cast<Ext>(s.ViewScale)));
  SetPen(s, clBlue, s.CutPenWidth);
  s.CutPenColor = clRed;
  s.CutPenWidth = Diameter(s.ToolRadius);
}

// The blocks the dispatch has an action for; every other block is passed over, marked Done.
bool HasRow(BlockCode code) {
  const uint8_t n = CodeNumber(code);
  if (IsLetter(code, 'F')) return true;
  if (IsLetter(code, 'G')) {
    return n <= 3 || (n >= 40 && n <= 42) || n == 70 || n == 71 || n == 85 || n == 86 || n == 90 || n == 91;
  }
  if (IsLetter(code, 'M')) return n == 2 || n == 30 || n == 6;
  return false;
}

void FeedBlock(SimState& s) {
  ReadLineAt(s, -2);
  s.FeedRate = IntWord(s, 'F');
  LogFeed(s);
  ReadLineAt(s, -1);
  s.CurBlock.MarkDone();
}

// The feed record of a move block: the first G00 after a cutting move, the first G01/G02/G03
// after a rapid one.
void RapidBlock(SimState& s) {
  if (!s.RapidMode) LogFeedForG(s, 0);
  s.RapidMode = true;
}
void FeedMoveBlock(SimState& s, int gNumber) {
  if (s.RapidMode) LogFeedForG(s, gNumber);
  s.RapidMode = false;
}

// The file line of the block ReadLineAt(s, offset) reads; 0 for the end text past the last line.
uint32_t FileLineAt(const SimState& s, int offset) {
  const int64_t index = static_cast<int64_t>(s.LineIndex) + offset;
  if (index < 0 || static_cast<uint64_t>(index) >= s.ProgramLines.size()) return 0;
  return s.ProgramLines.FileLine(static_cast<size_t>(index));
}

// The window follows the run block by block, and the move record files the moves under it.
void BlockStarts(SimState& s) {
  const uint32_t line = FileLineAt(s, -2);
  if (s.Moves != nullptr) s.Moves->SetBlock(line);
  s.Form1.BlockStarted(static_cast<int32_t>(line));
}

// The deferred move belongs to the block before, whose line is one further back.
void CompleteDeferredMove(SimState& s) {
  if (s.Moves == nullptr) {
    StraightCorner(s, 1);
    return;
  }
  const uint32_t current = s.Moves->Block();
  s.Moves->SetBlock(FileLineAt(s, -3));
  StraightCorner(s, 1);
  s.Moves->SetBlock(current);
}

void GBlock(SimState& s) {
  // A straight move deferred under compensation is completed before any G block's own action.
  if ((s.CompLeft || s.CompRight) && IsG(s.PrevBlock.Code)) CompleteDeferredMove(s);
  switch (CodeNumber(s.CurBlock.Code)) {
    case 0:
      RapidBlock(s);
      StraightMove(s);
      break;
    case 1:
      FeedMoveBlock(s, 1);
      StraightMove(s);
      break;
    case 2:
      FeedMoveBlock(s, 2);
      CompArcMove(s, true);
      break;
    case 3:
      FeedMoveBlock(s, 3);
      CompArcMove(s, false);
      break;
    case 40:
      SetCompensation(s, 0);
      break;
    case 41:
      SetCompensation(s, -1);
      break;
    case 42:
      SetCompensation(s, 1);
      break;
    case 70:
      LogUnits(s, 70);
      break;
    case 71:
      LogUnits(s, 71);
      break;
    case 85:
      CirclePocket(s);
      break;
    case 86:
      RectPocket(s);
      break;
    case 90:
    case 91:
      LogDistanceMode(s);
      break;
    default:
      break;
  }
}

// One block of the main pass by its code; true when it ends the program.
bool Dispatch(SimState& s) {
  BlockCode code = s.CurBlock.Code;
  if (IsLetter(code, 'F')) {
    FeedBlock(s);
  } else if (IsLetter(code, 'G')) {
    GBlock(s);
  } else if (IsLetter(code, 'M')) {
    uint8_t n = CodeNumber(code);
    if (n == 2 || n == 30) {
      LogEnd(s);
      return true;
    }
    if (n == 6) ToolChange(s);
  }
  return false;
}

void MainPassLoop(SimState& s) {
  while (!s.StopRequested) {
    ++s.BlockCount;
    DecodeNextBlock(s);
    LogSeparator(s);
    LogBlockText(s, s.PrevBlockText);
    BlockStarts(s);
    BlockCode before = s.CurBlock.Code;
    if (Dispatch(s)) break;
    if (!IsDone(before) && !HasRow(before)) s.CurBlock.MarkDone();
    s.PrevBlockText = s.BlockText;
    ShowPosition(s, true);
  }
}

// The end of every run. The closing preview only follows a run that reached its end; a STOP, a
// fault or the spent step budget skips it. Whatever ended the run, the buttons work again and the
// log is closed.
void EndRun(SimState& s) {
  s.RunFinished = true;
  if (!s.StopRequested) PreviewPass(s, 2);
  ShowPosition(s, true);
  s.Form1.SetFileButtonCaption("File");
  s.Form1.SetLineButtonEnabled(true);
  s.StopRequested = false;
  CloseLog(s);
}

}  // namespace

void LineButtonClick(SimState& s) {
  CreateLog(s);
  RunDraw(s);
}

void RunDraw(SimState& s) {
  s.StopRequested = false;
  s.RunFinished = false;
  s.RunFault = {};
  s.StepCount = 0;
  s.StepBudgetSpent = false;
  s.BlockCount = 0;
  s.Form1.SetLineButtonEnabled(false);
  s.FirstCutSaved = false;
  s.Form1.SetStaticText5("");
  s.Form1.SetFileButtonCaption("NextPos");

  ClearView(s);
  FitView(s);
  PreviewPass(s, 1);
  ResetRun(s);
  PrepareTool(s);

  s.MainPass = true;
  s.PrevBlockText.clear();
  MainPassLoop(s);
  EndRun(s);
}

void SetCompensation(SimState& s, int32_t side) {
  s.CompLeft = side < 0;
  s.CompRight = side > 0;
  s.CurBlock.MarkDone();
  if (side >= -1 && side <= 1) LogCompensation(s, side);
}

void LogDistanceMode(SimState& s) {
  s.CurBlock.MarkDone();
  LogDistanceModeRecord(s);
}

void LogUnits(SimState& s, int number) {
  s.CurBlock.MarkDone();
  LogUnitsRecord(s, number);
}

void ToolChange(SimState& s) {
  std::string kept = s.BlockText;
  ReadLineAt(s, -2);
  // The T word is the tool's diameter in program units; the radius is kept in steps.
  s.ToolRadius = Round(static_cast<Ext>(RealWord(s, 'T')) / 2);
  if (s.ToolRadius < 0) RaiseFault(s, Fault::ToolRadiusNegative);
  s.Form1.SetDrEditText(std::to_string(s.ToolRadius / 10));
  LogToolChange(s);
  s.CutPenWidth = Diameter(s.ToolRadius);
  s.BlockText = std::move(kept);
  s.CurBlock.MarkDone();
}

}  // namespace cnc
