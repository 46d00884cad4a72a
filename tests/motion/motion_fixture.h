// A machine on a recording canvas for the motion tests: one step is one pixel, the origin of the
// view at step (0, 0), the thin blue travel pen above the work, and a sink that keeps every mask
// reaching the output hook.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "state/controls.h"
#include "state/sim_state.h"
#include "support/recording_canvas.h"

namespace cnc::test {

class MaskRecorder : public StepSink {
 public:
  std::vector<StepMask> masks;
  void OutputStep(StepMask mask) override { masks.push_back(mask); }
};

class MotionTest : public ::testing::Test {
 protected:
  MotionTest() : s(canvas, controls) {
    s.StepOutput = &sink;
    s.ViewScale = 1.0f;
    s.CutPenColor = clRed;
    s.CutPenWidth = 10;
    s.PosZ = 10;
    s.LastPenZ = 10;
    canvas.SetPenColor(clBlue);
    canvas.SetPenWidth(0);
    canvas.ops.clear();
  }

  // The machine at (x, y, z) with no distance pending, and the pen chosen for z.
  void PlaceAt(int32_t x, int32_t y, int16_t z) {
    s.PosX = static_cast<uint16_t>(x);
    s.PosY = static_cast<uint16_t>(y);
    s.PosZ = z;
    s.LastPenZ = z;
    s.TargetX = static_cast<float>(x);
    s.TargetY = static_cast<float>(y);
    canvas.MoveTo(x, canvas.Height() - y);
    canvas.ops.clear();
  }

  RecordingCanvas canvas{880, 496};
  BasicControls controls;
  SimState s;
  MaskRecorder sink;
};

}  // namespace cnc::test
