// Keeps the window usable on a small screen: it opens no larger than the screen's available area,
// and a control panel too narrow for the position display moves the display to a second row.
#pragma once

#include <QObject>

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
  TForm1& form_;
  int rowHeight_ = 0;  // the panel's one-row height, pixels
};

}  // namespace cnc
