// TMeasureOverlay: the distance and angle between two points of the drawing, measured with
// Shift+drag. It is drawn over the picture by the drawing area's paint, never into the picture.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <functional>

#include "state/sim_state.h"

namespace cnc {

// A pixel of the drawing area in program units, by the view of the last run, as the pointer display
// maps it (X to the right, Y upwards).
QPointF PixelToUnits(const SimState& s, QPoint at);

class TMeasureOverlay {
 public:
  // Pixel of the drawing area to program units (X right, Y up), as the pointer display maps it.
  using ToUnits = std::function<QPointF(QPoint)>;
  explicit TMeasureOverlay(ToUnits toUnits) : toUnits_(std::move(toUnits)) {}

  void Start(QPoint at);
  void MoveTo(QPoint at);
  void End();
  bool Active() const { return active_; }

  // Distance in program units and angle in degrees from +X towards +Y, from start to end.
  double Distance() const;
  double AngleDegrees() const;
  QString Text() const;  // "Distance 12.50  Angle 36.9°"

  void Paint(QPainter& p) const;

 private:
  ToUnits toUnits_;
  bool active_ = false;
  QPoint from_, to_;  // pixels of the drawing area
};

}  // namespace cnc
