// The ISO arc on its true circle: the angle advances so that the circle point moves by at most half
// a step, the normal axis in proportion, and the machine follows every change of the rounded point
// with single steps through ApplyStep; the last point is the block's end point itself.
#include "motion/exact_arc.h"

#include <algorithm>
#include <cmath>

#include "motion/linear_move.h"
#include "motion/step_plotting.h"
#include "numeric/real.h"
#include "state/run_fault.h"
#include "state/run_log.h"
#include "view/run_account.h"
#include "view/view_transform.h"

namespace cnc {
namespace {

// The machine axes (0 X, 1 Y, 2 Z) of the plane's u, v and w.
struct Axes {
  int u, v, w;
};
Axes AxesOf(ArcPlane plane) {
  switch (plane) {
    case ArcPlane::ZX: return {2, 0, 1};
    case ArcPlane::YZ: return {1, 2, 0};
    case ArcPlane::XY: break;
  }
  return {0, 1, 2};
}

int PlaneCode(ArcPlane plane) {
  return plane == ArcPlane::ZX ? 18 : plane == ArcPlane::YZ ? 19 : 17;
}

// A coordinate of the machine's 16-bit position space read as the value nearest to `estimate`.
int64_t Near(int64_t estimate, uint16_t pos) {
  return estimate + static_cast<int16_t>(static_cast<uint16_t>(pos - static_cast<uint16_t>(estimate)));
}

constexpr StepMask kPlus[3] = {kStepXPlus, kStepYPlus, kStepZPlus};
constexpr StepMask kMinus[3] = {kStepXMinus, kStepYMinus, kStepZMinus};

// Where the machine stands, without the wrap, and the steps that take it to a point: diagonal
// while several axes still differ, one step per axis and mask.
class Follower {
 public:
  Follower(SimState& s, const int64_t start[3]) : s_(s) {
    for (int i = 0; i < 3; ++i) at_[i] = start[i];
  }
  // False once the step budget is spent.
  bool StepTo(const int64_t target[3]) {
    while (at_[0] != target[0] || at_[1] != target[1] || at_[2] != target[2]) {
      StepMask mask = 0;
      for (int i = 0; i < 3; ++i) {
        if (target[i] > at_[i]) {
          mask |= kPlus[i];
          ++at_[i];
        } else if (target[i] < at_[i]) {
          mask |= kMinus[i];
          --at_[i];
        }
      }
      ApplyStep(s_, mask);
      if (s_.StepBudgetSpent) return false;
    }
    return true;
  }
  const int64_t* At() const { return at_; }

