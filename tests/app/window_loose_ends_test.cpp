// The window's smaller promises, driven on the real window: the readout names its axes and what it
// shows and keeps Z clear of Y; a program's tool change shows in the radius field as the program's
// and is not remembered as the user's; the status line keeps a long message readable, lets a
// passing note pass and never doubles a full stop; the work offset fields turn red as they are
// typed; the pace list has a label and is remembered; a find without a match says so; the window
// opens where it was closed.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "app/field_warnings.h"
#include "app/radius_field.h"
#include "support/test_paths.h"
#include "window_fixture.h"

namespace cnc::test {
namespace {

using Readout = WindowTest;

// File lines: 4 G01 X10 (the row clicked), 6 the end of the run at (0, 0, 5).
constexpr char kPlate[] = "G71\nG00X0Y0Z5\nG01X0Y0Z-1\nG01X10Y0Z-1\nG01X10Y8Z-1\nG00X0Y0Z5\nM02\n";

void ClickRow(TForm1& f, uint32_t fileLine) {
  QListView* view = FindControl<QListView>(f, "ProgramView");
  QModelIndex at = view->model()->index(static_cast<int>(fileLine) - 1, 0);
  view->scrollTo(at);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
}

TEST_F(Readout, SaysWhatItShowsAndIsClearedByAnotherProgram) {
  Open(kPlate);
  SetRunMode();
  ClickDraw();
  TReadout* r = Control<TReadout>("StaticText1");
  EXPECT_EQ(r->Shown(), TReadout::Source::kMachine);
  EXPECT_EQ(r->Caption(), "machine, mm");
  EXPECT_EQ(r->Fields(), QStringList({"0.00", "0.00", "5"}));

  QTest::mouseMove(Control("PaintBox1"), QPoint(100, 100));
  EXPECT_EQ(r->Shown(), TReadout::Source::kPointer);
  EXPECT_EQ(r->Caption(), "pointer, mm");
  EXPECT_EQ(r->Fields().value(2), "");  // the pointer has no Z

  ClickRow(*form, 4);
  EXPECT_EQ(r->Caption(), "end of line 4, mm");
  EXPECT_EQ(r->Fields(), QStringList({"10.00", "0.00", "-1"}));

  Open("G00X1Y1Z1\nM02\n", "other.cnc");
  EXPECT_EQ(r->Shown(), TReadout::Source::kNone);
  EXPECT_TRUE(r->text().isEmpty());
  EXPECT_TRUE(r->Caption().isEmpty());
  // Its axis letters stay: the grabbed readout is not blank.
  const QImage shown = r->grab().toImage();
  bool inked = false;
  for (int y = 0; y < shown.height() && !inked; ++y)
    for (int x = 0; x < shown.width() && !inked; ++x)
      inked = qGray(shown.pixel(x, y)) < 128;
  EXPECT_TRUE(inked);
}

// An ISO program's Z counts steps of 0.01 mm: the end of a clicked line shows it in millimetres,
// as the machine's readout does during the run, not as a count of steps.
TEST_F(Readout, AnIsoLineEndShowsZInMillimetres) {
  Open("G21 G90\nG0 X0 Y0 Z5\nG1 Z-1.5 F100\nX10\nG0 Z15\nM30\n", "plate.ngc");
  SetRunMode();
  ClickDraw();
  TReadout* r = Control<TReadout>("StaticText1");
  EXPECT_EQ(r->Fields(), QStringList({"10.00", "0.00", "15.00"}));
  ClickRow(*form, 4);
  EXPECT_EQ(r->Caption(), "end of line 4, mm");
  EXPECT_EQ(r->Fields(), QStringList({"10.00", "0.00", "-1.50"}));
  ClickRow(*form, 5);
  EXPECT_EQ(r->Fields(), QStringList({"10.00", "0.00", "15.00"}));
}

// The run's string puts a four-character Z straight after Y ("600.00-100"); the readout keeps a
// character's gap between them, and nothing is drawn in it.
TEST_F(Readout, ALongZDoesNotRunIntoY) {
  Open("G71\nG00X655Y600Z5\nG01X655Y600Z-100\nM30\n");
  SetRunMode();
  ClickDraw();
  TReadout* r = Control<TReadout>("StaticText1");
  ASSERT_EQ(r->Fields(), QStringList({"655.00", "600.00", "-100"})) << r->text().toStdString();
  EXPECT_TRUE(r->text().contains("600.00-100"));  // the run's own string, as it writes it
  const TReadout::Layout at = r->Arrange(r->Fields());
  const QFontMetrics numbers(at.numbers);
  for (int k = 0; k < 3; ++k)
    EXPECT_LE(numbers.horizontalAdvance(r->Fields()[k]), at.field[k].width()) << k;
  const int gapFrom = at.field[1].right() + 1, gapTo = at.letter[2].left();
  ASSERT_GE(gapTo - gapFrom, numbers.horizontalAdvance('0') / 2);
  EXPECT_LE(at.field[2].right(), r->width());
  const QImage shown = r->grab().toImage();
  const double ratio = shown.width() / double(r->width());
  for (int y = 0; y < int(at.field[1].height() * ratio); ++y)
    for (int x = int(gapFrom * ratio) + 1; x < int(gapTo * ratio) - 1; ++x)
      EXPECT_GT(qGray(shown.pixel(x, y)), 200) << "ink between Y and Z at " << x << "," << y;
}

// ---- The tool radius a program sets ----

using ToolRadius = WindowTest;

// File lines: 3 the tool change to a 6 mm tool, radius 3 mm.
constexpr char kOwnTool[] = "G71\nG00X0Y0Z2\nM06T6\nG01X0Y0Z-1\nG01X20Y0Z-1\nG00X20Y0Z5\nM30\n";

TEST_F(ToolRadius, AProgramsToolChangeIsShownAsSuchAndNotKeptAsTheUsersSetting) {
  form->TypeRadius("100");
  Open(kOwnTool);
  EXPECT_TRUE(
      form->StatusText().contains("Tool radius 10.0 mm from the field, until line 3 (M06T6) changes "
                                        "the tool."))
      << form->StatusText().toStdString();
  SetRunMode();
  ClickDraw();
  EXPECT_EQ(form->RadiusText(), "30");  // the field shows what the tool change set
  EXPECT_TRUE(form->RadiusField().FromProgram());
  EXPECT_TRUE(
      Control("DR_Edit")->toolTip().startsWith("Tool radius 3.0 mm from line 3, set by the program's tool change"))
      << Control("DR_Edit")->toolTip().toStdString();
  EXPECT_NE(Control("DR_Edit")->palette().color(QPalette::Base),
            Control("OffsetXEdit")->palette().color(QPalette::Base));
  EXPECT_TRUE(form->StatusText().endsWith("Tool radius 3.0 mm from line 3."))
      << form->StatusText().toStdString();
  EXPECT_EQ(form->Memory().radiusText, "100");

  // Closed and opened again: the user's own radius.
  ASSERT_TRUE(form->close());
  {
    TForm1 again;
    EXPECT_EQ(again.RadiusText(), "100");
  }

  // Another program starts from the user's radius, and the status line says so.
  Open("G71\nG00X0Y0Z2\nG01X5Y0Z-1\nM30\n", "plain.cnc");
  EXPECT_EQ(form->RadiusText(), "100");
  EXPECT_FALSE(form->RadiusField().FromProgram());
  EXPECT_EQ(Control("DR_Edit")->palette().color(QPalette::Base),
            Control("OffsetXEdit")->palette().color(QPalette::Base));
  EXPECT_TRUE(form->StatusText().endsWith("Tool radius 10.0 mm from the field."))
      << form->StatusText().toStdString();
}

TEST_F(ToolRadius, TypingIntoTheFieldMakesTheValueTheUsers) {
  Open(kOwnTool);
  SetRunMode();
  ClickDraw();
  ASSERT_TRUE(form->RadiusField().FromProgram());
  auto* field = Control<QLineEdit>("DR_Edit");
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, "45");
  EXPECT_FALSE(form->RadiusField().FromProgram());
  EXPECT_EQ(form->Memory().radiusText, "45");
  Open("G71\nG00X0Y0Z2\nM30\n", "plain.cnc");
  EXPECT_EQ(form->RadiusText(), "45");
}

// ---- The status line ----

using Status = WindowTest;

TEST_F(Status, ALongMessageCanBeReadWhole) {
  // A fault's report with the range warning and a load note: longer than the window is wide.
  Open("G71\nG00X-50Y-30Z2\nG02X20Y0Z0R5\nM30\n", "long.cnc");
  SetRunMode();
  ClickDraw();
  const QString text = form->StatusText();
  TStatusLine* status = Control<TStatusLine>("StatusLine");
  ASSERT_GT(status->fontMetrics().horizontalAdvance(text), status->width())
      << text.toStdString();
  // The tooltip holds it whole, as text the tooltip wraps.
  EXPECT_TRUE(status->toolTip().contains(text.toHtmlEscaped()));
  EXPECT_TRUE(Qt::mightBeRichText(status->toolTip()));
  // A click opens the recent messages: the run's report whole, the load report under it.
  QTest::mouseClick(status, Qt::LeftButton);
  QWidget* popup = status->HistoryPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
  auto* list = popup->findChild<QLabel*>("StatusHistoryText");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->wordWrap());
  const QString html = list->text();
  EXPECT_TRUE(html.contains(text.toHtmlEscaped()));
  EXPECT_LT(html.indexOf(text.toHtmlEscaped()), html.indexOf("Loaded long.cnc"));
  EXPECT_LE(popup->width(), form->screen()->availableGeometry().width());
  popup->close();
}

