// The window's depth and 3D views after a RUN of a program, for a person to look at and for the
// README (run under xvfb-run, which gives the 3D view Mesa's software renderer):
//   stock_window_shots PROGRAM OUTDIR [WIDTHxHEIGHT]
// writes OUTDIR/window-depth.png (the depth view, the pointer over the stock and its height in the
// readout), window-3d-a.png and window-3d-b.png (the 3D view from two angles), each a grab of the
// screen's window as the desktop shows it. Without a size the window keeps its own.
//   stock_window_shots --fps PROGRAM [WIDTHxHEIGHT [MOVING_VERTICES]]
// orbits the window's 3D view of PROGRAM's stock for three seconds, frame after frame as a drag
// draws them (the moving mesh, each frame finished on the card), and prints the frames a second
// and the processor time a frame took (all threads, the software renderer's included).
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/depth_box.h"
#include "app/main_window.h"
#include "app/stock_view_3d.h"
#include "app/stock_views.h"
#include "view_frames.h"

using cnc::bench::FinishFrame;
using cnc::bench::ProcessorMillis;

int main(int argc, char** argv) {
  const bool fps = argc > 1 && std::strcmp(argv[1], "--fps") == 0;
  if (fps) {
    --argc;
    ++argv;
  }
  if (argc < 2 || (!fps && argc < 3)) {
    std::fprintf(stderr, "usage: stock_window_shots PROGRAM OUTDIR [WIDTHxHEIGHT]\n");
    return 2;
  }
  QApplication app(argc, argv);
  QTemporaryDir settings;  // the window's settings go here, not to the user's
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  const QString out = fps ? QString() : QString::fromLocal8Bit(argv[2]);
  const int sizeArg = fps ? 2 : 3;
  cnc::TForm1 form;
  if (argc > sizeArg) {
    int w = 0, h = 0;
    if (std::sscanf(argv[sizeArg], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) form.resize(w, h);
  }
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  form.OpenProgram(QString::fromLocal8Bit(argv[1]));
  cnc::TStockViews& views = form.Views();
  views.Show(fps ? cnc::DrawingView::k3D : cnc::DrawingView::kDepth);
  form.Step_RunClick();  // RUN
  form.LineButtonClick();
  int failed = 0;
  auto save = [&](const char* name) {
    QTest::qWait(400);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(form.winId());
    if (!shot.save(out + "/" + name)) {
      std::fprintf(stderr, "stock_window_shots: cannot write %s\n", name);
      ++failed;
    }
  };
  if (!views.HasStock()) std::fprintf(stderr, "stock_window_shots: the run carved no stock\n");
  if (fps) {
    cnc::StockView3D* view = views.View3D();
    if (view == nullptr || !views.HasStock()) return 3;
    if (argc > 3) view->SetDetail(std::atoll(argv[3]), 1100 * 1000);
    view->SetMoving(true);
    FinishFrame(*view);  // builds the moving mesh before the clock starts
    const int64_t drawnBefore = view->FramesDrawn();
    int frames = 0;
    const double cpu0 = ProcessorMillis();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 3000) {
      view->SetOrbit(view->Azimuth() + 2, 30 + 15 * std::sin(frames * 0.05));
      FinishFrame(*view);
      ++frames;
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000;
    std::printf("3D view %d x %d: orbiting %.1f frames/s, %.1f ms of processor time a frame, mesh stride %d, %lld of %d frames drawn\n",
                view->width(), view->height(), frames / seconds, (ProcessorMillis() - cpu0) / frames, view->DrawnStride(),
                static_cast<long long>(view->FramesDrawn() - drawnBefore), frames);
    return 0;
  }

  // The pointer over the middle of the stock: its height in the readout.
  cnc::TDepthBox* depth = views.DepthBox();
  const QPoint middle((depth->width() - cnc::TDepthBox::kLegendWidth) / 2, depth->height() / 2);
  QMouseEvent move(QEvent::MouseMove, QPointF(middle), depth->mapToGlobal(QPointF(middle)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(depth, &move);
  save("window-depth.png");

  views.Show(cnc::DrawingView::k3D);
  cnc::StockView3D* view = views.View3D();
  if (view == nullptr) {
    std::fprintf(stderr, "stock_window_shots: no 3D view here (%s)\n", qPrintable(views.Note3D()));
    return 3;
  }
  view->SetOrbit(-30, 40);
  save("window-3d-a.png");
  view->SetOrbit(130, 24);
  save("window-3d-b.png");
  return failed == 0 ? 0 : 1;
}
