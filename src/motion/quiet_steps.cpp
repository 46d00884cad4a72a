// The stepping fast path of a straight move: which steps are quiet (QuietSteps), what a quiet step
// does (ApplyQuietStep), a quiet run in closed form (QuietStepsInPlace) and the loop's offer of a
// run with its ask-again countdown (QuietPath). The invariant is stated in quiet_steps.h.
#include "motion/quiet_steps.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "motion/linear_move.h"
#include "motion/step_plotting.h"
#include "numeric/real.h"
#include "view/view_transform.h"

namespace cnc {
namespace {

// A minor axis over n quiet iterations: its accumulator runs through a0 + i * delta modulo
// MajorSteps (it stays below MajorSteps, so each iteration takes at most one step off it): after n
// iterations it has stepped (a0 + n * delta) / MajorSteps times. One division gives both; in 32 bits
// where the sum fits, which is several times cheaper.
struct MinorRun {
  AxisStepper* axis;
  int64_t steps;  // steps taken in the n iterations
  int64_t after;  // the accumulator after them
};
MinorRun RunMinor(AxisStepper& axis, int64_t n, int64_t m) {
  const int64_t sum = axis.Accum + n * static_cast<int64_t>(axis.Delta);  // below 2^62
  if (sum <= static_cast<int64_t>(UINT32_MAX)) {
    const uint32_t sum32 = static_cast<uint32_t>(sum), m32 = static_cast<uint32_t>(m);
    return {&axis, sum32 / m32, sum32 % m32};
  }
  return {&axis, sum / m, sum % m};
}

// The queue after n quiet steps with no sink, whose outputs go nowhere: the masks of the last
// min(n, 9) iterations joined to what the queue held (all of it pushed out when n is 9 or more),
// cut to the nine the queue keeps. The masks are formed backwards from the minor accumulators after
// the last iteration (an iteration stepped a minor axis exactly when its accumulator after it is
// below its delta) and stored byte by byte where they end up: a mask queued and read back as part of
// a wider move of the queue costs a stall of the store.
void QueueLastMasks(SimState& s, int64_t n, StepMask majorBit, const MinorRun (&minors)[2], int64_t m) {
  constexpr int64_t kKept = kStepQueueDepth - 1;
  if (s.FlushSteps) {  // each mask would be output at once: the queue ends empty
    s.StepQueueLen = 0;
    return;
  }
  const int64_t formed = std::min(n, kKept);
  const int64_t held = n >= kKept ? 0 : s.StepQueueLen;
  const int64_t total = held + formed, kept = std::min(total, kKept), dropped = total - kept;
  StepMask* queue = s.StepQueue.data();
  for (int64_t j = dropped; j < held; ++j)
    queue[j - dropped] = queue[j];
  int64_t accum[2] = {minors[0].after, minors[1].after};
  const int64_t delta[2] = {minors[0].axis->Delta, minors[1].axis->Delta};
  for (int64_t j = total - 1; j >= std::max(held, dropped); --j) {
    StepMask mask = majorBit;
    for (int i = 0; i < 2; ++i) {
      const bool stepped = accum[i] < delta[i];
      if (stepped) mask = static_cast<StepMask>(mask | minors[i].axis->StepBit);
      accum[i] += stepped ? m - delta[i] : -delta[i];
    }
    queue[j - dropped] = mask;
  }
  s.StepQueueLen = static_cast<int32_t>(kept);
}

// An axis's position after `steps` steps in the direction of its bit (X and Y wrap at 16 bits; a
// quiet run never takes Z across its wrap).
template <typename Pos>
Pos Advance(Pos pos, StepMask bit, int64_t steps) {
  const bool up = bit == kStepXPlus || bit == kStepYPlus || bit == kStepZPlus;
  return static_cast<Pos>(Low16(static_cast<int64_t>(pos) + (up ? steps : -steps)));
}

// n quiet steps with no sink attached, at once: the major axis steps at every iteration, each minor
// axis in closed form (RunMinor).
void QuietStepsInPlace(SimState& s, int64_t n, bool visible) {
  AxisStepper* axes[3] = {&s.AxisX, &s.AxisY, &s.AxisZ};
  const int majorIndex = s.AxisX.IsMajor ? 0 : s.AxisY.IsMajor ? 1 : 2;
  const int64_t m = s.MajorSteps;
  const MinorRun minors[2] = {RunMinor(*axes[majorIndex == 0 ? 1 : 0], n, m),
                              RunMinor(*axes[majorIndex == 2 ? 1 : 2], n, m)};
  const AxisStepper& major = *axes[majorIndex];
  if (visible) QueueLastMasks(s, n, major.StepBit, minors, m);
  auto move = [&](const AxisStepper* axis, int64_t steps) {
    if (axis == &s.AxisX) s.PosX = Advance(s.PosX, axis->StepBit, steps);
    if (axis == &s.AxisY) s.PosY = Advance(s.PosY, axis->StepBit, steps);
    if (axis == &s.AxisZ && steps != 0) s.PosZ = Advance(s.PosZ, axis->StepBit, steps);
  };
  move(&major, n);
  for (const MinorRun& minor : minors) {
    move(minor.axis, minor.steps);
    minor.axis->Accum = static_cast<int32_t>(minor.after);
  }
  s.StepCount += static_cast<uint64_t>(n);
  s.StepsLeft -= static_cast<int32_t>(n);
}

// n quiet steps one by one: a sink sees the machine state as it is after each step.
void QuietStepsOneByOne(SimState& s, int64_t n, bool visible) {
  for (int64_t i = 0; i < n; ++i) {
    --s.StepsLeft;
    ApplyQuietStep(s, AxisStep(s, s.AxisZ, AxisStep(s, s.AxisY, AxisStep(s, s.AxisX, 0))), visible);
  }
}

// Whether ChoosePen, on a machine whose Z counts steps, leaves the pen as it is at any Z on the
// side of the work's top where z lies.
bool PenFitsSide(const SimState& s, int32_t z) {
  if (z > 0) return s.PaintBox1.PenColor() == clBlue && s.PaintBox1.PenWidth() == TravelPenPixels(s);
  return s.PaintBox1.PenColor() == s.CutPenColor;
}

}  // namespace

// A quiet step moves no axis out of its pixel range or, in the main pass, out of the range of the
// shown position; Z either stays, with the pen chosen for it, or (on a machine whose Z counts
// steps) stays on the side of the work's top whose pen is the one set. A step whose pixel is drawn
// must also find the first cut taken and the canvas still standing idle after ApplyStep's last
// line to that pixel. Everything else ApplyStep does is then without effect.
QuietRun QuietSteps(SimState& s, StepMask xBit, StepMask yBit, StepMask zBit) {
  QuietRun run;
  if (zBit == 0 && s.PosZ != s.LastPenZ) return run;
  int32_t px, qy;
  MachinePixel(s, px, qy);
  const StepPixelMemo& m = s.PixelMemo;
  int32_t xLo = m.xLo, xHi = m.xHi, yLo = m.yLo, yHi = m.yHi;
  run.visible = StepTakesPart(s, px, qy);
  if (run.visible) {
    if (!s.FirstCutSaved && s.PaintBox1.PenColor() == clRed) return run;
    if (!LineChangesNothing(s, px, qy)) return run;
    if (s.MainPass && s.PositionShown) {
      if (!PositionSurelyShown(s)) return run;
      const ShownUnitMemo& u = s.ShownMemo;
      xLo = std::max(xLo, u.xLo);
      xHi = std::min(xHi, u.xHi);
      yLo = std::max(yLo, u.yLo);
      yHi = std::min(yHi, u.yHi);
    }
  }
  int64_t n = std::numeric_limits<int64_t>::max();
  if (zBit != 0) {
    // Z stays on its side of the work's top, where the pen fits, short of its wrap, and, while the
    // position is shown, in the millimetre shown.
    int32_t zLo = s.PosZ > 0 ? 1 : INT16_MIN + 1, zHi = s.PosZ > 0 ? INT16_MAX : 0;
    if (run.visible) {
      if (!PenFitsSide(s, s.PosZ)) return run;
      if (s.MainPass && s.PositionShown) {
        int32_t shownLo, shownHi;
        ShownZRange(s.ShownZ, shownLo, shownHi);
        zLo = std::max(zLo, shownLo);
        zHi = std::min(zHi, shownHi);
      }
    }
    n = zBit == kStepZPlus ? zHi - s.PosZ : s.PosZ - zLo;
  }
  if (xBit == kStepXPlus) n = std::min<int64_t>(n, xHi - s.PosX);
  if (xBit == kStepXMinus) n = std::min<int64_t>(n, s.PosX - xLo);
  if (yBit == kStepYPlus) n = std::min<int64_t>(n, yHi - s.PosY);
  if (yBit == kStepYMinus) n = std::min<int64_t>(n, s.PosY - yLo);
  // The step that reaches the budget is left to ApplyStep.
  if (s.MaxSteps != 0) {
    n = s.MaxSteps > s.StepCount + 1
            ? std::min<int64_t>(n, static_cast<int64_t>(s.MaxSteps - s.StepCount - 1))
            : 0;
  }
  run.steps = std::max<int64_t>(n, 0);
  run.atEdge = true;
  return run;
}

void ShownZRange(int32_t z, int32_t& lo, int32_t& hi) {
  // Whole millimetres, halves away from zero (ShownZUnit): u > 0 shows from u - 0.5 to below
  // u + 0.5, u < 0 from above u - 0.5 to u + 0.5, and 0 everything within half a millimetre.
  constexpr int32_t k = kStepsPerMillimetre, half = kStepsPerMillimetre / 2;
  const int32_t u = z >= 0 ? (z + half) / k : -((-z + half) / k);
  if (u > 0) {
    lo = u * k - half;
    hi = u * k + (k - half) - 1;
  } else if (u < 0) {
    lo = u * k - (k - half) + 1;
    hi = u * k + half;
  } else {
    lo = -(half - 1);
    hi = k - half - 1;
  }
}

void ApplyQuietStep(SimState& s, StepMask mask, bool visible) {
  ++s.StepCount;
  MovePosition(s, mask);
  if (visible) QueueStep(s, mask);
}

QuietPath::QuietPath(const SimState& s)
    : enabled_(s.AxisZ.Delta == 0 || s.ZInSteps),
      xBit_(s.AxisX.Delta > 0 ? s.AxisX.StepBit : 0),
      yBit_(s.AxisY.Delta > 0 ? s.AxisY.StepBit : 0),
      zBit_(s.AxisZ.Delta > 0 ? s.AxisZ.StepBit : 0) {}

bool QuietPath::TakeQuietRun(SimState& s) {
  if (!enabled_) return false;
  if (askAgainIn_ > 0) {
    --askAgainIn_;
    return false;
  }
  const QuietRun quiet = QuietSteps(s, xBit_, yBit_, zBit_);
  if (quiet.steps < 2) {
    askAgainIn_ = quiet.atEdge ? 0 : 4;
    return false;
  }
  const int64_t n = std::min<int64_t>(quiet.steps, s.StepsLeft);
  if (s.StepOutput == nullptr) {
    QuietStepsInPlace(s, n, quiet.visible);
  } else {
    QuietStepsOneByOne(s, n, quiet.visible);
  }
  // ChoosePen, called at each of these steps, would have remembered the last one's Z.
  if (zBit_ != 0 && quiet.visible) s.LastPenZ = s.PosZ;
  // A run that took every step QuietSteps allowed ends where an axis meets the end of its range
  // (or the budget): asked again at once, QuietSteps would allow none. The next step is a full one.
  if (n == quiet.steps) askAgainIn_ = 1;
  return true;
}

}  // namespace cnc
