// The account of the main pass: lengths and times of the moves, the tool centre's extents and its
// footprint for the work offset's pre-scan, and the range warning. Every routine here runs once per
// move (or once per run), never per step.
#include "view/run_account.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/extended_trig.h"
#include "numeric/fixed_format.h"
#include "numeric/real.h"
#include "state/run_fault.h"
#include "state/block_kind.h"

namespace cnc {
namespace {

constexpr int64_t kTop = 65535;                 // the highest 16-bit machine position, steps
constexpr long double kMillimetresPerInch = 25.4L;

void Widen(int64_t& lo, int64_t& hi, int64_t v) {
  if (lo > hi) {
    lo = hi = v;
    return;
  }
  lo = std::min(lo, v);
  hi = std::max(hi, v);
}

// A point the machine position reaches, as a move computes it without the wrap: a point outside
// the 16-bit range means the position wrapped on the way, and then the whole range is covered.
void WidenAxis(int64_t& lo, int64_t& hi, int64_t v) {
  if (v < 0 || v > kTop) {
    Widen(lo, hi, 0);
    Widen(lo, hi, kTop);
  } else {
    Widen(lo, hi, v);
  }
}

// One point of the tool centre at (x, y) steps, z units; the footprint adds the tool radius.
void TakePoint(SimState& s, int64_t x, int64_t y, int64_t z) {
  RunAccount& a = s.Account;
  WidenAxis(a.centre.xLo, a.centre.xHi, x);
  WidenAxis(a.centre.yLo, a.centre.yHi, y);
  Widen(a.centre.zLo, a.centre.zHi, z);
  const int64_t r = std::max<int32_t>(s.ToolRadius, 0);
  Widen(a.footprint.xLo, a.footprint.xHi, x - r);
  Widen(a.footprint.xLo, a.footprint.xHi, x + r);
  Widen(a.footprint.yLo, a.footprint.yHi, y - r);
  Widen(a.footprint.yLo, a.footprint.yHi, y + r);
}

}  // namespace

// A pocket's moves cut at the feed even when the straight block before them was a G00 (the block
// may be marked Done by now: its kind is asked without the flag).
bool RapidMove(const SimState& s) {
  const BlockCode c = static_cast<BlockCode>(s.CurBlock.Code & ~kDoneFlag);
  const BlockKind* kind = FindBlockKind(c, s.ProgramDialect);
  const bool atFeed = kind != nullptr && kind->time == TimeRole::AtFeed;
  return s.RapidMode && !atFeed;
}

namespace {

void TakeLength(SimState& s, long double units) {
  RunAccount& a = s.Account;
  if (RapidMove(s)) {
    a.rapidLength += units;
    const long double rate = RapidUnitsPerMinute(s);
    if (rate > 0) a.rapidMinutes += units / rate;
    return;
  }
  a.cutLength += units;
  // The ISO dialect's feed is a move block's F word in millimetres per minute (inverse time and
  // feed per revolution already turned into it by the loader).
  const long double feed = s.ProgramDialect == Dialect::Iso ? static_cast<long double>(s.IsoFeed)
                                                            : static_cast<long double>(s.FeedRate);
  if (feed > 0 && a.feedSet) {
    a.feedMinutes += units / feed;
  } else if (!a.timeUnknown) {
    a.timeUnknown = true;
    AddRunWarning(s, "a feed move without a feed rate (no F before it, or F0): the machining time is unknown");
  }
}

int64_t SignedDelta(const AxisStepper& axis, StepMask minusBit) {
  return axis.StepBit == minusBit ? -static_cast<int64_t>(axis.Delta) : axis.Delta;
}

long double Units(const SimState& s, long double steps) {
  return steps / static_cast<long double>(std::max<int32_t>(s.StepsPerUnit, 1));
}

}  // namespace

// The rapid rate is the machine's, in millimetres per minute; a G70 program counts in inches.
long double RapidUnitsPerMinute(const SimState& s) {
  const long double rate = s.RapidRate;
  return s.StepsPerUnit == kStepsPerInch ? rate / kMillimetresPerInch : rate;
}

void AccountLinearMove(SimState& s) {
  const int64_t dx = SignedDelta(s.AxisX, kStepXMinus);
  const int64_t dy = SignedDelta(s.AxisY, kStepYMinus);
  const int64_t dz = SignedDelta(s.AxisZ, kStepZMinus);
  TakePoint(s, s.PosX + dx, s.PosY + dy, s.PosZ + dz);
  const long double ux = Units(s, dx), uy = Units(s, dy), uz = s.ZInSteps ? Units(s, dz) : dz;
  TakeLength(s, std::sqrt(ux * ux + uy * uy + uz * uz));
}

void AccountArcMove(SimState& s, float a0, float a1) {
  const long double r = s.ArcRadius;
  const long double from = a0, to = a1;
  const long double sweep = std::fabs(to - from);
  // The arc's points relative to where it starts: at its end, and where it crosses an axis (a
  // short arc mostly crosses none).
  TakePoint(s, s.PosX + RoundCosDifference(a1, a0, r), s.PosY + RoundSinDifference(a1, a0, r), s.PosZ);
  const long double lo = std::min(from, to), hi = std::max(from, to);
  const long double quarter = kPi / 2;
  const long double first = std::ceil(lo / quarter) * quarter;
  if (sweep < 8 * kPi && first <= hi) {  // a broken angle is no arc to measure extremes of
    const long double c0 = std::cos(from) * r, s0 = std::sin(from) * r;
    for (long double q = first; q <= hi; q += quarter)
      TakePoint(s, s.PosX + Round64(std::cos(q) * r - c0), s.PosY + Round64(std::sin(q) * r - s0), s.PosZ);
  }
  TakeLength(s, Units(s, sweep * r));
}

void AccountPoint(SimState& s, int64_t x, int64_t y, int64_t z) {
  TakePoint(s, x, y, z);
}

void AccountTravel(SimState& s, long double steps) {
  TakeLength(s, Units(s, steps));
}

void ReportMove(SimState& s, bool arc) {
  if (!s.MainWalk) return;
  ++s.Account.moves;
  if (s.MoveOutput == nullptr) return;
  MoveEnd m;
  m.fileLine = s.MoveLine;
  m.kind = arc && s.MoveKindNow != MoveKind::Cycle ? MoveKind::Arc : s.MoveKindNow;
  const int32_t spu = std::max<int32_t>(s.StepsPerUnit, 1);
  // Program units to millimetres: an inch program's (39 steps per inch) times 25.4.
  const double toMm = spu == kStepsPerInch ? static_cast<double>(kMillimetresPerInch) : 1.0;
  // The work offset as the decoder adds it to an absolute X or Y: whole steps of the units in force.
  const int64_t offX = s.Offset.x != 0 ? Round64(static_cast<Ext>(s.Offset.x) * spu) : 0;
  const int64_t offY = s.Offset.y != 0 ? Round64(static_cast<Ext>(s.Offset.y) * spu) : 0;
  // The 16-bit position read as the value nearest to where the block ends.
  const auto near = [](int64_t aim, uint16_t pos) {
    return aim + static_cast<int16_t>(static_cast<uint16_t>(pos - static_cast<uint16_t>(aim)));
  };
  const int64_t x = near(s.MoveAimX, s.PosX), y = near(s.MoveAimY, s.PosY);
  const int64_t z = near(s.MoveAimZ, static_cast<uint16_t>(s.PosZ));
  m.x = static_cast<double>(x - offX) / spu * toMm;
  m.y = static_cast<double>(y - offY) / spu * toMm;
  m.z = s.ZInSteps ? static_cast<double>(z) / spu : static_cast<double>(z) * toMm;
  s.MoveOutput->Move(m);
}

void NoteRangeLeft(SimState& s, char axis, bool below) {
  RunAccount& a = s.Account;
  (axis == 'X' ? a.wrappedX : axis == 'Y' ? a.wrappedY : a.wrappedZ) = true;
  if (!s.MainPass || a.rangeWarned) return;
  a.rangeWarned = true;
  if (axis == 'Z') {
    AddRunWarning(s, std::string("the move leaves the machine's range (Z ") +
                         (below ? "below -327.68 mm" : "above 327.67 mm") + "); positions wrap.",
                  true);
    return;
  }
  std::string where = std::string(1, axis) + (below ? " below 0" : " above 65535 steps");
  AddRunWarning(s, "the move leaves the machine's range (" + where +
                       "); positions wrap. A work offset (\"auto\") places the program.",
                true);
}

namespace {

// The warning of the block two lines behind the line source index `lineIndex`, as for a fault.
RunWarning WarningAt(const SimState& s, int64_t lineIndex, const std::string& reason) {
  RunWarning w;
  const int64_t index = lineIndex - 2;
  if (index >= 0 && static_cast<size_t>(index) < s.ProgramLines.size()) {
    w.fileLine = s.ProgramLines.FileLine(static_cast<size_t>(index));
    w.text = "line " + std::to_string(w.fileLine) + " (" + QuotedLine(s.ProgramLines.Line(static_cast<size_t>(index))) +
             "): " + reason;
  } else {
    w.text = (index >= 0 ? "at the end of the program: " : "") + reason;
  }
  return w;
}

}  // namespace

void AddRunWarning(SimState& s, const std::string& reason, bool drawing) {
  // The block being executed stands two lines behind the line source, as for a fault.
  RunWarning w = WarningAt(s, s.LineIndex, reason);
  w.drawing = drawing;
  s.Account.warnings.push_back(std::move(w));
}

namespace {

constexpr uint32_t kStockLinesTold = 100;  // lines listed for each kind of the stock's warnings

// The file line of the block two lines behind the line source index; 0 for none.
uint32_t FileLineAt(const SimState& s, int64_t lineIndex) {
  const int64_t index = lineIndex - 2;
  if (index < 0 || static_cast<size_t>(index) >= s.ProgramLines.size()) return 0;
  return s.ProgramLines.FileLine(static_cast<size_t>(index));
}

// One kind of the stock's warnings for the move that ended at `at`, put where the warnings stood
// when it ended (after the `inserted` ones of moves before it in this call).
void TellStock(SimState& s, const StockMoveEnd& at, size_t& inserted, uint32_t& lastLine, uint32_t& told,
               const std::string& reason, const std::string& more) {
  const uint32_t line = FileLineAt(s, at.lineIndex);
  if (told > 0 && line == lastLine) return;
  lastLine = line;
  if (told > kStockLinesTold) return;
  ++told;
  RunWarning w;
  if (told > kStockLinesTold) {
    w.text = more;
  } else {
    w = WarningAt(s, at.lineIndex, reason);
  }
  w.stock = true;
  std::vector<RunWarning>& list = s.Account.warnings;
  const size_t place = std::min(list.size(), size_t{at.warningsBefore} + inserted);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), std::move(w));
  ++inserted;
}

}  // namespace

