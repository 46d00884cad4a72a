// The key table of the main window. Every key acts through the same handler its control's click
// uses, so a key can do nothing a click could not (DRAW only when enabled, open only outside a run).
#include "app/shortcuts.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <functional>
#include <vector>

#include "app/main_window.h"

namespace cnc {

namespace {

struct KeyRow {
  QKeySequence key;
  std::function<void(TForm1&)> act;
  bool duringRunOnly;  // Space would otherwise take the key from a focused button or list
};

bool NextPosShown(const TForm1& f) {
  return f.FileButton->text() == "NextPos";
}

std::vector<KeyRow> KeyTable() {
  auto draw = [](TForm1& f) {
    if (f.LineButton->isEnabled() && !f.Running()) f.LineButtonClick();
  };
  auto nextPos = [](TForm1& f) {
    if (NextPosShown(f)) f.FileButtonClick();
  };
  auto open = [](TForm1& f) {
    if (!f.Running() && !NextPosShown(f)) f.FileButtonClick();
  };
  return {
      {QKeySequence(Qt::Key_F5), draw, false},
      {QKeySequence(Qt::Key_Space), nextPos, true},
      {QKeySequence(Qt::Key_N), nextPos, false},
      {QKeySequence(Qt::Key_R), [](TForm1& f) { f.Step_RunClick(); }, false},
      {QKeySequence(Qt::Key_Escape), [](TForm1& f) { f.Stop1Click(); }, false},
      {QKeySequence(Qt::CTRL | Qt::Key_O), open, false},
      {QKeySequence(Qt::CTRL | Qt::Key_S), [](TForm1& f) { f.SavePictureClick(); }, false},
      {QKeySequence(Qt::CTRL | Qt::Key_C), [](TForm1& f) { f.CopyPicture(); }, false},
      {QKeySequence(Qt::Key_PageUp), [](TForm1& f) { f.UpDown2->ClickArrow(TUDBtnType::btNext); }, false},
      {QKeySequence(Qt::Key_PageDown), [](TForm1& f) { f.UpDown2->ClickArrow(TUDBtnType::btPrev); }, false},
  };
}

// The tooltips name the keys; a tooltip the control had keeps its text in front.
void AddKeyToTip(QWidget* w, const QString& keys) {
  const QString before = w->toolTip();
  w->setToolTip(before.isEmpty() ? keys : before + " — " + keys);
}

void NameKeysInTooltips(TForm1& f) {
  AddKeyToTip(f.LineButton, "DRAW: F5");
  AddKeyToTip(f.FileButton, "Open a program: Ctrl+O; during a run NextPos: Space or N");
  AddKeyToTip(f.Step_Run, "Switch STEP/RUN: R");
  AddKeyToTip(f.Stop1, "STOP: Esc");
  AddKeyToTip(f.UpDown2, "PageUp/PageDown");
  AddKeyToTip(f.DR_Edit, "Tool radius in tenths of a unit; PageUp/PageDown step it by 10, Up/Down by 1");
  AddKeyToTip(f.PaintBox1, "Ctrl+S saves the picture as PNG, Ctrl+C copies it; Shift+drag measures a distance");
}

// Enter or Return on a focused button presses it, as Space does.
class EnterPressesButton : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (!button || !button->isEnabled()) return false;
    button->click();
    return true;
  }
};

}  // namespace

void InstallShortcuts(TForm1& form) {
  for (KeyRow& row : KeyTable()) {
    auto* shortcut = new QShortcut(row.key, &form);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(row.key[0].key() == Qt::Key_PageUp || row.key[0].key() == Qt::Key_PageDown);
    QObject::connect(shortcut, &QShortcut::activated, &form, [&form, act = row.act] { act(form); });
    if (row.duringRunOnly) {
      shortcut->setEnabled(false);
      QObject::connect(&form, &TForm1::RunStarted, shortcut, [shortcut] { shortcut->setEnabled(true); });
      QObject::connect(&form, &TForm1::RunEnded, shortcut, [shortcut] { shortcut->setEnabled(false); });
    }
  }
  auto* enter = new EnterPressesButton(&form);
  for (QPushButton* b : form.findChildren<QPushButton*>())
    b->installEventFilter(enter);
  NameKeysInTooltips(form);
}

}  // namespace cnc
