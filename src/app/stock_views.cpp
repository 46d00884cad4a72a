// The views of the drawing area and the stock behind the depth and 3D views: the selector bar, the
// stack of views, the stock attached to a run that wants it, and the views brought up to the stock
// a few times a second during a run, at its pauses and at its end.
#include "app/stock_views.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/depth_box.h"
#include "app/paint_box.h"
#include "app/stock_view_3d.h"
#include "interpreter/run_stock.h"
#include "state/move_record.h"
#include "state/sim_state.h"

namespace cnc {

namespace {

constexpr const char* kViewNames[3] = {"Cut", "Depth", "3D"};
constexpr const char* kButtonNames[3] = {"ViewCut", "ViewDepth", "View3D"};
constexpr int kBarMargin = 6;  // pixels between the bar and the frame's inner corner
// Path points of an arc at most this many steps apart; a million segments at most are drawn.
constexpr double kArcSegmentSteps = 20;
constexpr size_t kMostPathLines = 1000 * 1000;

bool SameGrid(const StockGrid& a, const StockGrid& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.pitch == b.pitch && a.width == b.width && a.height == b.height;
}

}  // namespace

QString ViewName(DrawingView view) {
  return kViewNames[static_cast<int>(view)];
}

std::optional<DrawingView> ViewNamed(const QString& name) {
  for (int k = 0; k < 3; ++k)
    if (name == kViewNames[k]) return static_cast<DrawingView>(k);
  return std::nullopt;
}

QString ToolEndName(ToolEnd end) {
  return end == ToolEnd::Ball ? "ball" : "flat";
}

std::optional<ToolEnd> ToolEndNamed(const QString& name) {
  if (name == "flat") return ToolEnd::Flat;
  if (name == "ball") return ToolEnd::Ball;
  return std::nullopt;
}

TStockViews::TStockViews(QFrame& frame, QBoxLayout& layout, TPaintBox& paintBox, const SimState& s,
                         const MoveRecord& moves, QObject* parent)
    : QObject(parent), s_(s), moves_(moves), frame_(&frame) {
  depth_ = new TDepthBox(&frame);
  depth_->setObjectName("DepthBox");
  depth_->setVisible(false);
  layout.addWidget(depth_);
  page3d_ = new QWidget(&frame);
  page3d_->setObjectName("Page3D");
  // A click in the 3D view takes the keyboard focus from the fields, as a click in the other views
  // does (the view's own window takes none: the window's keys keep working over it).
  page3d_->setFocusPolicy(Qt::ClickFocus);
  auto* layout3d = new QVBoxLayout(page3d_);
  layout3d->setContentsMargins(0, 0, 0, 0);
  note3d_ = new QLabel(page3d_);
  note3d_->setObjectName("Note3D");
  note3d_->setAlignment(Qt::AlignCenter);
  note3d_->setWordWrap(true);
  layout3d->addWidget(note3d_);
  page3d_->setVisible(false);
  layout.addWidget(page3d_);
  pages_[0] = &paintBox;
  pages_[1] = depth_;
  pages_[2] = page3d_;
  BuildBar(frame);
  frame.installEventFilter(this);
  for (QWidget* page : pages_) page->installEventFilter(this);

  follow_.setInterval(kRunRefreshMillis);
  connect(&follow_, &QTimer::timeout, this, &TStockViews::Follow);
  UpdateNotes();
}

TStockViews::~TStockViews() = default;

QWidget* TStockViews::Page(DrawingView view) const {
  return pages_[static_cast<int>(view)];
}

// The selector's three buttons, then the tool's end and the path switch for the views they concern.
void TStockViews::BuildBar(QFrame& frame) {
  bar_ = new QWidget(&frame);
  bar_->setObjectName("ViewBar");
  bar_->setAutoFillBackground(true);
  QPalette light = bar_->palette();
  light.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xF4));
  light.setColor(QPalette::WindowText, Qt::black);  // the frame's own is the grey of its line
  bar_->setPalette(light);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(3, 2, 3, 2);
  row->setSpacing(4);
  group_ = new QButtonGroup(bar_);
  group_->setExclusive(true);
  const char* tips[3] = {"The cut drawing: the tool's path as the run draws it",
                         "Depth: the stock after the cut, shaded as relief and coloured by depth (legend in mm); "
                         "the readout adds the height of the material under the pointer",
                         "3D: the stock after the cut as a surface; drag to orbit, wheel to zoom, right or middle "
                         "drag to pan, double click for the home view"};
  for (int k = 0; k < 3; ++k) {
    auto* b = new QToolButton(bar_);
    b->setObjectName(kButtonNames[k]);
    b->setText(kViewNames[k]);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);  // Tab keeps the panel's designed order
    b->setToolTip(tips[k]);
    group_->addButton(b, k);
    row->addWidget(b);
    buttons_[k] = b;
  }
  buttons_[0]->setChecked(true);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { Show(static_cast<DrawingView>(id)); });

  toolBox_ = new QComboBox(bar_);
  toolBox_->setObjectName("ToolShapeBox");
  toolBox_->addItem("flat end", static_cast<int>(ToolEnd::Flat));
  toolBox_->addItem("ball end", static_cast<int>(ToolEnd::Ball));
  toolBox_->setFocusPolicy(Qt::NoFocus);
  toolBox_->setToolTip("The end of the tool that carves the stock at the next DRAW: a flat end mill or a ball end "
                       "of the tool radius");
  row->addWidget(toolBox_);
  connect(toolBox_, &QComboBox::currentIndexChanged, this,
          [this] { ChooseTool(static_cast<ToolEnd>(toolBox_->currentData().toInt())); });

  pathBox_ = new QCheckBox("Path", bar_);
  pathBox_->setObjectName("PathBox");
  pathBox_->setChecked(true);
  pathBox_->setFocusPolicy(Qt::NoFocus);
  pathBox_->setToolTip("The programmed path as thin lines over the stock (travel lighter)");
  row->addWidget(pathBox_);
  connect(pathBox_, &QCheckBox::toggled, this, &TStockViews::SetPathShown);

  toolBox_->setVisible(false);
  pathBox_->setVisible(false);
  PlaceBar();
}

