// The 3D view of the stock: the height map as a lit surface (an OpenGL window of its own, which
// the window embeds with a window container; it runs on Mesa's software renderer too), orbited by
// a left drag, zoomed by the wheel, panned by a right or middle drag, home again on a double
// click; the tool at its position and the programmed path as thin lines (switchable). While the
// view moves it draws a coarser mesh, so orbiting stays smooth on a 4096 x 4096 map; standing
// still it draws the fine one.
//
// It is a native window rather than an OpenGL widget: an OpenGL widget anywhere in a window makes
// Qt compose the whole window through OpenGL, which on a software renderer slows every repaint of
// the window (a run's drawing too) even after the 3D view is hidden again. A window of its own
// leaves the rest of the window drawn as before.
#pragma once

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWindow>
#include <QPoint>
#include <QTimer>
#include <QVector3D>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/stock_mesh.h"
#include "stock/height_map.h"
#include "stock/stock.h"

namespace cnc {

// One move of the programmed path, its ends in steps (Z in steps too).
struct PathLine {
  float x0, y0, z0, x1, y1, z1;
  bool rapid;  // G00: drawn lighter
};

class StockView3D : public QOpenGLWindow, protected QOpenGLFunctions {
  Q_OBJECT

 public:
  explicit StockView3D(QWindow* parent = nullptr);
  ~StockView3D() override;

  // Whether this platform can give the view an OpenGL context at all. An OpenGL window shown on a
  // platform without one (the offscreen platform, a bare remote session) brings the window down,
  // so create the view only when this says yes and show a note in its place otherwise.
  static bool Available();

  // The map to show; not owned: it must stay alive while shown and change only on this view's
  // thread, followed by HeightMapChanged. nullptr shows nothing. A new map brings the home view.
  void SetHeightMap(const HeightMap* map);
  void HeightMapChanged(const CellRect& cells);  // these cells changed (a run under way)
  void HeightMapChanged();                       // anything may have changed

  // The tool: its tip at (x, y, z) steps, its radius in steps, flat or ball end.
  void SetTool(double x, double y, double z, double radius, ToolEnd end);
  void HideTool();
  bool ToolShown() const { return toolShown_; }
  QVector3D ToolAt() const { return QVector3D(float(toolX_), float(toolY_), float(toolZ_)); }  // steps
  void SetPath(std::vector<PathLine> lines);
  void SetPathVisible(bool visible);
  bool PathVisible() const { return pathVisible_; }

  // The camera: orbit angles in degrees (azimuth round Z from the -Y side, elevation above the
  // stock's top plane) and the distance from the point it looks at, in steps.
  void HomeView();
  void SetOrbit(double azimuthDeg, double elevationDeg);
  double Azimuth() const { return azimuth_; }
  double Elevation() const { return elevation_; }
  double Distance() const { return distance_; }
  QVector3D Target() const { return target_; }

  // The surface's vertex budgets while the view moves and when it stands still.
  void SetDetail(int64_t movingVertices, int64_t stillVertices);
  // Whether the view counts as moving (a drag, or a wheel turn less than a moment ago); a bench
  // sets it to draw frame after frame as an orbit does.
  void SetMoving(bool moving);
  // Draws a frame now, if the view is on the screen (update() draws one when the event loop next
  // runs).
  void DrawNow();
  int32_t DrawnStride() const { return drawnStride_; }  // the mesh stride of the last frame, 0: none
  int64_t FramesDrawn() const { return framesDrawn_; }  // frames that drew the stock
  bool GlReady() const { return glReady_; }
  QString GlProblem() const { return glProblem_; }

 signals:
  void Pressed();  // a mouse button went down in the view (its page in the window takes the keyboard focus)

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  // A mesh of one level of detail with its buffers on the card.
  struct Level {
    StockMesh mesh;
    QOpenGLBuffer vertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indices{QOpenGLBuffer::IndexBuffer};
    int64_t budget = 0;
    bool built = false;
    CellRect pending;  // cells changed since it was last brought up to date
  };
  Level& LevelToDraw();
  void Refresh(Level& level);
  void DrawMesh(QOpenGLBuffer& vertices, QOpenGLBuffer& indices, int count, const QMatrix4x4& mvp,
                const QVector3D& light);
  void DrawPath(const QMatrix4x4& mvp);
  void BuildTool();
  QMatrix4x4 ViewProjection() const;
  QVector3D Eye() const;
  void Moved();
  double SceneRadius() const;

  const HeightMap* map_ = nullptr;
  Level moving_, still_;
  bool isMoving_ = false;
  QTimer settle_;  // ends the moving state a moment after the last input

  std::unique_ptr<QOpenGLShaderProgram> lit_, flat_;
  bool glReady_ = false;
  QString glProblem_;
  int32_t drawnStride_ = 0;
  int64_t framesDrawn_ = 0;

  bool toolShown_ = false;
  double toolX_ = 0, toolY_ = 0, toolZ_ = 0, toolR_ = 0;
  ToolEnd toolEnd_ = ToolEnd::Flat;
  std::vector<MeshVertex> toolMesh_;
  std::vector<uint32_t> toolIndices_;
  QOpenGLBuffer toolVertices_{QOpenGLBuffer::VertexBuffer}, toolIndexBuffer_{QOpenGLBuffer::IndexBuffer};
  bool toolDirty_ = false;

  std::vector<PathLine> path_;
  std::vector<float> pathPoints_[2];  // feed and rapid lines, x y z a point
  QOpenGLBuffer pathBuffers_[2];
  bool pathDirty_ = false;
  bool pathVisible_ = true;

  double azimuth_ = -30, elevation_ = 40, distance_ = 1000, fovDeg_ = 35;
  QVector3D target_;
  QPoint lastMouse_;
  Qt::MouseButton dragButton_ = Qt::NoButton;
};

}  // namespace cnc
