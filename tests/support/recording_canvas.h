// A canvas for tests that keeps every operation it was asked to do, in order.
#pragma once

#include <string>
#include <vector>

#include "state/canvas.h"

namespace cnc::test {

struct CanvasOp {
  enum Kind { kPenColor, kPenWidth, kPenMode, kMoveTo, kLineTo, kFillRect } kind;
  int a = 0, b = 0, c = 0, d = 0;  // colour / width / mode in a; points in a, b (c, d for rectangles)
  bool operator==(const CanvasOp&) const = default;
};

class RecordingCanvas : public NullCanvas {
 public:
  using NullCanvas::NullCanvas;
  std::vector<CanvasOp> ops;

  void SetPenColor(TColor color) override {
    NullCanvas::SetPenColor(color);
    ops.push_back({CanvasOp::kPenColor, static_cast<int>(color)});
  }
  void SetPenWidth(int pixels) override {
    NullCanvas::SetPenWidth(pixels);
    ops.push_back({CanvasOp::kPenWidth, pixels});
  }
  void SetPenMode(TPenMode mode) override {
    NullCanvas::SetPenMode(mode);
    ops.push_back({CanvasOp::kPenMode, static_cast<int>(mode)});
  }
  void MoveTo(int x, int y) override {
    NullCanvas::MoveTo(x, y);
    ops.push_back({CanvasOp::kMoveTo, x, y});
  }
  void LineTo(int x, int y) override {
    NullCanvas::LineTo(x, y);
    ops.push_back({CanvasOp::kLineTo, x, y});
  }
  void FillRect(int x1, int y1, int x2, int y2) override {
    ops.push_back({CanvasOp::kFillRect, x1, y1, x2, y2});
  }

  // Only the operations of one kind, in order.
  std::vector<CanvasOp> Only(CanvasOp::Kind kind) const {
    std::vector<CanvasOp> out;
    for (const CanvasOp& op : ops)
      if (op.kind == kind) out.push_back(op);
    return out;
  }
};

}  // namespace cnc::test