void TellStockEvents(SimState& s, const std::vector<StockMoveEvents>& met) {
  RunAccount& a = s.Account;
  size_t inserted = 0;
  for (const StockMoveEvents& e : met) {
    if ((e.events & kStockRemoved) != 0 && e.move.rapid) {
      TellStock(s, e.move, inserted, a.stockRapidLine, a.stockRapidTold,
                "rapid move through the stock: the G00 cuts material that is still there",
                "further rapid moves through the stock are not listed");
    }
    if ((e.events & kStockBelowBottom) != 0) {
      TellStock(s, e.move, inserted, a.stockBottomLine, a.stockBottomTold,
                "the cut goes deeper than the stock's bottom: the height map holds it at the bottom",
                "further cuts below the stock's bottom are not listed");
    }
  }
}

void AccountDwell(SimState& s, long double seconds) {
  if (seconds > 0) s.Account.dwellSeconds += seconds;
}

std::optional<long double> MachiningSeconds(const SimState& s) {
  if (s.Account.timeUnknown) return std::nullopt;
  return (s.Account.feedMinutes + s.Account.rapidMinutes) * 60 + s.Account.dwellSeconds;
}

std::string MachiningSecondsField(const SimState& s) {
  const std::optional<long double> seconds = MachiningSeconds(s);
  if (!seconds) return "unknown";
  std::string text;
  AppendFixed(text, static_cast<double>(*seconds), 0, 1);
  return text;
}

std::string MachiningTimeText(const SimState& s) {
  const std::optional<long double> seconds = MachiningSeconds(s);
  if (!seconds) return "unknown";
  const long double whole = std::min<long double>(std::round(*seconds), 1e15L);
  const int64_t total = static_cast<int64_t>(whole);
  const int64_t h = total / 3600, m = total / 60 % 60, sec = total % 60;
  std::string text = "about ";
  if (h > 0) text += std::to_string(h) + " h ";
  if (h > 0 || m > 0) text += std::to_string(m) + " min ";
  return text + std::to_string(sec) + " s";
}

UnitBox CentreExtents(const SimState& s) {
  StepBox b = s.Account.centre;
  // The main pass starts at the machine origin, 10 units above the work.
  Widen(b.xLo, b.xHi, 0);
  Widen(b.yLo, b.yHi, 0);
  Widen(b.zLo, b.zHi, s.ZInSteps ? 10 * kStepsPerMillimetre : 10);
  const double u = std::max<int32_t>(s.StepsPerUnit, 1);
  const double zu = s.ZInSteps ? u : 1.0;
  return {b.xLo / u, b.xHi / u, b.yLo / u, b.yHi / u, b.zLo / zu, b.zHi / zu};
}

}  // namespace cnc