TEST_F(Status, PictureCopiedPassesAndTheRunsReportComesBack) {
  Open(kPlate);
  SetRunMode();
  ClickDraw();
  const QString report = form->StatusText();
  ASSERT_TRUE(report.startsWith("Program end reached"));
  Control<TStatusLine>("StatusLine")->SetNoteMillis(100);
  QTest::keyClick(form.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(form->StatusText(), "Picture copied.");
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  QTRY_COMPARE_WITH_TIMEOUT(form->StatusText(), report, 2000);
  // The note is among the recent messages all the same.
  EXPECT_EQ(Control<TStatusLine>("StatusLine")->History().at(0).text, "Picture copied.");
}

TEST_F(Status, NoSentenceEndsInTwoFullStops) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"range.cnc", "G71\r\nG00X-50Y-30Z2\r\nG01X-50Y-30Z-1\r\nM30\r\n"},  // the range and feed warnings
      {"fault.cnc", "G71\r\nG00X0Y0Z0\r\nG02X20Y0Z0R5\r\nM30\r\n"},        // a fault
      {"lf.cnc", "G00X1Y1Z1\nM02\n"},                                      // LF line ends
      {"words.cnc", "X10\rY10\r"},                                         // no block this system knows
      {"tool.cnc", "G71\r\nM06T4\r\nG01X10Y0Z-1\r\nM30\r\n"},              // the program's own tool
  };
  SetRunMode();
  for (const Case& c : cases) {
    form->OpenProgram(QString::fromStdString(WriteFile(ScratchDir() + "/" + c.name, c.bytes)));
    EXPECT_FALSE(form->StatusText().contains("..")) << form->StatusText().toStdString();
    ClickDraw();
    EXPECT_FALSE(form->StatusText().contains("..")) << form->StatusText().toStdString();
    EXPECT_FALSE(form->LoadNote().contains("..")) << form->LoadNote().toStdString();
  }
  // A missing file.
  form->OpenProgram(QString::fromStdString(ScratchDir() + "/missing.cnc"));
  EXPECT_TRUE(form->StatusIsProblem());
  EXPECT_FALSE(form->StatusText().contains("..")) << form->StatusText().toStdString();
}

