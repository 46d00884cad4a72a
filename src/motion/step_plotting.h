// ApplyStep: every step of a run passes here — position, pixel, first cut, pen, output queue.
#pragma once

#include <cstdint>
#include <cstring>

#include "state/sim_state.h"
#include "view/run_account.h"

namespace cnc {

void ApplyStep(SimState& s, StepMask mask);

// The output hook: hands the mask to StepOutput, if any. Without a sink it costs one pointer test.
inline void OutputSteps(SimState& s, StepMask mask) {
  if (s.StepOutput != nullptr) s.StepOutput->OutputStep(mask);
}

// The bits in the order X+, X-, Y+, Y-, Z+, Z-; X and Y wrap at 16 bits, so a step below 0
// lands on 65535. The step that wraps is told to the run's account (a rare, cold call).
inline void MovePosition(SimState& s, StepMask mask) {
  if (mask & kStepXPlus) {
    s.PosX = static_cast<uint16_t>(s.PosX + 1);
    if (s.PosX == 0) [[unlikely]] NoteRangeLeft(s, 'X', false);
  }
  if (mask & kStepXMinus) {
    if (s.PosX == 0) [[unlikely]] NoteRangeLeft(s, 'X', true);
    s.PosX = static_cast<uint16_t>(s.PosX - 1);
  }
  if (mask & kStepYPlus) {
    s.PosY = static_cast<uint16_t>(s.PosY + 1);
    if (s.PosY == 0) [[unlikely]] NoteRangeLeft(s, 'Y', false);
  }
  if (mask & kStepYMinus) {
    if (s.PosY == 0) [[unlikely]] NoteRangeLeft(s, 'Y', true);
    s.PosY = static_cast<uint16_t>(s.PosY - 1);
  }
  if (mask & kStepZPlus) s.PosZ = static_cast<int16_t>(s.PosZ + 1);
  if (mask & kStepZMinus) s.PosZ = static_cast<int16_t>(s.PosZ - 1);
}

// Each mask reaches the output nine steps after it was drawn, unless the queue is flushed.
inline void QueueStep(SimState& s, StepMask mask) {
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

// Quiet steps: steps that leave the pixel, the shown position and Z as they are, on a canvas that
// leaves out a line to the pixel it drew last. For them ApplyStep only counts the step, moves the
// machine and (when the pixel is in the drawing) queues the mask; a straight move runs them
// through ApplyQuietStep. QuietSteps tells how many steps from here are surely quiet when each
// moves X and Y by at most one step, X only in the direction of xBit and Y only in that of yBit
// (0: the axis stays), Z not at all; the step budget is never reached by them.
struct QuietRun {
  int64_t steps = 0;
  bool visible = false;  // the pixel lies in the drawing: the masks are queued
  bool atEdge = false;   // only the end of a range is near: after the next step there may be more
};
QuietRun QuietSteps(SimState& s, StepMask xBit, StepMask yBit);
inline void ApplyQuietStep(SimState& s, StepMask mask, bool visible) {
  ++s.StepCount;
  MovePosition(s, mask);
  if (visible) QueueStep(s, mask);
}

}  // namespace cnc
