// Steps to pixels, the pen, clearing the drawing and the two position texts of StaticText1.
#pragma once

#include <cstdint>
#include <string>

#include "interpreter/sim_state.h"

namespace cnc {

struct Pixel {
  int32_t x;
  int32_t y;  // from the top
};

// Pixel column and height above the bottom edge of a step position (before the Y flip).
int32_t StepToPixelX(const SimState& s, int64_t x);
int32_t StepToPixelQ(const SimState& s, int64_t y);
Pixel StepToPixel(const SimState& s, int64_t x, int64_t y);

void MoveToStep(SimState& s, int32_t x, int32_t y);
void ShowPosition(SimState& s, bool force);
void ClearView(SimState& s);
void SetPen(SimState& s, TColor color, int32_t width);  // width in steps, -1 keeps the width
void PaintBox1MouseMove(SimState& s, int x, int y);

// "%6f%7f%3d" with two decimals and the locale's separator (the position display).
std::string FormatPosition(long double xs, long double ys, int32_t z, char decimalSeparator);
// "%6f%7f        ": the position under the mouse pointer, the Z column blanked.
std::string FormatPointer(long double xu, long double yu, char decimalSeparator);

}  // namespace cnc
