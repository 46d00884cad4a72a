// TStockViews: the drawing area's three views and the stock they show. "Cut" is the drawing the
// run makes; "Depth" the stock's height map as shaded relief (TDepthBox); "3D" the stock as a lit
// surface with the tool and the programmed path (StockView3D, an OpenGL window of its own in a
// window container, made the first time it is chosen, and only where the platform can give it
// OpenGL). The selector and the tool's end (flat or ball) sit
// in a small bar over the drawing's upper right corner, so the drawing keeps its size.
//
// The stock is cut on a thread of its own (StockWorker) while the run goes on; the session waits for
// it before every look of the window (SyncStock), so the views read the map only when the worker
// has cut every move handed to it and waits.
//
// The stock costs a run time and memory, so a run carves one only when the user wants to see it:
// when Depth or 3D is shown at DRAW, or has been chosen since the window opened. A window that has
// only ever shown the cut drawing runs exactly as before, with no stock attached.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <optional>

#include "stock/stock.h"
#include "stock/stock_worker.h"

class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QToolButton;
class QWidget;

namespace cnc {

class MoveRecord;
class StockView3D;
class TDepthBox;
class TPaintBox;
struct SimState;

enum class DrawingView : uint8_t { kCut, kDepth, k3D };

// "Cut", "Depth", "3D": the selector's captions, which the settings keep too.
QString ViewName(DrawingView view);
std::optional<DrawingView> ViewNamed(const QString& name);
// "flat", "ball".
QString ToolEndName(ToolEnd end);
std::optional<ToolEnd> ToolEndNamed(const QString& name);

class TStockViews : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRunRefreshMillis = 200;  // the views follow a run a few times a second,
  static constexpr int kSlowestRefreshMillis = 2000;  // and at least every two seconds

  // Adds the depth and 3D pages after `paintBox` to the frame's layout (one of the three shown at a
  // time, in the same place) and the bar over the frame's corner. It reads the window's state and
  // moves.
  TStockViews(QFrame& frame, QBoxLayout& layout, TPaintBox& paintBox, const SimState& s, const MoveRecord& moves,
              QObject* parent);
  ~TStockViews() override;

  QWidget* Page(DrawingView view) const;  // the widget that shows the view

  // ---- What the user chooses ----
  DrawingView Shown() const { return shown_; }
  void Show(DrawingView view);
  ToolEnd Tool() const { return tool_; }
  void ChooseTool(ToolEnd end);
  bool PathShown() const { return pathShown_; }
  void SetPathShown(bool shown);

  // ---- The run ----
  // Whether the next run carves the stock (Depth or 3D shown or chosen before).
  bool Wanted() const { return wanted_; }
  // DRAW: attaches the stock to the run when it is wanted, else none (the run costs nothing extra).
  void Attach(SimState& s);
  void RunStarted();
  void Paused();
  void RunEnded();
  void ProgramLoaded();  // the stock of the program before is not shown any more

  const Stock& TheStock() const { return stock_; }
  bool HasStock() const { return shownStock_; }  // a run has carved the stock the views show
  TDepthBox* DepthBox() const { return depth_; }
  StockView3D* View3D() const { return view3d_; }  // null until 3D is first shown, or without OpenGL
  QWidget* Container3D() const { return container3d_; }  // the widget that holds it in the window
  QString Note3D() const;                          // what the 3D page says instead of the view

 signals:
  void ViewChosen(DrawingView view);  // the user or the settings switched the view
  void ToolChosen(ToolEnd end);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildBar(QFrame& frame);
  void PlaceBar();
  void Make3D();             // the 3D view, the first time it is shown
  void Follow();             // during a run: the views brought up to the stock and the tool
  void ShowWholeStock();     // the whole map given to the views anew
  void ShowPath();           // the run's moves as the 3D view's thin lines
  void ShowTool(bool atEnd);  // the tool where the machine stands (or where the last move ended)
  void UpdateNotes();
  double StepsPerMm() const;

  const SimState& s_;
  const MoveRecord& moves_;
  Stock stock_;
  // The run cuts stock_ through it, on a thread of its own; the run's session syncs it (SyncStock)
  // before the window handles its events, so the views read the map only while it waits.
  StockWorker carver_{stock_};
  DrawingView shown_ = DrawingView::kCut;
  ToolEnd tool_ = ToolEnd::Flat;
  bool pathShown_ = true;
  bool wanted_ = false;      // Depth or 3D has been chosen: runs carve the stock
  bool attached_ = false;    // the run under way (or the last one) carves it
  bool running_ = false;
  bool shownStock_ = false;  // the views show a carved stock
  bool refreshedInRun_ = false;  // the run's fresh stock has been handed to the views once
  StockGrid shownGrid_;          // the grid the 3D view was last given
  QTimer follow_;

  QWidget* pages_[3] = {nullptr, nullptr, nullptr};
  QWidget* bar_ = nullptr;
  QFrame* frame_ = nullptr;
  QButtonGroup* group_ = nullptr;
  QToolButton* buttons_[3] = {nullptr, nullptr, nullptr};
  QComboBox* toolBox_ = nullptr;
  QCheckBox* pathBox_ = nullptr;
  TDepthBox* depth_ = nullptr;
  QWidget* page3d_ = nullptr;
  QLabel* note3d_ = nullptr;
  StockView3D* view3d_ = nullptr;
  QWidget* container3d_ = nullptr;
};

}  // namespace cnc
