// G00/G01: choosing the corner kind from the look-ahead, and the four kinds.
#pragma once

#include "state/sim_state.h"

namespace cnc {

// The four corner kinds of a straight move; the numbers are what the "Corner:" record shows.
enum class CornerKind {
  Pending = 1,   // completes the straight move left pending in PrevBlock (after G41, G90, F ...)
  Join = 2,      // joins two straight moves: the miter point, or an arc around an outside corner
  LastMove = 3,  // the end of a run of straight moves, or a move that changes Z ("3A", "3B", "3C")
  IntoArc = 4,   // a straight move into an arc, ending on the arc's offset circle
};

void StraightMove(SimState& s);
void StraightCorner(SimState& s, CornerKind kind);

}  // namespace cnc
