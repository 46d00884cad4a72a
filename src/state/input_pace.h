// Input during the passes that move no machine (the fit's scan and the preview): they would
// otherwise handle no input at all, so that STOP and closing the window wait for their end.
#pragma once

#include <chrono>
#include <cstdint>

#include "state/sim_state.h"

namespace cnc {

// Lets the window handle its input about once a frame, as the main pass does: the clock is read
// only every kLinesPerLook lines, so a pass of cheap lines pays almost nothing for it.
class InputPace {
 public:
  void Tick(SimState& s) {
    if (++lines_ % kLinesPerLook != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kFrame) return;
    last_ = now;
    s.Form1.ProcessMessages();
  }

 private:
  static constexpr uint32_t kLinesPerLook = 64;
  static constexpr std::chrono::milliseconds kFrame{16};  // about 60 frames a second

  uint32_t lines_ = 0;  // lines of the pass so far (wraps harmlessly)
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace cnc
