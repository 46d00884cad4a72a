// Keeps the window usable on a small screen: it opens no larger than the screen's available area,
// and a control panel too narrow for the position display or the work offset moves them to a
// second row.
#pragma once

#include <QObject>
#include <QPoint>
#include <QWidget>
#include <utility>
#include <vector>

namespace cnc {

class TForm1;

class TPanelFit : public QObject {
  Q_OBJECT

 public:
  explicit TPanelFit(TForm1& form);
  // The window's size cut to the available area of its screen (the frame's title bar counted).
  void FitToScreen();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Arrange();
  void PlaceOffsetGroup(int dx, int dy);  // the work offset's fields and labels, moved from their places
  TForm1& form_;
  QObject* panel_ = nullptr;  // the form's Panel1, compared by address only
  int rowHeight_ = 0;  // the panel's one-row height, pixels
  std::vector<std::pair<QWidget*, QPoint>> offsetGroup_;  // the work offset's controls at their places
};

}  // namespace cnc
