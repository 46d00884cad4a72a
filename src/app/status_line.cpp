// The status line: one elided line of text, coloured when it reports a problem.
#include "app/status_line.h"

#include <QPainter>

namespace cnc {

TStatusLine::TStatusLine(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TStatusLine::SetText(const QString& text, bool problem) {
  if (text == text_ && problem == problem_) return;
  text_ = text;
  problem_ = problem;
  setToolTip(text);
  update();
}

QSize TStatusLine::sizeHint() const {
  return {200, fontMetrics().height() + 8};
}
QSize TStatusLine::minimumSizeHint() const {
  return sizeHint();
}

void TStatusLine::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  QRect area = contentsRect().adjusted(6, 0, -6, 0);
  p.setPen(problem_ ? QColor(0xA0, 0x10, 0x10) : palette().color(QPalette::WindowText));
  QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, area.width());
  p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace cnc
