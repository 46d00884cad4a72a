// Arc parameters from R or I/J, and the crossing of an offset line with a circle; with them the
// small helpers the compensated moves share (the offset side, radius changes, geometry faults).
#pragma once

#include <cmath>
#include <cstdint>

#include "numeric/real.h"
#include "state/fault.h"
#include "state/sim_state.h"

namespace cnc {

// G41 or G42 is in force.
inline bool CompensationOn(const SimState& s) {
  return s.CompLeft || s.CompRight;
}

// Arc cosine in extended precision, as the two-argument arctangent of sqrt(1 - x^2) and x.
inline Ext ArcCos(Ext x) {
  return atan2l(sqrtl(1.0L - x * x), x);
}

// Which arc ArcParams describes; the numbers are the look-ahead slots the arc's block stands in.
enum class ArcOf {
  CurBlock = 2,   // the arc of CurBlock, from PrevBlock's end point
  NextBlock = 3,  // the arc of NextBlock, from CurBlock's end point
};

// The parameters of that arc. Reads R, I, J from the current BlockText. Fills ArcCenterDX,
// ArcCenterDY, ArcRadius and ArcAngle. Returns false when an R arc has no centre (the chord is
// longer than the diameter, or a word is beyond the float range); the values are then finite stand-ins (the
// centre at the chord's middle) and the caller must not step the arc.
bool ArcParams(SimState& s, ArcOf arc);

// The line through (TargetX, TargetY) with direction CurBlock - slot against the circle
// (CenterX, CenterY, ArcRadius): the parameter u of the chosen crossing (TargetX, TargetY) - u * D.
// Sets ArcNeeded. The caller makes sure that D is not the zero vector.
float LineCircleIntersect(SimState& s, const BlockSlot& slot);

// 0 without compensation, -ToolRadius under G41, +ToolRadius under G42 (G42 wins if both are set);
// never INT32_MIN, so the moves may negate it.
int32_t CompSideOffset(const SimState& s);

// The radius of the tool-centre circle: the programmed radius changed by a signed number of steps,
// kept inside the 32-bit range. A negative R only puts the centre on the other side of the chord;
// its circle has the radius |R|, and that is what the tool radius changes. Below 0 the tool is
// larger than the arc.
int32_t CompensatedRadius(int32_t programmed, int64_t change);

// Ends the main pass with a geometry fault. The report names the line the faulty words stand on:
// kCurBlockLine or kNextBlockLine. Outside the main pass (fit, preview)
// nothing is raised: those passes only skip the arc, and the main pass reports it where it stops.
void RaiseGeometryFault(SimState& s, Fault fault, int lineOffset);

// A geometry fault has ended this run: the moves still to be dispatched in its last turn do nothing.
inline bool FaultEndedRun(const SimState& s) {
  return s.StopRequested && s.RunFault.kind != Fault::None;
}

}  // namespace cnc