void TStockViews::PlaceBar() {
  bar_->adjustSize();
  const QRect inner = frame_->contentsRect();
  bar_->move(inner.left() + kBarMargin, inner.top() + kBarMargin);
  bar_->raise();
  // The depth view's fit keeps the stock clear of the bar. The 3D view is a native window, which
  // would cover the bar: it starts below it.
  depth_->SetFitTop(bar_->height() + 2 * kBarMargin);
  page3d_->layout()->setContentsMargins(0, bar_->height() + 2 * kBarMargin, 0, 0);
}

// The layout sizes only the page shown; the others follow it, so that the cut drawing keeps the
// size DRAW fits its picture to while another view is shown.
bool TStockViews::eventFilter(QObject* watched, QEvent* event) {
  if (watched == frame_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) PlaceBar();
  QWidget* shown = pages_[static_cast<int>(shown_)];
  if (watched == shown && event->type() == QEvent::Resize) {
    for (QWidget* page : pages_)
      if (page != shown) page->setGeometry(shown->geometry());
  }
  return QObject::eventFilter(watched, event);
}

// ---- What the user chooses ----

void TStockViews::Show(DrawingView view) {
  const bool changed = view != shown_;
  shown_ = view;
  if (view != DrawingView::kCut) wanted_ = true;
  buttons_[static_cast<int>(view)]->setChecked(true);
  if (view == DrawingView::k3D) Make3D();
  for (int k = 0; k < 3; ++k) pages_[k]->setVisible(k == static_cast<int>(view));
  toolBox_->setVisible(view != DrawingView::kCut);
  pathBox_->setVisible(view == DrawingView::k3D);
  PlaceBar();
  UpdateNotes();
  if (changed) emit ViewChosen(view);
}

void TStockViews::ChooseTool(ToolEnd end) {
  const bool changed = end != tool_;
  tool_ = end;
  const int index = toolBox_->findData(static_cast<int>(end));
  if (index >= 0 && toolBox_->currentIndex() != index) toolBox_->setCurrentIndex(index);
  if (changed) emit ToolChosen(end);
}

