// A view chosen instead of the fit: the window's zoom and pan, or the box of the machine the
// command-line tool was asked to show. The fit is still computed and kept beside it.
#pragma once

#include <cstdint>

namespace cnc {

struct ViewOverride {
  enum class Kind {
    None,   // the fit decides
    Exact,  // scale and origins as given
    Box,    // the box, in program units, fitted to the drawing area
  };
  Kind kind = Kind::None;
  float scale = 0;       // pixels per step (Exact)
  int32_t originX = 0;   // step X at the drawing's left edge (Exact)
  int32_t originY = 0;   // step Y at the drawing's bottom edge (Exact)
  long double boxX0 = 0, boxY0 = 0, boxX1 = 0, boxY1 = 0;  // program units, machine coordinates (Box)

  // The fit the pre-scan computed last, whatever the override: where "back to the fit" returns.
  float fitScale = 0;      // pixels per step; 0 before any fit
  int32_t fitOriginX = 0;  // steps
  int32_t fitOriginY = 0;  // steps
};

}  // namespace cnc
