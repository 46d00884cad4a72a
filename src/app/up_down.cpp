// The spin arrows of the window: two stacked arrow buttons that step a position within a range,
// or the number in a bound text field.
#include "app/up_down.h"

#include <QKeyEvent>
#include <QResizeEvent>
#include <algorithm>

namespace cnc {

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setAutoRepeat(true);  // held down, the arrow keeps stepping like a spin control's
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

}  // namespace

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent), up_(MakeArrow(this, Qt::UpArrow)), down_(MakeArrow(this, Qt::DownArrow)) {
  up_->setObjectName("up");
  down_->setObjectName("down");
  connect(up_, &QToolButton::clicked, this, [this] { ClickArrow(TUDBtnType::btNext); });
  connect(down_, &QToolButton::clicked, this, [this] { ClickArrow(TUDBtnType::btPrev); });
  setFocusPolicy(Qt::NoFocus);
}

void TUpDown::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(min, max);
  position_ = std::clamp(position_, min_, max_);
}

void TUpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
}

void TUpDown::SetAssociate(QLineEdit* edit) {
  if (associate_) associate_->removeEventFilter(this);
  associate_ = edit;
  if (associate_) associate_->installEventFilter(this);
}

void TUpDown::SetArrowKeys(bool on) {
  arrowKeys_ = on;
}

void TUpDown::ClickArrow(TUDBtnType button) {
  // A bound field leads: its number is where the step starts, so a value typed or set by the run
  // is stepped from, not overwritten by a stale position.
  if (associate_) {
    bool ok = false;
    int typed = associate_->text().trimmed().toInt(&ok);
    if (ok) position_ = std::clamp(typed, min_, max_);
  }
  int next = button == TUDBtnType::btNext ? std::min(position_ + 1, max_) : std::max(position_ - 1, min_);
  bool moved = next != position_;
  position_ = next;
  if (associate_) associate_->setText(QString::number(position_));
  if (moved) emit Click(button);
}

bool TUpDown::StepKey(int key) {
  if (!arrowKeys_) return false;
  if (key == Qt::Key_Up) {
    ClickArrow(TUDBtnType::btNext);
    return true;
  }
  if (key == Qt::Key_Down) {
    ClickArrow(TUDBtnType::btPrev);
    return true;
  }
  return false;
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == associate_ && event->type() == QEvent::KeyPress) {
    if (StepKey(static_cast<QKeyEvent*>(event)->key())) return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
  int w = event->size().width();
  int h = event->size().height();
  up_->setGeometry(0, 0, w, h / 2);
  down_->setGeometry(0, h / 2, w, h - h / 2);
}

}  // namespace cnc
