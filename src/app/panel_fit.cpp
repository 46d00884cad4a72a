// The window on a small screen: its size held to the available area, the panel in two rows when
// the position display no longer fits beside the buttons.
#include "app/panel_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "app/main_window.h"

namespace cnc {

namespace {
constexpr int kTitleBar = 40;  // pixels the window manager's frame takes above the client area
constexpr int kGap = 8;
}  // namespace

TPanelFit::TPanelFit(TForm1& form) : QObject(&form), form_(form) {
  rowHeight_ = form_.Panel1->height();
  form_.Panel1->installEventFilter(this);
}

void TPanelFit::FitToScreen() {
  QScreen* screen = form_.screen() ? form_.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect room = screen->availableGeometry();
  // The smallest window shows the panel in two rows and a little of the drawing.
  form_.setMinimumSize(std::min(form_.minimumWidth(), form_.StaticText1->x() + kGap),
                       std::min(form_.minimumHeight(), room.height() - kTitleBar));
  form_.resize(std::min(form_.width(), room.width()), std::min(form_.height(), room.height() - kTitleBar));
  form_.move(std::clamp(form_.x(), room.left(), std::max(room.left(), room.right() - form_.width())),
             std::clamp(form_.y(), room.top(), std::max(room.top(), room.bottom() - form_.height() - kTitleBar)));
  Arrange();
}

bool TPanelFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_.Panel1 && event->type() == QEvent::Resize) Arrange();
  return false;
}

// The display keeps its design place while it fits; otherwise it starts a second row.
void TPanelFit::Arrange() {
  QLabel* display = form_.StaticText1;
  const int besideX = 529, besideY = 9;
  const bool fits = form_.Panel1->width() >= besideX + display->width();
  const QPoint want = fits ? QPoint(besideX, besideY) : QPoint(kGap, rowHeight_);
  if (display->pos() != want) display->move(want);
  const int height = fits ? rowHeight_ : rowHeight_ + display->height() - 20;
  if (form_.Panel1->height() != height) form_.Panel1->setFixedHeight(height);
}

}  // namespace cnc
