// What the window tests share: one QApplication on the offscreen platform, a shown TForm1 with a
// watchdog that ends any run (and closes any dialog) that would otherwise hang a test, small
// programs written into a scratch folder, and a user who acts in the STEP pause.
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"

namespace cnc::test {

// The machine position at a STEP pause: X, Y in steps, Z in whole program units.
struct PausePosition {
  int x, y, z;
  bool operator==(const PausePosition&) const = default;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes text as <name> into a fresh scratch folder and returns its path; each "\n" of the
  // text is written as CR LF, the line end of program files.
  std::string WriteProgram(const std::string& text, const std::string& name = "prog.cnc");
  // Writes and opens a program, as if chosen in the file dialog.
  std::string Open(const std::string& text, const std::string& name = "prog.cnc");

  // Runs `act` once at every STEP pause of the next run (from a zero-length timer, so the
  // pause's wait sees it as input), recording the machine position there.
  void AtEveryPause(std::function<void()> act);

  void ClickDraw();  // DRAW as the user clicks it; returns when the run has ended
  void Click(QWidget* widget);
  void SetRunMode();  // STEP -> RUN with the button

  std::vector<std::string> Log() const;  // the run log's lines
  bool LogHas(const std::string& line) const;

  std::unique_ptr<TForm1> form;
  std::string settingsDir;  // where this test's windows keep their settings
  std::vector<PausePosition> pauses;  // one per STEP pause in which `act` ran
  bool watchdogFired = false;

 private:
  QTimer watchdog_;
  std::function<void()> act_;
  bool actPending_ = false;
  QMetaObject::Connection pauseHook_;
};

}  // namespace cnc::test
