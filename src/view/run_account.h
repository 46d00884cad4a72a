// The account of a run's main pass: the length and time of every move, the extents of the tool
// centre, the first wrap of the machine position, and the texts that tell the user about them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "state/sim_state.h"

namespace cnc {

// A linear move about to be stepped from the machine position by the deltas of AxisX, AxisY,
// AxisZ; called once per move of the main pass, before its first step.
void AccountLinearMove(SimState& s);

// The rapid rate (RapidRate, millimetres per minute) in program units per minute.
long double RapidUnitsPerMinute(const SimState& s);

// An arc about to be stepped about (CenterX, CenterY) with ArcRadius, from angle a0 to a1 as
// normalised for the stepping (the sweep is |a1 - a0|).
void AccountArcMove(SimState& s, float a0, float a1);

// A point the tool centre reaches (steps, the machine's Z unit; machine coordinates without the
// wrap), for the extents; and travel of a move in steps (any axes), for the lengths and the time.
// The ISO arc accounts itself with these.
void AccountPoint(SimState& s, int64_t x, int64_t y, int64_t z);
void AccountTravel(SimState& s, long double steps);

// A move of the main walk has ended (every straight and arc move: LinearMove, ArcMove, the ISO
// arc): counted, and handed to MoveOutput when one is attached, with MoveLine, its kind (an arc:
// kind arc, or cycle within a cycle) and where the machine stands in millimetres in the program's
// frame (the 16-bit position read as the value nearest to MoveAimX, MoveAimY, MoveAimZ).
void ReportMove(SimState& s, bool arc);

// The machine position left its 16-bit range on an axis ('X', 'Y', or 'Z' where Z counts steps),
// below or above.
// Kept off the step path: ApplyStep calls it only on the step that wraps.
void NoteRangeLeft(SimState& s, char axis, bool below);

// "the move leaves the machine's range (X below 0); ..." with the line of the block being run.
void AddRunWarning(SimState& s, const std::string& reason, bool drawing = false);

// Whether the move being made counts as a rapid one (G00 outside a cycle or pocket, whose moves
// cut at the feed).
bool RapidMove(const SimState& s);

// What the stock's moves met (StockSink::Sync, in the order the moves were made): a rapid move
// that cut material, a cut below the stock's bottom, each told at the line its move ended on and
// put among the warnings where they stood then. Each kind is told once for a line however many
// moves of it in a row meet it, and for at most a hundred lines; then once that further ones are
// not listed.
void TellStockEvents(SimState& s, const std::vector<StockMoveEvents>& met);

// A dwell of the given seconds (none counts when not positive): the machine stands still.
void AccountDwell(SimState& s, long double seconds);

// The machining time in seconds; none when a feed move ran without a feed rate.
std::optional<long double> MachiningSeconds(const SimState& s);

// "760.3": seconds with one decimal, locale-free; or "unknown".
std::string MachiningSecondsField(const SimState& s);

// "about 12 min 40 s", or "unknown".
std::string MachiningTimeText(const SimState& s);

// Extents of the tool centre in program units (machine coordinates): the start at the origin
// and every end point and arc extreme of the main pass.
struct UnitBox {
  double xLo, xHi, yLo, yHi, zLo, zHi;
};
UnitBox CentreExtents(const SimState& s);

}  // namespace cnc
