// Step plotting: ApplyStep, through which every step of a run passes (position, pixel, first cut,
// pen, step queue), and OutputSteps, the one point where step masks leave the simulation.
#include "motion/step_plotting.h"

#include <cstdint>
#include <cstring>

#include "view/view_transform.h"

namespace cnc {
namespace {

// The step budget of the command-line tool: the run stops like a STOP after MaxSteps steps.
void CountStep(SimState& s) {
  ++s.StepCount;
  if (s.MaxSteps != 0 && s.StepCount >= s.MaxSteps && !s.StepBudgetSpent) {
    s.StepBudgetSpent = true;
    s.StopRequested = true;
  }
}

// The bits in the order X+, X-, Y+, Y-, Z+, Z-; X and Y wrap at 16 bits, so a step below 0
// lands on 65535.
void MovePosition(SimState& s, StepMask mask) {
  if (mask & kStepXPlus) s.PosX = static_cast<uint16_t>(s.PosX + 1);
  if (mask & kStepXMinus) s.PosX = static_cast<uint16_t>(s.PosX - 1);
  if (mask & kStepYPlus) s.PosY = static_cast<uint16_t>(s.PosY + 1);
  if (mask & kStepYMinus) s.PosY = static_cast<uint16_t>(s.PosY - 1);
  if (mask & kStepZPlus) s.PosZ = static_cast<int16_t>(s.PosZ + 1);
  if (mask & kStepZMinus) s.PosZ = static_cast<int16_t>(s.PosZ - 1);
}

// The pen is chosen after the step is drawn, so the step that takes Z from 1 to 0 is still blue.
void ChoosePen(SimState& s) {
  if (s.PosZ == s.LastPenZ) return;
  s.LastPenZ = s.PosZ;
  if (s.PosZ > 0) {
    SetPen(s, clBlue, 1);
  } else if (s.PaintBox1.PenColor() != s.CutPenColor) {
    SetPen(s, s.CutPenColor, s.CutPenWidth);
  }
}

// Each mask reaches the output nine steps after it was drawn, unless the queue is flushed.
void QueueStep(SimState& s, StepMask mask) {
  s.StepQueue[static_cast<size_t>(s.StepQueueLen)] = mask;
  ++s.StepQueueLen;
  if (s.FlushSteps) {
    for (int32_t i = 0; i < s.StepQueueLen; ++i)
      OutputSteps(s, s.StepQueue[static_cast<size_t>(i)]);
    s.StepQueueLen = 0;
  } else if (s.StepQueueLen == static_cast<int32_t>(s.StepQueue.size())) {
    OutputSteps(s, s.StepQueue[0]);
    // The nine-byte shift as one eight-byte and one single-byte move, without a library call.
    static_assert(sizeof(s.StepQueue) == 10);
    uint64_t head;
    std::memcpy(&head, s.StepQueue.data() + 1, sizeof head);
    std::memcpy(s.StepQueue.data(), &head, sizeof head);
    s.StepQueue[8] = s.StepQueue[9];
    s.StepQueueLen = 9;
  }
}

}  // namespace

void ApplyStep(SimState& s, StepMask mask) {
  CountStep(s);
  MovePosition(s, mask);

  // Left of or below the drawing area the step moves the machine but is neither drawn, shown
  // nor queued; right of or above it the canvas clips.
  const int32_t px = StepToPixelX(s, s.PosX);
  const int32_t qy = StepToPixelQ(s, s.PosY);
  if (px < 0 || qy < 0) return;

  // Tested before this step's pen choice: the first cut is the first step drawn in red.
  if (s.PaintBox1.PenColor() == clRed && !s.FirstCutSaved) {
    s.FirstCutSaved = true;
    s.FirstCutX = s.PosX;
    s.FirstCutY = s.PosY;
    s.FirstCutZ = s.PosZ;
  }

  // qy is not negative here and the height is a pixel count, so the row cannot overflow.
  s.PaintBox1.LineTo(px, static_cast<int32_t>(static_cast<int64_t>(s.PaintBox1.Height()) - qy));
  if (s.MainPass) ShowPosition(s, false);
  ChoosePen(s);
  QueueStep(s, mask);
}

// Without a sink attached the hook costs one pointer test.
void OutputSteps(SimState& s, StepMask mask) {
  if (s.StepOutput != nullptr) s.StepOutput->OutputStep(mask);
}

}  // namespace cnc
