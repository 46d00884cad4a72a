// The main pass's moves handed to the stock (SimState::Stock), when one is attached: a straight
// move at one Z as one run from where it started to where it ended, a move that changes Z and an
// arc step by step, the tool's tip unwrapped in steps (SimState::StockAt). What the stock met during
// a move becomes a warning when the stock is synced: a rapid move through material still there, a
// cut below its bottom.
// Nothing here touches the picture, the log or the step stream.
#pragma once

#include "state/sim_state.h"

namespace cnc {

// Whether this move reaches a stock: only the main pass cuts, all of its moves.
inline bool FeedsStock(const SimState& s) { return s.Stock != nullptr && s.StockFed; }

// A move is about to step: the tracked tip follows the machine if anything moved it without a step
// (the nearest unwrapped position with the machine's 16 bits), and takes the machine's Z.
void StockMoveStarts(SimState& s);

// One step of a move the stock follows step by step: the tip moves by the mask and cuts. The steps
// are gathered and handed over together (FlushStockSteps), a byte each.
void StockStep(SimState& s, StepMask mask);

// Hands the steps gathered so far to the stock. Every other call to the stock comes after it, so
// the stock sees the calls in the order the run made them.
void FlushStockSteps(SimState& s);

// A straight move at one Z has stepped (to its end, or as far as a STOP let it): one run from where
// it started to where the Bresenham loop left the machine, by the loop's own count.
void StockStraightRun(SimState& s);

// A move has ended: the stock keeps what its cuts meet with the move's line, to be told when the
// stock is synced.
void StockMoveEnded(SimState& s);

// Waits until the stock has cut every move handed to it (a stock cut on another thread), so that
// its map may be read; what the moves met becomes the run's warnings, each at its move's line and
// in its place among the warnings told meanwhile. Nothing to do without a stock.
void SyncStock(SimState& s);

}  // namespace cnc
