// The drawing area's views driven as a user drives them: the selector and the tool's end remembered
// over a restart, no stock for a window that only ever showed the cut, the height under the
// pointer against a hand-worked plunge, the depth view's pixels against the stock's own height
// map (fitted and zoomed), the stock at each STEP pause, a rapid move through the stock marked in
// the program pane, and the 3D view in the window (under Xvfb, where it can have OpenGL).
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>

#include "app/depth_box.h"
#include "app/stock_view_3d.h"
#include "app/stock_views.h"
#include "stock/depth_view.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace cnc::test {
namespace {

// A plunge of a 5 mm tool (radius field 50: tenths of a millimetre) 3 mm deep at (20, 20) mm.
constexpr char kPlunge[] = "G71\nG00X20Y20Z2\nF300\nG01X20Y20Z-3\nG00X20Y20Z5\nM02\n";

class StockViews : public WindowTest {
 protected:
  TStockViews& Views() { return form->Views(); }
  TDepthBox* Depth() { return Views().DepthBox(); }

  // DRAW in RUN mode with the view chosen by its button.
  void RunIn(const char* viewButton) {
    Click(Control<QToolButton>(viewButton));
    SetRunMode();
    ClickDraw();
  }

  // The point of the depth box (logical pixels) over a machine point in steps, as the box's view
  // maps it: the pixel whose span holds the point, at that pixel's centre.
  QPointF WidgetPointOf(double xSteps, double ySteps) {
    const DepthViewport v = Depth()->View();
    const double ratio = Depth()->devicePixelRatioF();
    const double h = std::lround(Depth()->height() * ratio);
    const double px = std::floor((xSteps - v.originX) / v.stepsPerPixel) + 0.5;
    const double py = h - std::floor((ySteps - v.originY) / v.stepsPerPixel) - 0.5;
    return QPointF(px, py) / ratio;
  }

  // The tooltip of a row of the program pane (a mark's reason).
  QString ProgramPaneToolTip(uint32_t fileLine) {
    QListView* view = Control<QListView>("ProgramView");
    return view->model()->index(static_cast<int>(fileLine) - 1, 0).data(Qt::ToolTipRole).toString();
  }

  void PointerTo(QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, Depth()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Depth(), &move);
  }

  // The readout's fields X, Y, Z with the pointer over the machine point (mm, G71: 100 steps a mm).
  QStringList ReadoutOver(double xMm, double yMm) {
    PointerTo(WidgetPointOf(xMm * 100, yMm * 100));
    return Control<TReadout>("StaticText1")->Fields();
  }
};

TEST_F(StockViews, TheViewAndTheToolEndAreRememberedOverARestart) {
  EXPECT_EQ(Views().Shown(), DrawingView::kCut);  // the first start shows the cut
  EXPECT_TRUE(Control<QToolButton>("ViewCut")->isChecked());
  Click(Control<QToolButton>("View3D"));
  Control<QCheckBox>("PathBox")->setChecked(false);
  Click(Control<QToolButton>("ViewDepth"));
  QComboBox* tool = Control<QComboBox>("ToolShapeBox");
  ASSERT_TRUE(tool->isVisible());  // the tool's end beside the views it concerns
  tool->setCurrentIndex(tool->findText("ball end"));
  EXPECT_EQ(Views().Tool(), ToolEnd::Ball);
  ASSERT_TRUE(form->close());

  TForm1 again;
  EXPECT_EQ(again.Views().Shown(), DrawingView::kDepth);
  EXPECT_TRUE(FindControl<QToolButton>(again, "ViewDepth")->isChecked());
  EXPECT_EQ(FindControl<QComboBox>(again, "ToolShapeBox")->currentText(), "ball end");
  EXPECT_EQ(again.Views().Tool(), ToolEnd::Ball);
  EXPECT_FALSE(again.Views().PathShown());
  EXPECT_TRUE(again.Views().Wanted());  // a remembered Depth carves the stock at the first DRAW
  ASSERT_TRUE(again.close());

  // Names the window does not know leave its defaults.
  {
    QSettings file(SettingsFilePath(), QSettings::IniFormat);
    file.setValue("views/drawingView", "Side");
    file.setValue("views/toolEnd", "bull nose");
  }
  TForm1 third;
  EXPECT_EQ(third.Views().Shown(), DrawingView::kCut);
  EXPECT_EQ(third.Views().Tool(), ToolEnd::Flat);
}