 private:
  SimState& s_;
  int64_t at_[3];
};

// The extents of the arc for the run's account: its end point, and the points where the circle
// crosses the axes of its plane within the sweep (all four after a full turn). Machine coordinates
// are the position at the start plus the way from there.
void AccountArc(SimState& s, const ExactArc& a, const Axes& ax, const int64_t start[3], double w0) {
  const int64_t machine[3] = {s.PosX, s.PosY, s.PosZ};
  auto take = [&](const int64_t p[3]) {
    AccountPoint(s, machine[0] + (p[0] - start[0]), machine[1] + (p[1] - start[1]), machine[2] + (p[2] - start[2]));
  };
  take(a.end);
  const double from = a.endAngle - a.sweep;
  const double lo = std::min(from, a.endAngle), hi = std::max(from, a.endAngle);
  const double quarter = static_cast<double>(kPi) / 2;
  const double first = std::fabs(a.sweep) >= 2 * static_cast<double>(kPi) ? 0 : std::ceil(lo / quarter) * quarter;
  const double last = std::fabs(a.sweep) >= 2 * static_cast<double>(kPi) ? 3 * quarter : hi;
  for (double q = first; q <= last; q += quarter) {
    int64_t p[3];
    p[ax.u] = Round64(static_cast<Ext>(a.cu + a.radius * std::cos(q)));
    p[ax.v] = Round64(static_cast<Ext>(a.cv + a.radius * std::sin(q)));
    p[ax.w] = Round64(static_cast<Ext>(w0));
    take(p);
  }
  const double along = a.radius * std::fabs(a.sweep);
  const double across = static_cast<double>(a.end[ax.w]) - w0;
  AccountTravel(s, std::sqrt(along * along + across * across));
}

}  // namespace

void ExactArcMove(SimState& s, const ExactArc& a) {
  const Axes ax = AxesOf(a.plane);
  const bool mainWalk = s.MainWalk;
  const uint16_t x0 = s.PosX, y0 = s.PosY;  // where the arc starts, for the move record
  const int16_t z0 = s.PosZ;

  // Where the machine stands, read near the circle's first point.
  const double from = a.endAngle - a.sweep;
  int64_t estimate[3];
  estimate[ax.u] = Round64(static_cast<Ext>(a.cu + a.radius * std::cos(from)));
  estimate[ax.v] = Round64(static_cast<Ext>(a.cv + a.radius * std::sin(from)));
  estimate[ax.w] = a.end[ax.w];
  int64_t start[3] = {Near(estimate[0], s.PosX), Near(estimate[1], s.PosY), 0};
  start[2] = estimate[2] + static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(s.PosZ) -
                                                                      static_cast<uint16_t>(estimate[2])));
  const double w0 = static_cast<double>(start[ax.w]);
  const double w1 = static_cast<double>(a.end[ax.w]);

  // Increments that move the circle point, and the normal axis, by at most half a step.
  const double along = a.radius * std::fabs(a.sweep);
  const double span = std::max(along, std::fabs(w1 - w0));
  const double pieces = std::ceil(span / 0.5);
  if (!(pieces <= 2 * kMaxExactArcSteps)) {
    RaiseFault(s, Fault::ArcTooLong);
    return;
  }
  const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(pieces));

  if (s.MainPass) {
    LogExactArc(s, static_cast<Ext>(a.end[0] - start[0]), static_cast<Ext>(a.end[1] - start[1]),
                a.end[2] - start[2], PlaneCode(a.plane), a.radius, a.sweep);
    AccountArc(s, a, ax, start, w0);
  }

  // A preview draws the arc in X and Y and sets Z at its end, as it does for a line.
  Follower follow(s, start);
  const double step = a.sweep / static_cast<double>(n);
  const double cd = std::cos(step), sd = std::sin(step);
  double c = std::cos(from), sn = std::sin(from);
  for (int64_t k = 1; k <= n; ++k) {
    int64_t target[3];
    if (k == n) {
      target[0] = a.end[0], target[1] = a.end[1], target[2] = a.end[2];
    } else {
      // The rotation by one increment, made exact again every 256 increments.
      if (k % 256 == 0) {
        const double t = from + a.sweep * (static_cast<double>(k) / static_cast<double>(n));
        c = std::cos(t);
        sn = std::sin(t);
      } else {
        const double nc = c * cd - sn * sd;
        sn = sn * cd + c * sd;
        c = nc;
      }
      target[ax.u] = Round64(a.cu + a.radius * c);
      target[ax.v] = Round64(a.cv + a.radius * sn);
      // w0 is a whole number of steps: an arc in its plane keeps it without a division.
      target[ax.w] = w1 == w0 ? start[ax.w] : Round64(w0 + (w1 - w0) * (static_cast<double>(k) / static_cast<double>(n)));
    }
    if (!mainWalk) target[2] = follow.At()[2];
    if (!follow.StepTo(target)) break;
  }
  if (!mainWalk && !s.StepBudgetSpent) s.PosZ = static_cast<int16_t>(a.end[2]);

  ReportMove(s, true);
  if (s.MainPass) {
    if (s.Moves != nullptr) {
      if (a.plane == ArcPlane::XY) {
        s.Moves->AddArc(x0, y0, z0, s.PosX, s.PosY, s.PosZ, static_cast<int32_t>(Round64(static_cast<Ext>(a.cu))),
                        static_cast<int32_t>(Round64(static_cast<Ext>(a.cv))),
                        static_cast<int32_t>(Round64(static_cast<Ext>(a.radius))), a.sweep < 0);
      } else {
        s.Moves->AddLine(x0, y0, z0, s.PosX, s.PosY, s.PosZ);
      }
    }
    LogPenPos(s);
    ShowPosition(s, true);
    if (!s.RunFinished) PauseAfterMove(s);
  }
}

}  // namespace cnc
