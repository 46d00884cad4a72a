// A compensated move set up by hand: the three look-ahead slots with their program lines, the tool,
// the side and the machine position on a fresh SimState in the main pass, with a log in a scratch
// folder; afterwards the records the move wrote.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "state/controls.h"
#include "state/run_log.h"
#include "state/sim_state.h"
#include "support/recording_canvas.h"
#include "support/run_harness.h"
#include "support/test_paths.h"

namespace cnc::test {

inline BlockCode GCode(int number) {
  return static_cast<BlockCode>('G' * 256 + number);
}
inline BlockCode MCode(int number) {
  return static_cast<BlockCode>('M' * 256 + number);
}

// The direction the decoder gives a straight move from (x0, y0) to (x1, y1).
inline float MoveAngle(double x0, double y0, double x1, double y1) {
  return static_cast<float>(std::atan2(y1 - y0, x1 - x0));
}

inline BlockSlot Slot(BlockCode code, float x, float y, int32_t z = 0, float angle = 0) {
  BlockSlot b;
  b.Code = code;
  b.X = x;
  b.Y = y;
  b.Z = z;
  b.Angle = angle;
  return b;
}

enum class Side { None, Left, Right };

class CompScene {
 public:
  RecordingCanvas canvas;
  BasicControls controls;
  SimState s{canvas, controls};

  // Metric, main pass, RUN mode, tool radius 100 steps, a fresh log.
  explicit CompScene(Side side = Side::None, int32_t toolRadius = 100) {
    s.StepsPerUnit = 100;
    s.ToolRadius = toolRadius;
    s.CompLeft = side == Side::Left;
    s.CompRight = side == Side::Right;
    s.RunMode = true;
    s.MainPass = true;
    s.PosZ = 0;
    s.ProgramFileName = ScratchDir() + "/scene.cnc";
    CreateLog(s);
  }
  ~CompScene() { CloseLog(s); }

  // The look-ahead as the run has it right after DecodeNextBlock: the three blocks' lines are the
  // program, the line source stands after NextBlock's line, and BlockText holds that line.
  void Blocks(const std::string& prevLine, BlockSlot prev, const std::string& curLine, BlockSlot cur,
              const std::string& nextLine, BlockSlot next) {
    s.ProgramLines.Clear();
    s.ProgramLines.Append(prevLine, 1);
    s.ProgramLines.Append(curLine, 2);
    s.ProgramLines.Append(nextLine, 3);
    s.LineIndex = 3;
    s.BlockText = nextLine;
    s.PrevBlock = prev;
    s.CurBlock = cur;
    s.NextBlock = next;
  }

  void At(int x, int y, int z = 0) {
    s.PosX = static_cast<uint16_t>(x);
    s.PosY = static_cast<uint16_t>(y);
    s.PosZ = static_cast<int16_t>(z);
  }

  // Every record after the title.
  std::vector<std::string> Records() {
    CloseLog(s);
    std::vector<std::string> lines = SplitLines(ReadFile(s.LogFileName));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  // Only the records the compensation writes itself (corner kinds, arc block, corner arc,
  // intersections).
  std::vector<std::string> CompRecords() { return OnlyCompRecords(Records()); }

  static bool IsCompRecord(const std::string& line) {
    for (const char* lead : {"Corner: ", "Insert Circle", "Passante", "Tangente =", "Sekante ="})
      if (line.rfind(lead, 0) == 0) return true;
    return line == "Circle";
  }
  static std::vector<std::string> OnlyCompRecords(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (IsCompRecord(line)) out.push_back(line);
    return out;
  }
  // The records of one kind ("LineTo:", "CircleTo ", "PenPos:").
  std::vector<std::string> RecordsStarting(const std::string& lead) {
    std::vector<std::string> out;
    for (const std::string& line : Records())
      if (line.rfind(lead, 0) == 0) out.push_back(line);
    return out;
  }
};

}  // namespace cnc::test
