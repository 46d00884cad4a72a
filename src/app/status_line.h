// TStatusLine: the one-line status text under the control panel. A text too long for the window
// is cut with an ellipsis and shown whole as the tooltip; a problem is shown in dark red.
#pragma once

#include <QFrame>
#include <QString>

namespace cnc {

class TStatusLine : public QFrame {
  Q_OBJECT

 public:
  explicit TStatusLine(QWidget* parent = nullptr);

  void SetText(const QString& text, bool problem = false);
  const QString& Text() const { return text_; }
  bool Problem() const { return problem_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  bool problem_ = false;
};

}  // namespace cnc
