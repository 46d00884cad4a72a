// Steps to pixels, the pen, clearing the drawing and the two position texts of StaticText1.
#pragma once

#include <cstdint>
#include <string>

#include "state/sim_state.h"

namespace cnc {

struct Pixel {
  int32_t x;
  int32_t y;  // from the top
};

// Pixel column and height above the bottom edge of a step position (before the Y flip). The fit
// maps step x to the column Round((x - ViewOriginX) · ViewScale). A view override (ViewOverridden:
// a zoom, a pan, a box) is a window on the one grid of pixels that every view at its scale shares:
// step x lies in the column Round(x · ViewScale) - Round(ViewOriginX · ViewScale), so that views at
// one scale line up pixel for pixel and a zoomed view is exactly a box cut out of a larger picture.
// Heights likewise with ViewOriginY.
int32_t StepToPixelX(const SimState& s, int64_t x);
int32_t StepToPixelQ(const SimState& s, int64_t y);
Pixel StepToPixel(const SimState& s, int64_t x, int64_t y);
// The same for a point that need not be a whole step (the preview's line ends, kept as floats).
int32_t PointToPixelX(const SimState& s, long double x);
int32_t PointToPixelQ(const SimState& s, long double y);

// StepToPixelX(PosX) and StepToPixelQ(PosY) as ApplyStep needs them at every step: from
// s.PixelMemo while the position stays in its ranges and the view is the one they were made for.
void RefreshPixelMemo(SimState& s);
inline void MachinePixel(SimState& s, int32_t& px, int32_t& qy) {
  const StepPixelMemo& m = s.PixelMemo;
  if (!(m.scale == s.ViewScale && m.originX == s.ViewOriginX && m.originY == s.ViewOriginY &&
        m.overridden == s.ViewOverridden && s.PosX >= m.xLo && s.PosX <= m.xHi && s.PosY >= m.yLo &&
        s.PosY <= m.yHi)) {
    RefreshPixelMemo(s);
  }
  px = m.px;
  qy = m.qy;
}

void MoveToStep(SimState& s, int32_t x, int32_t y);
// After ResetRun: in the fit a pass's first line starts from the drawing's lower-left corner. A
// view override's picture is part of a picture of any size, whose corner could lie anywhere: there
// the first line starts where the machine stands, as every later one does.
void PenToPassStart(SimState& s);
void ShowPosition(SimState& s, bool force);

// True when the machine position is certainly the one shown: ShowPosition(s, false) would return
// at once. Inline, because ApplyStep asks at every step of the main pass: it compares the position
// with the ranges of s.ShownMemo, made again when the units or the shown values have changed.
void RefreshShownMemo(SimState& s);
// The Z the display refreshes for: the machine's Z in whole program units, or, on a machine whose
// Z counts steps, the whole millimetres it rounds to (X and Y also refresh once per whole unit).
inline int32_t ShownZUnit(const SimState& s, int32_t z) {
  if (!s.ZInSteps) return z;
  return z >= 0 ? (z + kStepsPerMillimetre / 2) / kStepsPerMillimetre
                : -((-z + kStepsPerMillimetre / 2) / kStepsPerMillimetre);
}
inline bool PositionSurelyShown(SimState& s) {
  if (!s.PositionShown) return true;  // nothing shown: nothing to change
  if (ShownZUnit(s, s.PosZ) != ShownZUnit(s, s.ShownZ)) return false;
  const ShownUnitMemo& m = s.ShownMemo;
  if (m.stepsPerUnit != s.StepsPerUnit || m.shownX != s.ShownX || m.shownY != s.ShownY) RefreshShownMemo(s);
  return s.PosX >= m.xLo && s.PosX <= m.xHi && s.PosY >= m.yLo && s.PosY <= m.yHi;
}

void ClearView(SimState& s);
void SetPen(SimState& s, TColor color, int32_t width);  // width in steps, -1 keeps the width
// The pixels SetPen gives a pen one step wide at the view's scale.
int32_t TravelPenPixels(const SimState& s);
void PaintBox1MouseMove(SimState& s, int x, int y);

// "%6f%7f%3d" with two decimals and the locale's separator (the position display).
std::string FormatPosition(long double xs, long double ys, int32_t z, char decimalSeparator);
// The same with Z in millimetres with two decimals ("%6f%7f%7f"), for a machine whose Z counts steps.
std::string FormatPositionZMm(long double xs, long double ys, long double zMm, char decimalSeparator);
// FormatPosition or FormatPositionZMm, as the reading says.
std::string PositionReadingText(const PositionReading& r);
// "%6f%7f        ": the position under the mouse pointer, the Z column blanked.
std::string FormatPointer(long double xu, long double yu, char decimalSeparator);

}  // namespace cnc
