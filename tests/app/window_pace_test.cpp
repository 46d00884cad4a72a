// RUN at the machine's own pace: each move takes its length over its feed, the window sleeps
// between frames, and the readout follows the machine time.
#include <QElapsedTimer>
#include <QTest>

#include "window_fixture.h"

namespace cnc::test {
namespace {

// From the start position (0, 0, 10) at F600 (600 mm/min, 10 mm/s): 10 mm down to Z 0 in 1 s,
// then 10 mm to (6, 8) in 1 s. (The path lies inside the drawing, where the readout follows it.)
constexpr char kTwoSeconds[] = "G71\nF600\nG01X0Y0Z0\nG01X6Y8Z0\nM02\n";

class Pace : public WindowTest {
 protected:
  double TimedRunSeconds(const char* pace) {
    form->PaceBox->setCurrentText(pace);
    EXPECT_EQ(form->PaceBox->currentText(), pace);
    QElapsedTimer t;
    t.start();
    ClickDraw();
    return t.elapsed() / 1000.0;
  }
};

TEST_F(Pace, OneTimesTheMachinesTimeTakesTheMachinesTime) {
  Open(kTwoSeconds);
  SetRunMode();
  // The readout at 1.5 s shows the tool half way along the second move, at (3, 4).
  QString halfway;
  QTimer::singleShot(1500, form.get(), [&] { halfway = form->StaticText1->text(); });
  double seconds = TimedRunSeconds("1x");
  EXPECT_NEAR(seconds, 2.0, 0.2);
  EXPECT_TRUE(LogHas("End of Program"));
  EXPECT_NEAR(form->Pacer().MachineSeconds(), 2.0, 0.01);
  double x = halfway.simplified().section(' ', 0, 0).toDouble();
  EXPECT_NEAR(x, 3.0, 0.6) << halfway.toStdString();
}

TEST_F(Pace, TenTimesIsTenTimesFasterAndMaxDoesNotWait) {
  Open(kTwoSeconds);
  SetRunMode();
  // "max" waits for nothing but the run's own work (slower in a sanitizer build); 10x waits until a
  // tenth of the machine's 2 s has passed, of which that work is a part.
  const double unpaced = TimedRunSeconds("max");
  const double tenTimes = TimedRunSeconds("10x");
  EXPECT_LT(unpaced, 1.0);  // far from the 2 s of 1x: nothing paced it
  EXPECT_GE(tenTimes, 0.2 - 0.05);
  EXPECT_LT(tenTimes, 0.2 + unpaced + 0.1);
}

TEST_F(Pace, StopEndsAPacedRunAtOnce) {
  Open(kTwoSeconds);
  SetRunMode();
  QTimer::singleShot(300, form.get(), [&] { Click(form->Stop1); });
  EXPECT_LT(TimedRunSeconds("1x"), 0.6);
  EXPECT_TRUE(form->StatusLine->Text().startsWith("Stopped by STOP"));
}

TEST_F(Pace, TheStepPauseIsNotMachineTime) {
  // Two 1 s moves; the user waits 500 ms in the pause after the first: the run takes 2.5 s, not
  // 2 s with the pause swallowed, nor 3 s with the pause caught up.
  Open("G71\nF600\nG01X10Y0Z10\nG01X20Y0Z10\nM02\n");
  int at = 0;
  AtEveryPause([&] {
    if (++at == 1) QTest::qWait(500);
    Click(form->FileButton);
  });
  double seconds = TimedRunSeconds("1x");
  EXPECT_NEAR(seconds, 2.5, 0.25);
}

}  // namespace
}  // namespace cnc::test
