// What a run needs of the window: its control texts and captions, and the two points at which a
// running DRAW lets the user's input be handled. The window implements it; the command-line tool
// and the tests use BasicControls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace cnc {

class Controls {
 public:
  virtual ~Controls() = default;

  // Let the window handle all pending input once, then return (button clicks run inside).
  virtual void ProcessMessages() = 0;
  // The STEP pause: block until the next input event has been handled; uses no CPU while waiting.
  // Returns false when no input can come any more (no user, the window is closing): the pause then
  // ends as if NextPos had been clicked, so a run never waits forever.
  virtual bool WaitForInput() = 0;

  virtual std::string DrEditText() const = 0;  // DR_Edit: tool radius in tenths of a program unit
  virtual void SetDrEditText(const std::string& text) = 0;
  virtual int ComboBox1Index() const = 0;  // compensation selector: 0 "Links", 1 "keine", 2 "Rechts"
  virtual void SetStaticText1(const std::string& text) = 0;  // position display
  virtual void SetStaticText5(const std::string& text) = 0;
  virtual std::string FileButtonCaption() const = 0;  // "File", or "NextPos" during a run
  virtual void SetFileButtonCaption(const std::string& text) = 0;
  virtual void SetLineButtonEnabled(bool enabled) = 0;  // DRAW
  virtual void SetWindowTitle(const std::string& text) = 0;

  // The main pass starts executing the block on fileLine (1-based line of the file; 0 for the end
  // text past the last line). Called once per block, so it must be cheap; by default nothing.
  virtual void BlockStarted(int32_t fileLine) { (void)fileLine; }
  // Asked once per block decoded, in every pass: true ends the run as a STOP does. A render on
  // another thread answers from an atomic flag; the window and the command-line tool never cancel.
  virtual bool CancelRequested() const { return false; }
  // Whether anyone sees the position display, which also hands input over at every whole unit of
  // travel: without one (the command-line tool, whose ProcessMessages has nothing to handle) the
  // run leaves the display's bookkeeping out altogether. Read at the start of every DRAW.
  virtual bool PositionShown() const { return true; }
  // A display that shows the position once a frame may write its text itself, then: the run puts
  // what it would have written in SimState::ShownReading and calls PositionChanged instead of
  // SetStaticText1 (formatting it at every unit of travel costs a window's run several percent).
  virtual bool WritesPosition() const { return false; }
  virtual void PositionChanged() {}
};

// Controls without a window: plain fields, and callbacks through which a test (or a script) acts
// as the user at the two input points. Without an onWaitForInput callback there is no user, and
// the STEP pause goes on at once.
class BasicControls : public Controls {
 public:
  std::string drEdit = "100";
  int comboIndex = 1;
  std::string staticText1 = "0:0:0";
  std::string staticText5;
  std::string fileCaption = "File";
  bool lineButtonEnabled = false;
  std::string title;
  bool positionShown = true;  // false: the run leaves the position display out (staticText1 stays)
  int processCount = 0;  // how often ProcessMessages ran
  int waitCount = 0;     // how often the STEP pause waited

  std::function<void()> onProcessMessages;  // runs inside ProcessMessages
  std::function<void()> onWaitForInput;     // runs inside WaitForInput (a test clicks here)

  void ProcessMessages() override {
    ++processCount;
    if (onProcessMessages) onProcessMessages();
  }
  bool WaitForInput() override {
    ++waitCount;
    if (!onWaitForInput) return false;
    onWaitForInput();
    return true;
  }
  std::string DrEditText() const override { return drEdit; }
  void SetDrEditText(const std::string& text) override { drEdit = text; }
  int ComboBox1Index() const override { return comboIndex; }
  void SetStaticText1(const std::string& text) override { staticText1 = text; }
  void SetStaticText5(const std::string& text) override { staticText5 = text; }
  std::string FileButtonCaption() const override { return fileCaption; }
  void SetFileButtonCaption(const std::string& text) override { fileCaption = text; }
  void SetLineButtonEnabled(bool enabled) override { lineButtonEnabled = enabled; }
  void SetWindowTitle(const std::string& text) override { title = text; }
  bool PositionShown() const override { return positionShown; }
};

}  // namespace cnc