// The views share one place: resized while another view is shown, the cut drawing keeps its size in
// step, so DRAW fits its picture to the drawing area as it is.
TEST_F(StockViews, TheViewsShareThePlaceOfTheDrawing) {
  Click(Control<QToolButton>("ViewDepth"));
  form->resize(form->width() + 120, form->height() + 60);
  QTest::qWait(50);
  EXPECT_EQ(Depth()->geometry(), QRect(2, 2, 1000, 556));
  EXPECT_EQ(Control("PaintBox1")->geometry(), Depth()->geometry());
  EXPECT_EQ(Views().Page(DrawingView::k3D)->geometry(), Depth()->geometry());
  // The bar stays in the frame's corner, over the drawing.
  EXPECT_EQ(Control("ViewBar")->pos(), QPoint(7, 7));
}

// The stock costs a run time: a window that has only ever shown the cut attaches none; once Depth
// or 3D has been chosen, every run carves it, so that going back to them shows the last run.
TEST_F(StockViews, OnlyAWindowThatWantedTheStockCarvesOne) {
  Open(kPlunge);
  SetRunMode();
  ClickDraw();
  EXPECT_EQ(form->State().Stock, nullptr);
  EXPECT_FALSE(Views().HasStock());
  EXPECT_EQ(Views().TheStock().Map().Bytes(), 0u);

  Click(Control<QToolButton>("ViewDepth"));
  EXPECT_FALSE(Depth()->Note().isEmpty());  // says that DRAW carves it
  Click(Control<QToolButton>("ViewCut"));
  ClickDraw();
  EXPECT_NE(form->State().Stock, nullptr);
  EXPECT_TRUE(Views().HasStock());
  EXPECT_TRUE(Control("PaintBox1")->isVisible());
  EXPECT_FALSE(Depth()->isVisible());

  // Another program: the stock of the one before is not shown.
  Open(kPlunge, "other.cnc");
  EXPECT_FALSE(Views().HasStock());
  EXPECT_EQ(Depth()->Map(), nullptr);
}

// A ball of radius 10 mm round a circle of radius 5 mm forty times carves about 3 million cells a
// chord, seconds of the stock's work for the whole run (its thread falls behind the run). STOP
// ends the run soon all the same: the run waits for the stock only up to the last time it served
// the window, and the watchdog (which would press STOP again) must not be needed.
TEST_F(StockViews, StopEndsARunWhoseStockHasMuchLeftToCarve) {
  std::string text = "G71\nG00X20Y20Z2\nF300\nG01X25Y20Z-1\n";
  for (int k = 0; k < 40; ++k) text += "G02X25Y20I-5J0\n";
  text += "G00X20Y20Z5\nM02\n";
  form->TypeRadius("100");
  Open(text);
  QComboBox* tool = Control<QComboBox>("ToolShapeBox");
  Click(Control<QToolButton>("ViewDepth"));
  tool->setCurrentIndex(tool->findText("ball end"));
  QTimer::singleShot(300, form.get(), [this] { Click("Stop1"); });
  RunIn("ViewDepth");
  EXPECT_FALSE(watchdogFired);
  EXPECT_TRUE(form->StatusText().startsWith("Stopped by STOP")) << form->StatusText().toStdString();
  EXPECT_TRUE(Views().HasStock());
  EXPECT_TRUE(form->DrawEnabled());
}

