// TRunSession: the window's run, apart from the widgets. It owns the state and the picture a run
// draws, and is the core's Controls while DRAW runs: it serves the window's input once a frame,
// waits in the STEP pause, paces a run to the machine's time, follows the running block and
// decides when a changed program is reloaded. It reaches the widgets only through RunWindow, which
// TForm1 implements; TForm1 forwards its buttons to the session and shows what it reports.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <string>

#include "app/cut_overlay.h"
#include "app/pace.h"
#include "app/run_flags.h"
#include "app/readout.h"
#include "app/run_report.h"
#include "dialect/dialect_choice.h"
#include "interpreter/run_setup.h"
#include "render/image_canvas.h"
#include "state/controls.h"
#include "state/move_record.h"
#include "state/sim_state.h"

namespace cnc {

// What a run needs of the window's widgets: the controls the run reads and writes (named as the
// design names them) and the places where the window shows the run.
class RunWindow {
 public:
  virtual ~RunWindow() = default;

  virtual std::string DrEditText() const = 0;  // the tool radius field
  virtual void SetDrEditText(const std::string& text) = 0;
  // During a run a program's tool change writes the radius field: the text, the line of its M06,
  // the radius in program units and the unit ("mm", "inch" or empty).
  virtual void ProgramSetsRadius(const std::string& text, uint32_t fileLine, double radius,
                                 const QString& unit) = 0;
  virtual int ComboBox1Index() const = 0;  // the compensation selector
  virtual std::string FileButtonCaption() const = 0;
  virtual void SetFileButtonCaption(const std::string& text) = 0;
  virtual void SetLineButtonEnabled(bool enabled) = 0;  // DRAW
  virtual void SetTitle(const std::string& text) = 0;
  virtual void SetStaticText5(const std::string& text) = 0;

  // The position readout: the run's text, what it is, the program unit, the line it belongs to.
  virtual void ShowPosition(const QString& text, TReadout::Source source, const QString& unit,
                            uint32_t fileLine) = 0;
  virtual void ShowDrawn(const QRect& part) = 0;       // repaint this part of the drawing; null: all
  virtual void ShowRunLine(uint32_t fileLine) = 0;     // the program pane selects this line
  virtual void ShowRunText(const QString& text) = 0;  // the status line: running, or the pause's prompt
};

class TRunSession : public QObject, public Controls {
  Q_OBJECT

 public:
  static constexpr const char* kRunningText =
      "Running ... STOP ends the run; STEP/RUN switches between pausing after every move and running on.";

  explicit TRunSession(RunWindow& window);
  ~TRunSession() override;

  SimState& State() { return s_; }
  const SimState& State() const { return s_; }
  ImageCanvas& Canvas() { return canvas_; }
  const ImageCanvas& Canvas() const { return canvas_; }
  const MoveRecord& Moves() const { return moves_; }
  const ToolRadiusTrack& Radii() const { return radii_; }  // the tool radius of each recorded move
  TPacer& Pacer() { return pacer_; }
  const RunFlags& Flags() const { return flags_; }
  bool Running() const { return flags_.running; }
  bool Waiting() const { return flags_.waiting; }
  bool Drawing() const { return flags_.Drawing(); }
  bool PictureDrawn() const { return pictureDrawn_; }  // a run has drawn into the canvas since the last load

  // ---- Outside a run ----
  // The program file, read into the state in the dialect asked for (auto: the rule's choice from
  // the file); the last run's moves go.
  void Load(const std::string& path, DialectRequest dialect = DialectRequest::Auto);
  // The dialect the loaded program is read in and why ("ISO: parentheses comment at line 3").
  const DialectChoice& LoadedDialect() const { return dialect_; }
  void ClearPicture(int width, int height);  // a white canvas of this size; no picture drawn yet
  WorkOffset AutoOffset(const RunSetup& setup);  // the offset "auto" finds for this setup

  // ---- The run ----
  // DRAW: the whole run from the setup, inside the call. Emits Started before the first block,
  // Paused at every STEP pause and Ended once the run is over; returns how it ended.
  RunEnd Run(const RunSetup& setup);

  // ---- What the user does, at any time (during a run the run sees it at its next look) ----
  void Stop();                      // STOP
  void NextPos();                   // the pause after the move consumes it
  void SetRunMode(bool run);        // RUN: no pause after a move; STEP: a pause after each
  void SetPace(double factor);      // 0: as fast as possible; else a multiple of the machine's time
  void SetFollowRun(bool follow) { followRun_ = follow; }  // the pane follows the run (on by default)
  // The window is asked to close: true when no run is under way and it may close now; otherwise
  // the run is ended first and CloseDue follows once it is over.
  bool CloseRequested();
  // The followed program changed on disk: true when it may be reloaded now; during a run false,
  // and ReloadDue follows once the run is over.
  bool ReloadNow();