void TStockViews::SetPathShown(bool shown) {
  pathShown_ = shown;
  if (pathBox_->isChecked() != shown) pathBox_->setChecked(shown);
  if (view3d_ != nullptr) view3d_->SetPathVisible(shown);
}

// Made on first use: the OpenGL context and the stock's meshes cost memory and time a window that
// never shows 3D need not pay. The view is a window of its own in a container, so the rest of the
// window keeps being drawn without OpenGL. It takes no keyboard focus: the window's keys go on
// reaching the window's controls while the pointer is over it.
void TStockViews::Make3D() {
  if (view3d_ != nullptr || !StockView3D::Available()) return;
  view3d_ = new StockView3D;
  view3d_->setObjectName("StockView3D");
  view3d_->setFlag(Qt::WindowDoesNotAcceptFocus);
  view3d_->SetPathVisible(pathShown_);
  if (running_ && attached_) view3d_->SetMoving(true);
  container3d_ = QWidget::createWindowContainer(view3d_, page3d_);  // it owns the view
  container3d_->setObjectName("StockView3DContainer");
  // No minimum size: a native window is clipped by nothing, so one taller than a short page (a
  // small screen, a large scale factor) would lie over the panel's controls below it.
  container3d_->setMinimumSize(0, 0);
  container3d_->setFocusPolicy(Qt::NoFocus);
  connect(view3d_, &StockView3D::Pressed, page3d_, [this] { page3d_->setFocus(Qt::MouseFocusReason); });
  page3d_->layout()->addWidget(container3d_);
  if (shownStock_) {
    shownGrid_ = stock_.Map().Grid();
    view3d_->SetHeightMap(&stock_.Map());
    ShowPath();
    ShowTool(true);
  }
  UpdateNotes();
}

QString TStockViews::Note3D() const {
  return note3d_->text();
}

// ---- The run ----

void TStockViews::Attach(SimState& s) {
  attached_ = wanted_;
  s.Stock = attached_ ? &carver_ : nullptr;
}

// While a run carves the stock the 3D view draws its coarse surface, as while it is orbited: the
// fine one would cost the run a good part of its time at every refresh. It draws the fine one at
// the end.
void TStockViews::RunStarted() {
  running_ = true;
  refreshedInRun_ = false;
  if (attached_) follow_.start(kRunRefreshMillis);
  if (attached_ && view3d_ != nullptr) view3d_->SetMoving(true);
}

void TStockViews::Paused() {
  if (attached_) Follow();
}

void TStockViews::RunEnded() {
  running_ = false;
  follow_.stop();
  if (view3d_ != nullptr) view3d_->SetMoving(false);
  if (attached_) {
    ShowWholeStock();
    ShowPath();
    ShowTool(true);
  }
  UpdateNotes();
}

void TStockViews::ProgramLoaded() {
  shownStock_ = false;
  depth_->SetMap(nullptr, StepsPerMm(), s_.StepsPerUnit);
  if (view3d_ != nullptr) {
    view3d_->SetHeightMap(nullptr);
    view3d_->SetPath({});
    view3d_->HideTool();
  }
  UpdateNotes();
}

// A few times a second during a run: the stock the run is carving, as far as it has got, and the
// tool where the machine stands. The main pass makes the stock afresh: the first look after it has
// begun hands the views the whole new map; later ones only the cells that changed. The view shown
// is drawn at once, and the next look waits ten times as long as that took (a large stock's depth
// view takes tens of milliseconds), so that watching costs the run a tenth of its time at most.
void TStockViews::Follow() {
  if (!attached_ || stock_.Map().Empty()) return;
  QElapsedTimer took;
  took.start();
  if (!refreshedInRun_) {
    if (!s_.MainPass) return;  // the pre-scan: the stock of the run before is still there
    refreshedInRun_ = true;
    ShowWholeStock();
  } else {
    const CellRect changed = stock_.TakeChanged();
    if (!changed.Empty()) {
      depth_->MapChanged();
      if (view3d_ != nullptr) view3d_->HeightMapChanged(changed);
    }
  }
  if (view3d_ != nullptr) view3d_->SetMoving(true);  // a drag's end may have let it settle
  ShowTool(false);
  if (QWidget* page = pages_[static_cast<int>(shown_)]; shown_ != DrawingView::kCut && page->isVisible()) {
    page->repaint();
    if (view3d_ != nullptr && shown_ == DrawingView::k3D) view3d_->DrawNow();
  }
  follow_.setInterval(static_cast<int>(std::clamp<qint64>(took.elapsed() * 10, kRunRefreshMillis, kSlowestRefreshMillis)));
}