// The plunge leaves a disc of the tool's radius at its depth: Z -3 at its centre and 4 mm out,
// the uncut top 6 mm out; the readout's X and Y are the pointer's machine point.
TEST_F(StockViews, TheReadoutGivesTheHeightOfTheStockUnderThePointer) {
  form->TypeRadius("50");
  Open(kPlunge);
  RunIn("ViewDepth");
  ASSERT_TRUE(Views().HasStock()) << form->StatusText().toStdString();
  ASSERT_TRUE(Depth()->isVisible());
  ASSERT_FALSE(Control("PaintBox1")->isVisible());
  EXPECT_EQ(Depth()->geometry(), QRect(2, 2, 880, 496));  // where the cut drawing is

  QStringList f = ReadoutOver(20, 20);
  ASSERT_EQ(f.size(), 3) << form->ReadoutText().toStdString();
  EXPECT_NEAR(f[0].toDouble(), 20, 0.1);
  EXPECT_NEAR(f[1].toDouble(), 20, 0.1);
  EXPECT_EQ(f[2], "-3.00");
  EXPECT_EQ(Control<TReadout>("StaticText1")->Caption(), "pointer, mm; Z: top of the stock, mm");
  EXPECT_EQ(ReadoutOver(24, 20).value(2), "-3.00");
  EXPECT_EQ(ReadoutOver(20, 16).value(2), "-3.00");
  EXPECT_EQ(ReadoutOver(26, 20).value(2), "0.00");
  EXPECT_EQ(ReadoutOver(20, 14).value(2), "0.00");

  // Zoomed in about the plunge's centre by the wheel, the same point reads the same.
  const QPointF centre = WidgetPointOf(2000, 2000);
  QWheelEvent wheel(centre, Depth()->mapToGlobal(centre), QPoint(), QPoint(0, 4 * 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Depth(), &wheel);
  EXPECT_FALSE(Depth()->Fitted());
  EXPECT_EQ(ReadoutOver(24, 20).value(2), "-3.00");
  EXPECT_EQ(ReadoutOver(26, 20).value(2), "0.00");
  // A double click brings the fit back.
  QTest::mouseDClick(Depth(), Qt::LeftButton, {}, centre.toPoint());
  EXPECT_TRUE(Depth()->Fitted());

  // A ball end of the same radius leaves a dimple: 4 mm from its centre the sphere of radius 5
  // round (20, 20, 2) is at 2 - sqrt(25 - 16) = -1.
  QComboBox* tool = Control<QComboBox>("ToolShapeBox");
  tool->setCurrentIndex(tool->findText("ball end"));
  ClickDraw();
  EXPECT_EQ(ReadoutOver(20, 20).value(2), "-3.00");
  // At the point the readout names (the pixel's centre, within a hundredth of a millimetre).
  for (const QStringList& at : {ReadoutOver(24, 20), ReadoutOver(20, 16), ReadoutOver(22.4, 23.2)}) {
    ASSERT_EQ(at.size(), 3);
    const double dx = at[0].toDouble() - 20, dy = at[1].toDouble() - 20;
    EXPECT_NEAR(at[2].toDouble(), 2 - std::sqrt(25 - dx * dx - dy * dy), 0.015) << at.join(" ").toStdString();
  }
}

// The stock is cut on a thread of its own: at every STEP pause the depth view shows it as the
// moves made so far have cut it, no less.
TEST_F(StockViews, EachStepPauseShowsTheStockAsTheMovesSoFarCutIt) {
  form->TypeRadius("50");
  Open(kPlunge);
  Click(Control<QToolButton>("ViewDepth"));
  std::vector<std::string> centre, beside;
  AtEveryPause([&] {
    centre.push_back(ReadoutOver(20, 20).value(2).toStdString());
    beside.push_back(ReadoutOver(26, 20).value(2).toStdString());
    Click("FileButton");  // NextPos
  });
  ClickDraw();
  // Above the work, after the plunge, after the lift out of its hole.
  EXPECT_EQ(centre, (std::vector<std::string>{"0.00", "-3.00", "-3.00"}));
  EXPECT_EQ(beside, (std::vector<std::string>{"0.00", "0.00", "0.00"}));
}

// Each pixel of the depth view, where the cells round it are all at one height, has the colour of
// that height: the view shows the stock's own map in the right place, fitted and zoomed.
TEST_F(StockViews, TheDepthViewShowsTheStocksHeightMap) {
  const std::string program = WriteProgram(ReadFile(ProgramsDir() + "/run/rect_pocket.cnc"), "rect_pocket.cnc");
  form->TypeRadius("20");
  ASSERT_TRUE(form->OpenProgram(QString::fromStdString(program)));
  RunIn("ViewDepth");
  ASSERT_TRUE(Views().HasStock()) << form->StatusText().toStdString();
  const HeightMap& map = Views().TheStock().Map();
  const DepthRange range = RangeOf(map);
  ASSERT_LT(range.deepest, range.top);  // the pocket is cut

  auto compare = [&](const char* what, bool edges) {
    const QImage picture = Depth()->Picture();
    const DepthViewport v = Depth()->View();
    int uncut = 0, cut = 0, checked = 0;
    for (int py = 1; py < picture.height() - 1; py += 7)
      for (int px = 1; px < picture.width() - 1; px += 7) {
        // The cells under this pixel and its neighbours (whose levels shade it).
        const double x0 = v.originX + (px - 1) * v.stepsPerPixel, x1 = v.originX + (px + 2) * v.stepsPerPixel;
        const double y0 = v.originY + (picture.height() - 2 - py) * v.stepsPerPixel;
        const double y1 = v.originY + (picture.height() + 1 - py) * v.stepsPerPixel;
        const StockGrid& g = map.Grid();
        const int i0 = static_cast<int>(std::floor((x0 - g.x0) / g.pitch)), i1 = static_cast<int>(std::ceil((x1 - g.x0) / g.pitch));
        const int j0 = static_cast<int>(std::floor((y0 - g.y0) / g.pitch)), j1 = static_cast<int>(std::ceil((y1 - g.y0) / g.pitch));
        if (i0 < 0 || j0 < 0 || i1 >= g.width || j1 >= g.height) continue;
        const uint16_t level = map.At(i0, j0);
        bool even = true;
        for (int j = j0; j <= j1 && even; ++j)
          for (int i = i0; i <= i1 && even; ++i) even = map.At(i, j) == level;
        if (!even) continue;
        ++checked;
        (level == range.top ? uncut : cut) += 1;
        ASSERT_EQ(picture.pixel(px, py), DepthColour(range, level))
            << what << ": pixel " << px << "," << py << " over cell " << i0 << "," << j0;
      }
    if (edges) {
      EXPECT_GT(uncut, 20) << what;  // the plate round the pocket
    }
    EXPECT_GT(cut, 20) << what;
    EXPECT_GT(checked, uncut + cut - 1);
  };
  compare("fitted", true);
  // Zoomed in about the middle: fewer cells a pixel, the same map.
  const QPointF mid((Depth()->width() - TDepthBox::kLegendWidth) / 2.0, Depth()->height() / 2.0);
  Depth()->ZoomAt(mid, 2.5);
  compare("zoomed", false);
}

// A rapid move that goes down into material still there is a warning marked on its line.
TEST_F(StockViews, ARapidThroughTheStockIsMarkedOnItsLine) {
  Open("G71\nF300\nG00X10Y10Z2\nG01X10Y10Z-2\nG01X40Y10Z-2\nG00X40Y10Z5\nG00X25Y30Z5\nG00X25Y30Z-1\nG00X25Y30Z5\nM02\n");
  form->TypeRadius("20");
  RunIn("ViewDepth");
  ASSERT_TRUE(Views().HasStock());
  EXPECT_EQ(form->MarkOf(8), LineMark::kWarning);
  EXPECT_EQ(form->MarkOf(4), LineMark::kNone);  // a cut at feed is no warning
  EXPECT_EQ(form->MarkOf(5), LineMark::kNone);
  EXPECT_EQ(form->MarkOf(9), LineMark::kNone);  // back up through the hole it made
  EXPECT_TRUE(form->StatusText().contains("rapid move through the stock")) << form->StatusText().toStdString();
  EXPECT_EQ(ProgramPaneToolTip(8).contains("rapid move through the stock"), true) << ProgramPaneToolTip(8).toStdString();
}

// The 3D view in the window: made when first chosen, the stock, the tool and the path in it.
class StockView3DInWindow : public StockViews {
 protected:
  void SetUp() override {
    StockViews::SetUp();
    if (!StockView3D::Available()) GTEST_SKIP() << "no OpenGL on this platform; the StockView3DUnderXvfb entry runs it";
    ExtendWatchdog(20000);  // the first frame on the software renderer compiles its shaders
  }
};

TEST_F(StockView3DInWindow, ShowsTheStockTheToolAndThePath) {
  form->TypeRadius("20");  // a small stock: the software renderer draws it quickly
  Open(kPlunge);
  EXPECT_EQ(Views().View3D(), nullptr);  // none until 3D is chosen
  RunIn("View3D");
  StockView3D* view = Views().View3D();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Views().HasStock());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->FramesDrawn() > 0; }, 5000));
  EXPECT_TRUE(view->GlReady()) << view->GlProblem().toStdString();
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(view->PathVisible());
  Click(Control<QCheckBox>("PathBox"));
  EXPECT_FALSE(view->PathVisible());

  // The plunge's floor in the picture: the ramp's deep blue.
  const QImage frame = view->grabFramebuffer();
  int deep = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const QColor c = frame.pixelColor(x, y);
      deep += c.blue() > c.red() + 20 && c.blue() > c.green() + 20;
    }
  EXPECT_GT(deep, 100);
  // After the run the tool stands where the last move ended, 5 mm above the plunge.
  EXPECT_TRUE(view->ToolShown());
  EXPECT_EQ(view->ToolAt(), QVector3D(2000, 2000, 500));

  // Orbited, home again by a double click.
  const double azimuth = view->Azimuth();
  view->SetOrbit(azimuth + 50, 20);
  QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
  EXPECT_DOUBLE_EQ(view->Azimuth(), azimuth);
}