  // ---- The position readout ----
  void PointerMoved(int x, int y);  // the pointer over the drawing: the run's pointer display
  // Shown at once outside a run and in the pause, else with the run's next frame.
  void ShowReadout(const std::string& text, TReadout::Source source, uint32_t fileLine = 0);
  std::string PositionText(uint16_t x, uint16_t y, int16_t z) const;  // the run's format, in units
  QString UnitName() const;  // the program unit of the readout: "mm", "inch", or none yet
  // Once a run has ended: the line the pane shows for it (0: none).
  uint32_t EndLine(RunEnd end) const;

  // ---- Controls: what the run needs of the window ----
  void ProcessMessages() override;
  bool WaitForInput() override;
  std::string DrEditText() const override { return window_.DrEditText(); }
  void SetDrEditText(const std::string& text) override;
  int ComboBox1Index() const override { return window_.ComboBox1Index(); }
  void SetStaticText1(const std::string& text) override;
  bool WritesPosition() const override { return true; }
  void PositionChanged() override;
  void SetStaticText5(const std::string& text) override { window_.SetStaticText5(text); }
  std::string FileButtonCaption() const override { return window_.FileButtonCaption(); }
  void SetFileButtonCaption(const std::string& text) override { window_.SetFileButtonCaption(text); }
  void SetLineButtonEnabled(bool enabled) override { window_.SetLineButtonEnabled(enabled); }
  void SetWindowTitle(const std::string& text) override { window_.SetTitle(text); }
  void BlockStarted(int32_t fileLine) override;

 signals:
  void Started();           // the run is set up; the first block comes next
  void Paused();            // the STEP pause is about to wait for the user's next input
  void Ended(RunEnd end);   // the run is over; the session is idle again
  void CloseDue();          // the window may close now (it was asked to during the run)
  void ReloadDue();         // the followed program changed during the run: reload it now

 private:
  // When the drawing area is repainted during a run: throttled to about 60 a second while
  // stepping; before the STEP pause whatever was drawn since; once more at the end of the run.
  enum class Repaint { kThrottled, kBeforeWait, kAlways };
  // The one place a run lets the window handle its input: the readout and the drawing brought up
  // to date, then the toolkit's events (waiting for the next one in the STEP pause).
  void ServeInput(Repaint when, QEventLoop::ProcessEventsFlags events);
  void RepaintDrawing(Repaint when);
  void ShowPendingPosition();
  void ShowRunningLine();  // the pane selects the running block's line
  // The status line in a pause: the line of the move just made and what the user may do; in a
  // pause the program asks for (M0, M1), its line and how to go on.
  QString PauseText() const;
  // The block under way is a stop of the program (an ISO M0 or M1): it waits like the STEP pause,
  // in RUN too, until NextPos, a switch between STEP and RUN, or STOP.
  bool ProgramStop() const;
  void PaceRun();  // waits until the wall clock has caught up with the chosen pace

  RunWindow& window_;
  ImageCanvas canvas_;
  SimState s_;
  RunFlags flags_;
  bool pictureDrawn_ = false;  // a run has drawn into the canvas since the last load
  bool programStop_ = false;   // the pause under way is the program's stop (M0, M1)
  bool stopRunMode_ = false;   // STEP or RUN when the program's stop began
  DialectChoice dialect_;      // the loaded program's dialect and why

  // The frame throttle: during a run the window serves input and shows the position once a
  // frame, not once a call; the run asks after every move and every unit of travel, many
  // thousand times a second.
  QElapsedTimer sinceInput_;
  int callsSinceClock_ = 0;  // ProcessMessages calls since the clock was last read
  // The repaint throttle: steps drawn since the last repaint make a repaint worth its time.
  QElapsedTimer sinceRepaint_;
  uint64_t repaintedSteps_ = 0;

  // The readout's newest text, shown with the next frame.
  std::string pendingPosition_;
  bool positionPending_ = false;
  bool readingPending_ = false;  // the pending text is still to be written from s_.ShownReading
  TReadout::Source pendingSource_ = TReadout::Source::kMachine;
  uint32_t pendingLine_ = 0;
  bool pointerCall_ = false;  // the run's pointer display is writing the readout

  // The pace wait.
  TPacer pacer_;
  bool pausedSincePace_ = false;  // a STEP pause came between two looks of the pacer

  // The run's moves and the line it is on, for the program pane.
  MoveRecord moves_;       // the main pass's moves of the last run, per block
  ToolRadiusTrack radii_;  // the tool radius of each recorded move: the width of its band
  QTimer followTimer_;     // a few updates of the running line a second during RUN
  int32_t runningLine_ = 0;  // file line of the block the main pass is executing
  int32_t shownLine_ = -1;   // the line the pane selected for the run last
  bool followRun_ = true;

  // The reload policy: a change of the followed file during a run is reloaded after it.
  bool reloadPending_ = false;
};

}  // namespace cnc