void TStockViews::ShowWholeStock() {
  stock_.TakeChanged();
  shownStock_ = !stock_.Map().Empty();
  if (!shownStock_) {
    UpdateNotes();
    return;
  }
  depth_->SetMap(&stock_.Map(), StepsPerMm(), s_.StepsPerUnit);
  if (view3d_ != nullptr) {
    // The same grid again (DRAW once more) keeps the user's camera; another brings the home view.
    if (SameGrid(stock_.Map().Grid(), shownGrid_)) {
      view3d_->HeightMapChanged();
    } else {
      view3d_->SetHeightMap(&stock_.Map());
    }
  }
  shownGrid_ = stock_.Map().Grid();
  UpdateNotes();
}

// The main pass's moves, arcs as short chords; travel above the material drawn lighter.
void TStockViews::ShowPath() {
  if (view3d_ == nullptr) return;
  std::vector<PathLine> lines;
  std::vector<PathPoint> points;
  lines.reserve(std::min(moves_.size(), kMostPathLines));
  for (size_t i = 0; i < moves_.size() && lines.size() < kMostPathLines; ++i) {
    const RecordedMove& m = moves_.Move(i);
    const float z0 = static_cast<float>(ZSteps(s_, m.z0)), z1 = static_cast<float>(ZSteps(s_, m.z1));
    const bool travel = !m.Cut();
    if (!m.IsArc()) {
      lines.push_back({static_cast<float>(m.x0), static_cast<float>(m.y0), z0, static_cast<float>(m.x1),
                       static_cast<float>(m.y1), z1, travel});
      continue;
    }
    points.clear();
    moves_.Path(i, kArcSegmentSteps, points);
    for (size_t k = 1; k < points.size(); ++k) {
      const float f0 = static_cast<float>(k - 1) / static_cast<float>(points.size() - 1);
      const float f1 = static_cast<float>(k) / static_cast<float>(points.size() - 1);
      lines.push_back({static_cast<float>(points[k - 1].x), static_cast<float>(points[k - 1].y), z0 + (z1 - z0) * f0,
                       static_cast<float>(points[k].x), static_cast<float>(points[k].y), z0 + (z1 - z0) * f1, travel});
    }
  }
  view3d_->SetPath(std::move(lines));
}

// During a run the machine's position; after it the end of the last move (the closing preview
// leaves the machine at the origin).
void TStockViews::ShowTool(bool atEnd) {
  if (view3d_ == nullptr) return;
  double x = s_.PosX, y = s_.PosY, z = static_cast<double>(ZSteps(s_, s_.PosZ));
  if (atEnd) {
    if (moves_.empty()) {
      view3d_->HideTool();
      return;
    }
    const RecordedMove& last = moves_.Move(moves_.size() - 1);
    x = last.x1;
    y = last.y1;
    z = static_cast<double>(ZSteps(s_, last.z1));
  }
  view3d_->SetTool(x, y, z, s_.ToolRadius, tool_);
}

void TStockViews::UpdateNotes() {
  QString note;
  if (!shownStock_) {
    note = wanted_ ? "No stock yet: DRAW carves it, and this view shows it during and after the run."
                   : "DRAW carves the stock while this view is chosen.";
    if (wanted_ && !running_ && !moves_.empty() && attached_ && stock_.Map().Empty())
      note = "This run carved no stock.";
  }
  depth_->SetNote(note);
  if (!StockView3D::Available()) {
    note3d_->setText("The 3D view needs OpenGL, which this display does not offer. The depth view shows the stock.");
  } else {
    note3d_->setText(note);
  }
  // Until a stock is carved the 3D page shows the note in place of an empty view.
  note3d_->setVisible(view3d_ == nullptr || !shownStock_);
  if (container3d_ != nullptr) container3d_->setVisible(shownStock_);
}

double TStockViews::StepsPerMm() const {
  return StepsPerMillimetre(s_);
}

}  // namespace cnc
