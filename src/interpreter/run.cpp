// The run started by DRAW: fit, preview, the main pass with its dispatch of block codes, the
// modal commands (compensation side, distance mode, units, tool change) and the end of the run.
#include "interpreter/run.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "compensation/comp_arc_move.h"
#include "compensation/comp_geometry.h"
#include "compensation/straight_move.h"
#include "cycles/circle_pocket.h"
#include "cycles/rect_pocket.h"
#include "interpreter/iso_arc.h"
#include "interpreter/preview_pass.h"
#include "interpreter/run_stock.h"
#include "motion/stock_feed.h"
#include "numeric/real.h"
#include "program/block_decoder.h"
#include "program/iso_block_words.h"
#include "program/line_source.h"
#include "program/word_readers.h"
#include "state/block_kind.h"
#include "state/pass_reset.h"
#include "state/run_fault.h"
#include "state/run_log.h"
#include "view/fit_view.h"
#include "view/run_account.h"
#include "view/view_transform.h"

namespace cnc {

namespace {

// Twice a radius, as a pen width; a radius beyond half the 32-bit range saturates.
int32_t Diameter(int32_t radius) {
  return SaturateToInt32(2 * static_cast<int64_t>(radius));
}

// Before the main pass: the tool radius from DR_Edit in steps of the units the preview left, the
// thin travel pen (about one pixel), and the cut pen as wide as the tool.
void PrepareTool(SimState& s) {
  IntConversion v = ConvertInt(s.Form1.DrEditText());
  // A text that is no valid integer must not switch compensation on (the conversion's error
  // position is no side): the main pass starts with compensation off either way.
  SetCompensation(s, 0);
  int64_t radius = static_cast<int64_t>(v.value) * s.StepsPerUnit / 10;  // truncates toward zero
  s.ToolRadius = SaturateToInt32(radius);
  // A negative radius would turn G41 into G42 and give the pen and the corner arcs a negative
  // width: the run refuses it before the first block.
  if (s.ToolRadius < 0) RaiseFault(s, Fault::ToolRadiusNegative);
  s.CutPenWidth = std::max(1, Round(1.0L / static_cast<Ext>(s.ViewScale)));
  SetPen(s, clBlue, s.CutPenWidth);
  s.CutPenColor = clRed;
  s.CutPenWidth = Diameter(s.ToolRadius);
}

// The file line of the block ReadLineAt(s, offset) reads; 0 for the end text past the last line.
uint32_t FileLineAt(const SimState& s, int offset) {
  const int64_t index = static_cast<int64_t>(s.LineIndex) + offset;
  if (index < 0 || static_cast<uint64_t>(index) >= s.ProgramLines.size()) return 0;
  return s.ProgramLines.FileLine(static_cast<size_t>(index));
}

RunRole RoleOf(const SimState& s, BlockCode code) {
  const BlockKind* kind = FindBlockKind(code, s.ProgramDialect);
  return kind != nullptr ? kind->run : RunRole::PassOver;
}

// The kind of the moves a block of this role makes (a straight move; an arc move is an arc
// whatever its block, unless a cycle makes it).
MoveKind MovesOf(RunRole role) {
  switch (role) {
    case RunRole::Rapid:
    case RunRole::IsoRapid: return MoveKind::Rapid;
    case RunRole::ClockwiseArc:
    case RunRole::CounterClockwiseArc:
    case RunRole::IsoClockwiseArc:
    case RunRole::IsoCounterClockwiseArc: return MoveKind::Arc;
    case RunRole::CirclePocket:
    case RunRole::RectPocket:
    case RunRole::CycleRapid:
    case RunRole::CycleFeed: return MoveKind::Cycle;
    default: return MoveKind::Feed;
  }
}

// Where the moves of a block aim: its end point; a block without one (a pocket's X and Y are its
// sizes) keeps the aim of the block before, where it starts.
void AimMovesAt(SimState& s, const BlockSlot& block) {
  const BlockKind* kind = FindBlockKind(block.Code, s.ProgramDialect);
  if (kind == nullptr || !kind->point) return;
  s.MoveAimX = Round64(static_cast<Ext>(block.X));
  s.MoveAimY = Round64(static_cast<Ext>(block.Y));
  s.MoveAimZ = block.Z;
}

// The window follows the run block by block, and the move record and the move output file the
// moves under it.
void BlockStarts(SimState& s) {
  const uint32_t line = FileLineAt(s, kCurBlockLine);
  if (s.Moves != nullptr) s.Moves->SetBlock(line);
  s.MoveLine = line;
  s.MoveKindNow = MovesOf(RoleOf(s, s.CurBlock.Code));
  AimMovesAt(s, s.CurBlock);
  s.Form1.BlockStarted(static_cast<int32_t>(line));
}

// A straight move deferred under compensation is completed before any G block's own action,
// whether the G block has a row or not. It belongs to the block before, whose line is one further
// back: the move record and the move output file it there, with that block's kind.
void CompleteDeferredMove(SimState& s, BlockCode code) {
  if (!IsLetter(code, 'G') || !CompensationOn(s) || !IsG(s.PrevBlock.Code)) return;
  const uint32_t line = s.MoveLine;
  const MoveKind kind = s.MoveKindNow;
  s.MoveLine = FileLineAt(s, kCurBlockLine - 1);
  s.MoveKindNow = MovesOf(RoleOf(s, s.PrevBlock.Code));
  AimMovesAt(s, s.PrevBlock);
  if (s.Moves == nullptr) {
    StraightCorner(s, CornerKind::Pending);
  } else {
    const uint32_t current = s.Moves->Block();
    s.Moves->SetBlock(s.MoveLine);
    StraightCorner(s, CornerKind::Pending);
    s.Moves->SetBlock(current);
  }
  s.MoveLine = line;
  s.MoveKindNow = kind;
  AimMovesAt(s, s.CurBlock);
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

// The handlers of the dispatch table; each returns true when its block ends the program.
bool RapidMoveBlock(SimState& s) {
  RapidBlock(s);
  StraightMove(s);
  return false;
}
bool StraightFeedBlock(SimState& s) {
  FeedMoveBlock(s, 1);
  StraightMove(s);
  return false;
}
bool ClockwiseArcBlock(SimState& s) {
  FeedMoveBlock(s, 2);
  CompArcMove(s, true);
  return false;
}
bool CounterClockwiseArcBlock(SimState& s) {
  FeedMoveBlock(s, 3);
  CompArcMove(s, false);
  return false;
}
bool CompensationOffBlock(SimState& s) {
  SetCompensation(s, 0);
  return false;
}
bool CompensationLeftBlock(SimState& s) {
  SetCompensation(s, -1);
  return false;
}
bool CompensationRightBlock(SimState& s) {
  SetCompensation(s, 1);
  return false;
}
bool InchBlock(SimState& s) {
  LogUnits(s, 70);
  return false;
}
bool MetricBlock(SimState& s) {
  LogUnits(s, 71);
  return false;
}
bool CirclePocketBlock(SimState& s) {
  CirclePocket(s);
  return false;
}
bool RectPocketBlock(SimState& s) {
  RectPocket(s);
  return false;
}
bool DistanceModeBlock(SimState& s) {
  LogDistanceMode(s);
  return false;
}
bool FeedBlock(SimState& s) {
  ReadLineAt(s, kCurBlockLine);
  s.FeedRate = IntWord(s, 'F');
  s.Account.feedSet = true;
  LogFeed(s);
  ReadLineAt(s, kNextBlockLine);
  s.CurBlock.MarkDone();
  return false;
}
bool ToolChangeBlock(SimState& s) {
  ToolChange(s);
  return false;
}
bool ProgramEndBlock(SimState& s) {
  LogEnd(s);
  return true;
}
// The machine stands still for the block's P word, in seconds; the machining time counts it.
bool DwellBlock(SimState& s) {
  BlockTextGuard keep(s);
  ReadLineAt(s, kCurBlockLine);
  const std::string_view seconds = WordText(s, 'P');
  AccountDwell(s, seconds.empty() ? 0.0L : static_cast<long double>(ParseReal(seconds)));
  s.CurBlock.MarkDone();
  return false;
}

// ---- The ISO dialect's blocks (written by the ISO loader, interpreter/iso_load.h) ----

// The words of an ISO move block that set what is in force from here on: F, the feed in
// millimetres per minute, and C40, C41 or C42, the compensation (a G40, G41 or G42 of the program,
// carried by the move after it so that the look-ahead sees move after move).
void TakeIsoWords(SimState& s) {
  BlockTextGuard keep(s);
  ReadLineAt(s, kCurBlockLine);
  bool present = false;
  const double feed = IsoWordValue(s.BlockText, 'F', &present);
  if (present) {
    s.IsoFeed = feed;
    s.Account.feedSet = true;
  }
  const double side = IsoWordValue(s.BlockText, 'C', &present);
  if (present && side >= 40 && side <= 42) {
    const int32_t code = static_cast<int32_t>(side);
    s.CompLeft = code == 41;
    s.CompRight = code == 42;
    LogCompensation(s, code == 41 ? -1 : code == 42 ? 1 : 0);
  }
}

bool IsoRapidBlock(SimState& s) {
  TakeIsoWords(s);
  RapidBlock(s);
  StraightMove(s);
  return false;
}

bool IsoFeedBlock(SimState& s) {
  TakeIsoWords(s);
  FeedMoveBlock(s, 1);
  StraightMove(s);
  return false;
}

// Under G41/G42 a flat arc of the XY plane of at most one turn goes through the compensation's arc
// code, which offsets it by the tool radius; every other arc runs on its true circle, the
// programmed path (under compensation the user is told once).
void IsoArc(SimState& s, bool clockwise) {
  TakeIsoWords(s);
  FeedMoveBlock(s, clockwise ? 2 : 3);
  if (CompensationOn(s)) {
    if (IsoArcTakesCompensation(s)) {
      CompArcMove(s, clockwise);
      return;
    }
    if (!s.Account.compArcWarned) {
      s.Account.compArcWarned = true;
      AddRunWarning(s,
                    "under cutter compensation only flat arcs of the XY plane of at most one turn are offset: this "
                    "arc runs on its programmed path");
    }
  }
  if (FaultEndedRun(s)) {
    s.CurBlock.MarkDone();
    return;
  }
  IsoArcMove(s);
  s.CurBlock.MarkDone();
}
bool IsoClockwiseArcBlock(SimState& s) {
  IsoArc(s, true);
  return false;
}
bool IsoCounterClockwiseArcBlock(SimState& s) {
  IsoArc(s, false);
  return false;
}

bool CycleRapidBlock(SimState& s) {
  RapidBlock(s);
  StraightMove(s);
  return false;
}

// M0 (and M1: optional stops count as switched on) waits like a STEP pause, in RUN mode too,
// until NextPos, STOP or a switch between RUN and STEP. Without a user (cncsim-run) it goes on.
bool PauseBlock(SimState& s) {
  s.CurBlock.MarkDone();
  const bool mode = s.RunMode;
  s.NextStepRequested = false;
  FlushLog(s);
  for (;;) {
    if (s.StopRequested) break;
    s.Form1.ProcessMessages();
    if (s.NextStepRequested || s.RunMode != mode) break;
    if (!s.Form1.WaitForInput()) break;
  }
  s.NextStepRequested = false;
  return false;
}

// The line the ISO reader found wrong: the run ends here with its fault, which names the file line
// as written and the reader's reason (kept by the load).
bool ProgramErrorBlock(SimState& s) {
  RaiseFault(s, Fault::ProgramError);
  FaultReport& r = s.RunFault;
  if (r.kind == Fault::ProgramError && s.Load.errorLine != 0 && r.fileLine == s.Load.errorLine) {
    r.detail = s.Load.errorText;
    r.lineText = QuotedLine(s.Load.errorLineText);
  }
  s.CurBlock.MarkDone();
  return false;
}

// A block the run has no action for: passed over.
bool PassOverBlock(SimState& s) {
  s.CurBlock.MarkDone();
  return false;
}
// The same, for a G number below 40: its X, Y and Z still count as the point the next move starts
// from (the decoder's rule), which the user learns once per run.
bool PassOverNotedBlock(SimState& s) {
  if (!s.Account.noActionWarned) {
    s.Account.noActionWarned = true;
    std::string text(1, static_cast<char>(CodeLetter(s.CurBlock.Code)));
    text += std::to_string(CodeNumber(s.CurBlock.Code));
    text +=
        " has no action here: the block is passed over, but its X, Y and Z count as the point the next "
        "move starts from";
    AddRunWarning(s, text);
  }
  s.CurBlock.MarkDone();
  return false;
}

// The run's dispatch: the handler of every run role of the table of block kinds
// (state/block_kind.h). A block of no kind is passed over.
using Handler = bool (*)(SimState& s);
constexpr size_t Index(RunRole role) {
  return static_cast<size_t>(role);
}
constexpr std::array<Handler, kRunRoles> MakeDispatch() {
  std::array<Handler, kRunRoles> d{};
  d[Index(RunRole::PassOver)] = PassOverBlock;
  d[Index(RunRole::PassOverNoted)] = PassOverNotedBlock;
  d[Index(RunRole::Rapid)] = RapidMoveBlock;
  d[Index(RunRole::Feed)] = StraightFeedBlock;
  d[Index(RunRole::ClockwiseArc)] = ClockwiseArcBlock;
  d[Index(RunRole::CounterClockwiseArc)] = CounterClockwiseArcBlock;
  d[Index(RunRole::CompensationOff)] = CompensationOffBlock;
  d[Index(RunRole::CompensationLeft)] = CompensationLeftBlock;
  d[Index(RunRole::CompensationRight)] = CompensationRightBlock;
  d[Index(RunRole::Inch)] = InchBlock;
  d[Index(RunRole::Metric)] = MetricBlock;
  d[Index(RunRole::CirclePocket)] = CirclePocketBlock;
  d[Index(RunRole::RectPocket)] = RectPocketBlock;
  d[Index(RunRole::DistanceMode)] = DistanceModeBlock;
  d[Index(RunRole::FeedRate)] = FeedBlock;
  d[Index(RunRole::ToolChange)] = ToolChangeBlock;
  d[Index(RunRole::ProgramEnd)] = ProgramEndBlock;
  d[Index(RunRole::Dwell)] = DwellBlock;
  d[Index(RunRole::IsoRapid)] = IsoRapidBlock;
  d[Index(RunRole::IsoFeed)] = IsoFeedBlock;
  d[Index(RunRole::IsoClockwiseArc)] = IsoClockwiseArcBlock;
  d[Index(RunRole::IsoCounterClockwiseArc)] = IsoCounterClockwiseArcBlock;
  d[Index(RunRole::CycleRapid)] = CycleRapidBlock;
  d[Index(RunRole::CycleFeed)] = IsoFeedBlock;  // a cycle's feed move runs as a G1 line
  d[Index(RunRole::Pause)] = PauseBlock;
  d[Index(RunRole::ProgramError)] = ProgramErrorBlock;
  return d;
}
constexpr std::array<Handler, kRunRoles> kDispatch = MakeDispatch();
static_assert(std::ranges::none_of(kDispatch, [](Handler h) { return h == nullptr; }),
              "every run role has its handler");

void MainPassLoop(SimState& s) {
  while (!s.StopRequested) {
    ++s.BlockCount;
    DecodeNextBlock(s);
    LogSeparator(s);
    LogBlockText(s, s.PrevBlockText);
    BlockStarts(s);
    const BlockCode before = s.CurBlock.Code;
    CompleteDeferredMove(s, before);
    if (kDispatch[Index(RoleOf(s, before))](s)) break;
    // The stored line is referred to, not copied: a line may be as long as its file.
    s.PrevBlockText = std::move(s.BlockText);
    ShowPosition(s, true);
  }
  // Its record is written; nothing refers to the program's lines after the pass.
  s.PrevBlockText.Release();
}

// The end of every run. The closing preview only follows a run that reached its end; a STOP, a
// fault or the spent step budget skips it. Whatever ended the run, the buttons work again and the
// log is closed.
void EndRun(SimState& s) {
  s.RunFinished = true;
  if (!s.StopRequested) PreviewPass(s, PreviewKind::ContourAndApproach);
  ShowPosition(s, true);
  s.Form1.SetFileButtonCaption("File");
  s.Form1.SetLineButtonEnabled(true);
  s.StopRequested = false;
  CloseLog(s);
}

}  // namespace

std::string NothingDrawnReason(const SimState& s) {
  std::string why = "nothing was drawn: ";
  const LoadReport& load = s.Load;
  const bool iso = s.ProgramDialect == Dialect::Iso;
  std::string passed;
  if (iso && load.passedOverCount > 0) {
    passed = std::to_string(load.passedOverCount) + (load.passedOverCount == 1 ? " line was" : " lines were") +
             " passed over";
    if (!load.passedOver.empty()) {
      passed += " (the first, line " + std::to_string(load.passedOver.front().fileLine) + ": " +
                load.passedOver.front().construct + ")";
    }
  }
  // The first block that moves the tool, or that ends the program before one.
  for (size_t i = 0; i < s.ProgramLines.size(); ++i) {
    const BlockKind* kind = FindBlockKind(LineCode(s.ProgramLines.Line(i)), s.ProgramDialect);
    if (kind == nullptr) continue;
    if (kind->run == RunRole::ProgramEnd) {
      why += "the program ends at line " + std::to_string(s.ProgramLines.FileLine(i)) + " before its first move";
      return passed.empty() ? why : why + "; " + passed;
    }
    if (kind->moves) return why + "the run ended before its first move";
  }
  if (s.ProgramLines.empty() && !iso) return why + "the program holds no line to run (only comments and blank lines)";
  if (iso) {
    why += "the program has no line that moves the tool";
    return passed.empty() ? why : why + "; " + passed;
  }
  return why + "no line of the program is a move of the native dialect (G00 to G03, G85, G86); the first line is \"" +
         QuotedLine(s.ProgramLines.Line(0)) + "\". ISO G-code is read in the ISO dialect (--dialect iso)";
}

bool HasDispatchRow(BlockCode code, Dialect dialect) {
  const BlockKind* kind = FindBlockKind(code, dialect);
  return kind != nullptr && kind->run != RunRole::PassOver && kind->run != RunRole::PassOverNoted;
}

void LineButtonClick(SimState& s) {
  CreateLog(s);
  RunDraw(s);
}

void RunDraw(SimState& s) {
  s.PositionShown = s.Form1.PositionShown();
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

  s.Account = RunAccount{};

  ClearView(s);
  FitView(s);
  PreviewPass(s, PreviewKind::ContourBeforeRun);
  RunMainPass(s);
  EndRun(s);
}

void RunMainPass(SimState& s) {
  ResetRun(s);
  PenToPassStart(s);
  PrepareTool(s);
  if (s.Stock != nullptr) PrepareStock(s);

  s.MainPass = true;
  s.MainWalk = true;
  s.PrevBlockText.clear();
  MainPassLoop(s);
  // Whatever ended the pass, the stock has cut every move made before anyone reads it, and what
  // it met is told.
  SyncStock(s);
  // A run that went through the program without a single move says why.
  if (s.Account.moves == 0 && !s.StopRequested) s.Account.nothingDrawn = NothingDrawnReason(s);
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
  BlockTextGuard keep(s);
  ReadLineAt(s, kCurBlockLine);
  // The T word is the tool's diameter in program units; the radius is kept in steps.
  s.ToolRadius = Round(static_cast<Ext>(RealWord(s, 'T')) / 2);
  if (s.ToolRadius < 0) RaiseFault(s, Fault::ToolRadiusNegative);
  s.Form1.SetDrEditText(std::to_string(s.ToolRadius / 10));
  LogToolChange(s);
  s.CutPenWidth = Diameter(s.ToolRadius);
  if (s.Stock != nullptr) {
    FlushStockSteps(s);  // the steps before the change are the old tool's
    s.Stock->SetToolRadius(s.ToolRadius);
  }
  s.CurBlock.MarkDone();
}

}  // namespace cnc