// In every STEP pause the tool stands where the machine is.
TEST_F(StockView3DInWindow, TheToolFollowsTheMachine) {
  form->TypeRadius("20");  // a small stock: the software renderer draws it quickly
  Open(kPlunge);
  Click(Control<QToolButton>("View3D"));
  StockView3D* view = Views().View3D();
  ASSERT_NE(view, nullptr);
  std::vector<QVector3D> tool, machine;
  AtEveryPause([&] {
    tool.push_back(view->ToolAt());
    const SimState& s = form->State();
    machine.push_back(QVector3D(s.PosX, s.PosY, static_cast<float>(ZSteps(s, s.PosZ))));
    Click("FileButton");
  });
  ASSERT_EQ(form->StepRunCaption(), "STEP");
  ClickDraw();
  ASSERT_GE(tool.size(), 3u);
  EXPECT_EQ(tool, machine);
  EXPECT_EQ(machine[1], QVector3D(2000, 2000, -300));  // the plunge's foot
}

// The 3D view is a window of its own inside the window: it starts below the view bar, which it
// would cover otherwise; a click in it takes the keyboard focus from a field, as a click in the
// other views does, and the window's keys keep working with the focus there.
TEST_F(StockView3DInWindow, LeavesTheBarTheFocusAndTheKeysToTheWindow) {
  form->TypeRadius("20");
  Open(kPlunge);
  RunIn("View3D");
  StockView3D* view = Views().View3D();
  ASSERT_NE(view, nullptr);
  QWidget* container = Views().Container3D();
  ASSERT_TRUE(container->isVisible());
  QWidget* bar = Control("ViewBar");
  const QRect shown(container->mapTo(form.get(), QPoint()), container->size());
  const QRect barRect(bar->mapTo(form.get(), QPoint()), bar->size());
  EXPECT_FALSE(shown.intersects(barRect)) << "the 3D view covers the bar";
  EXPECT_EQ(shown.width(), Views().Page(DrawingView::k3D)->width());

  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  auto* find = Control<QLineEdit>("FindField");
  find->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(find->hasFocus());
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() / 2));
  EXPECT_FALSE(find->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), Views().Page(DrawingView::k3D));
  // R switches between STEP and RUN: the key reaches the window's shortcuts.
  const QString caption = form->StepRunCaption();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
  EXPECT_NE(form->StepRunCaption(), caption);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
  EXPECT_EQ(form->StepRunCaption(), caption);
}

// On a small screen (or at a large scale factor) the drawing area is short: the 3D view, a native
// window that nothing clips, stays inside its page and never covers the panel's controls below.
TEST_F(StockView3DInWindow, StaysInsideItsPageInASmallWindow) {
  form->TypeRadius("20");
  Open(kPlunge);
  RunIn("View3D");
  QWidget* container = Views().Container3D();
  ASSERT_NE(container, nullptr);
  QWidget* page = Views().Page(DrawingView::k3D);
  for (const QSize size : {QSize(1024, 600), QSize(700, 360), QSize(512, 300)}) {
    form->resize(size);
    QApplication::processEvents();
    const QRect pageRect(page->mapTo(form.get(), QPoint()), page->size());
    const QRect shown(container->mapTo(form.get(), QPoint()), container->size());
    EXPECT_TRUE(container->size().isEmpty() || pageRect.contains(shown))
        << size.width() << "x" << size.height() << ": the 3D view " << shown.y() << "+" << shown.height()
        << " leaves its page " << pageRect.y() << "+" << pageRect.height();
  }
}

}  // namespace
}  // namespace cnc::test
