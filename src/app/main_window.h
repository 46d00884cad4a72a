// TForm1: the program's one window. It holds the drawing area and the control panel, forwards
// DRAW to the core's run and its other buttons to the run's flags, and is the core's Controls:
// the run lets the window handle input through it while the run is under way.
#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <string>

#include "app/paint_box.h"
#include "app/run_report.h"
#include "app/status_line.h"
#include "app/up_down.h"
#include "render/image_canvas.h"
#include "state/controls.h"
#include "state/sim_state.h"

namespace cnc {

class TForm1 : public QWidget, public Controls {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- Controls, named as the window's design names them ----
  QFrame* Temperaturferlauf;  // the white frame of the drawing area
  TPaintBox* PaintBox1;       // the drawing area
  QWidget* Panel1;            // the control panel along the bottom
  QPushButton* Step_Run;
  QLabel* StaticText2;
  QPushButton* Stop1;
  QComboBox* ComboBox1;
  QLabel* StaticText3;
  TUpDown* UpDown2;
  QLabel* StaticText4;
  QLineEdit* DR_Edit;
  TUpDown* UpDown1;
  QPushButton* LineButton;
  QPushButton* FileButton;
  QLabel* StaticText1;
  QLabel* StaticText5;
  TStatusLine* StatusLine;  // what the core reports, in plain words

  // ---- Handlers ----
  void FormCreate();
  void FileButtonClick();
  void Stop1Click();
  void Step_RunClick();
  void UpDown2Click(TUDBtnType button);
  void LineButtonClick();  // DRAW: the whole run, inside the click
  void PaintBox1MouseMove(int x, int y);

  // Loads a program as if it had been chosen in the file dialog (outside a run only); false when
  // a run is under way and nothing was loaded.
  bool OpenProgram(const QString& path);

  bool Running() const { return running_; }
  SimState& State() { return s_; }
  ImageCanvas& Canvas() { return canvas_; }

  // ---- Controls: what the run needs of the window ----
  void ProcessMessages() override;
  bool WaitForInput() override;
  std::string DrEditText() const override;
  void SetDrEditText(const std::string& text) override;
  int ComboBox1Index() const override;
  void SetStaticText1(const std::string& text) override;
  void SetStaticText5(const std::string& text) override;
  std::string FileButtonCaption() const override;
  void SetFileButtonCaption(const std::string& text) override;
  void SetLineButtonEnabled(bool enabled) override;
  void SetWindowTitle(const std::string& text) override;

 signals:
  // The STEP pause is about to wait for the user's next input (a NextPos, STOP or RUN click).
  void WaitingForInput();
  // A run has ended and the window shows its report.
  void RunEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildForm();
  void BuildPanel();
  void SetTabOrder();
  QString ExecuteOpenDialog();
  void FitCanvasToPaintBox();
  // When the drawing area is repainted during a run: throttled to about 60 a second while
  // stepping; before the STEP pause whatever was drawn since; once more at the end of the run.
  enum class Repaint { kThrottled, kBeforeWait, kAlways };
  void RepaintDrawing(Repaint when);
  void ShowPendingPosition();
  void ShowReport(const Report& report);

  ImageCanvas canvas_;
  SimState s_;
  bool running_ = false;
  bool closing_ = false;       // the window was asked to close during a run
  bool stopClicked_ = false;   // STOP was clicked during the run under way
  bool pictureDrawn_ = false;  // a run has drawn into the canvas since start
  bool waiting_ = false;       // the status line shows the STEP pause's text
  QElapsedTimer sinceRepaint_;
  uint64_t repaintedSteps_ = 0;
  // During a run the window serves input and shows the position once a frame, not once a call:
  // the run asks after every move and every unit of travel, many thousand times a second.
  QElapsedTimer sinceInput_;
  int callsSinceClock_ = 0;         // ProcessMessages calls since the clock was last read
  std::string pendingPosition_;     // the position display's newest text, shown with the next frame
  bool positionPending_ = false;
};

}  // namespace cnc
