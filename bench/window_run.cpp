// Times runs in the real window: opens PROGRAM in TForm1, switches to RUN, presses DRAW and
// measures until the run is over, as a user would see it (repaints, position display and input
// handling included). Meant for a real X server (Xvfb); bench/window_bench.sh compares the figure
// with cncsim-run on the same program and drawing size.
//
//   window_run [--repeat N] [--grab PNG] [--radius R] [--view Cut|Depth|3D] [--before Cut|Depth|3D]
//              PROGRAM
//
// --radius types R (tenths of a unit) into the tool radius field before the runs.
// --view shows that view of the drawing area during the runs (Cut, whatever the settings remember,
// unless told otherwise): Depth and 3D carve the stock and follow it during the run. --before
// shows another view for one untimed run first and then switches to --view, as a user who has
// looked at the 3D view and gone back to the cut drawing does (the stock is still carved then).
// Prints one line "width=W height=H steps=N ms=T1,T2,... cpu_ms=C1,C2,..." (the drawing area's
// size in pixels; each run's wall clock, and the processor time the window's process spent in it,
// which a busy machine changes far less than the wall clock); --grab saves a picture of the whole
// window after the last run.
#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <ctime>
#include <string>

#include "app/main_window.h"
#include "app/stock_views.h"

namespace {

// Processor time of the whole process (all its threads), in microseconds.
long long ProcessMicros() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QStringList args = QApplication::arguments();
  int repeat = 1;
  QString grab, radius;
  std::optional<cnc::DrawingView> view = cnc::DrawingView::kCut, before;
  bool known = true;
  while (args.size() >= 3 && (args.at(1) == "--repeat" || args.at(1) == "--grab" || args.at(1) == "--view" ||
                              args.at(1) == "--before" || args.at(1) == "--radius")) {
    if (args.at(1) == "--radius") radius = args.at(2);
    if (args.at(1) == "--repeat") repeat = std::max(1, args.at(2).toInt());
    if (args.at(1) == "--grab") grab = args.at(2);
    if (args.at(1) == "--view") view = cnc::ViewNamed(args.at(2));
    if (args.at(1) == "--before") known = (before = cnc::ViewNamed(args.at(2))).has_value();
    args.remove(1, 2);
  }
  if (args.size() != 2 || !view || !known) {
    std::fprintf(stderr,
                 "usage: window_run [--repeat N] [--grab PNG] [--radius R] [--view Cut|Depth|3D] "
                 "[--before Cut|Depth|3D] PROGRAM\n");
    return 2;
  }
  // The window's defaults, not what a user's settings remember (a radius, a view that carves the
  // stock): the figure is the same on every machine.
  QTemporaryDir settings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  cnc::TForm1 form;
  form.Views().Show(before.value_or(*view));
  form.show();
  // Let the window come up on the screen before the clock starts.
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 300)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (!radius.isEmpty()) form.TypeRadius(radius);
  form.OpenProgram(args.at(1));
  if (!form.DrawEnabled()) {
    std::fprintf(stderr, "window_run: cannot open %s\n", qPrintable(args.at(1)));
    return 2;
  }
  // The buttons as the user clicks them, found by their design names.
  QPushButton* draw = form.findChild<QPushButton*>("LineButton");
  if (form.StepRunCaption() == "STEP") form.findChild<QPushButton*>("Step_Run")->click();  // RUN: no pause after the moves
  if (before) {
    draw->click();
    form.Views().Show(*view);
    settle.restart();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  std::string times, cpuTimes;
  for (int i = 0; i < repeat; ++i) {
    QElapsedTimer clock;
    const long long cpuStart = ProcessMicros();
    clock.start();
    draw->click();  // DRAW: the whole run happens inside the click
    const qint64 ms = clock.elapsed();
    const long long cpu = ProcessMicros() - cpuStart;
    if (i > 0) {
      times += ',';
      cpuTimes += ',';
    }
    times += std::to_string(ms);
    cpuTimes += std::to_string((cpu + 500) / 1000);
    // What the window does after a run (the depth and 3D views' final pictures) before the next.
    settle.restart();
    while (settle.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  if (!grab.isEmpty() && !form.grab().save(grab)) std::fprintf(stderr, "window_run: cannot save %s\n", qPrintable(grab));
  std::printf("width=%d height=%d steps=%llu ms=%s cpu_ms=%s\n", form.Canvas().Width(), form.Canvas().Height(),
              static_cast<unsigned long long>(form.State().StepCount), times.c_str(), cpuTimes.c_str());
  return 0;
}