// ---- The work offset fields ----

TEST_F(WindowTest, TheWorkOffsetFieldsTurnRedAsTheyAreTyped) {
  Open(kPlate);
  const QString loaded = form->StatusText();
  const QColor ownText = Control("OffsetXEdit")->palette().color(QPalette::Text);
  auto* offsetY = Control<QLineEdit>("OffsetYEdit");
  offsetY->setFocus();
  offsetY->selectAll();
  QTest::keyClicks(offsetY, "1x");
  EXPECT_EQ(offsetY->palette().color(QPalette::Text), TFieldWarnings::Red());
  EXPECT_TRUE(form->StatusIsProblem());
  EXPECT_EQ(form->StatusText(),
            "The work offset Y '1x' is not a number of program units: DRAW needs one (or \"auto\").");
  // With the radius field wrong too, the newest problem is named; each mended in turn, the status
  // line returns to the load report.
  form->TypeRadius("1,5");
  EXPECT_TRUE(form->StatusText().startsWith("Tool radius \"1,5\""));
  form->TypeRadius("15");
  EXPECT_TRUE(form->StatusText().startsWith("The work offset Y '1x'"));
  QTest::keyClick(offsetY, Qt::Key_Backspace);
  EXPECT_EQ(offsetY->palette().color(QPalette::Text), ownText);
  EXPECT_EQ(form->StatusText(), loaded);
  // Under "auto" DRAW finds the offset: what the field holds does not matter.
  form->TypeOffset('X', "-");
  EXPECT_TRUE(form->StatusIsProblem());
  Click("OffsetAuto");
  EXPECT_EQ(Control("OffsetXEdit")->palette().color(QPalette::Text), ownText);
  EXPECT_EQ(form->StatusText(), loaded);
}

// ---- The pace list, find, the window's place ----

TEST_F(WindowTest, ThePaceListHasALabelAndIsRemembered) {
  const QLabel* label = Control<QLabel>("PaceLabel");
  EXPECT_EQ(label->text(), "Pace");
  EXPECT_EQ(label->buddy(), Control("PaceBox"));
  EXPECT_TRUE(label->isVisible());
  EXPECT_FALSE(label->geometry().intersects(Control("PaceBox")->geometry()));
  EXPECT_FALSE(Control("PaceBox")->geometry().intersects(Control("ComboBox1")->geometry()));
  form->ChoosePace("10x");
  ASSERT_TRUE(form->close());
  TForm1 again;
  EXPECT_EQ(again.Pace(), "10x");
  EXPECT_EQ(FindControl<QComboBox>(again, "PaceBox")->currentData().toDouble(), 10.0);
}

TEST_F(WindowTest, AFindWithoutAMatchSaysSo) {
  Open(kPlate);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  QLineEdit* find = Control<QLineEdit>("FindField");
  QTest::keyClick(form.get(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(find, "G02");
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_EQ(form->StatusText(), "No line of the program holds \"G02\".");
  EXPECT_EQ(find->palette().color(QPalette::Text), QColor(0xD0, 0x00, 0x00));
  QTest::keyClick(find, Qt::Key_Backspace);
  EXPECT_NE(find->palette().color(QPalette::Text), QColor(0xD0, 0x00, 0x00));
  QTest::keyClicks(find, "1");
  ASSERT_EQ(form->SelectedLine(), 0u);
  // From no selection the search starts at the first line.
  QTest::keyClick(find, Qt::Key_Return);
  EXPECT_EQ(form->SelectedLine(), 3u);
}

// Closed and opened again and again, the window keeps its place to the pixel.
TEST_F(WindowTest, TheWindowOpensWhereItWasClosed) {
  form->setGeometry(120, 150, 1000, 640);
  QTest::qWait(50);
  ASSERT_TRUE(form->close());
  QRect first;
  for (int start = 0; start < 4; ++start) {
    TForm1 again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    if (start == 0) first = again.geometry();
    EXPECT_EQ(again.geometry(), first) << "start " << start;
    ASSERT_TRUE(again.close());
  }
  EXPECT_EQ(first, QRect(120, 150, 1000, 640));
}

}  // namespace
}  // namespace cnc::test
