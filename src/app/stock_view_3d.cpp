// The 3D view: two levels of detail of the stock's mesh on the card (the moving one built at
// once, the still one when the view comes to rest), one lit shader with a light from the viewer's
// upper left, one flat shader for the path's lines. Shaders are GLSL 1.10 / ES 2, which every
// context Qt hands out understands, Mesa's software renderer included.
#include "app/stock_view_3d.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace cnc {
namespace {

constexpr double kPi = 3.14159265358979323846;
// About 100 x 100 while the view moves: orbiting the demo's stock (3735 x 2868 cells) in the window's
// 880 x 458 view under Xvfb on Mesa's software renderer takes 11-13 ms of processor time a frame at
// 10,000 vertices (47-56 frames a second on a busy two-core machine), 16 ms at 20,000 and 24 ms at
// 40,000 (about 28 frames a second); below that the frame's fixed cost dominates.
constexpr int64_t kMovingVertices = 10 * 1000;
constexpr int64_t kStillVertices = 1100 * 1000;   // about 1000 x 1000

const char* const kLitVertex = R"(
attribute highp vec3 position;
attribute mediump vec3 normal;
attribute lowp vec4 colour;
uniform highp mat4 mvp;
uniform mediump vec3 light;
varying lowp vec4 shade;
void main() {
  mediump float d = max(dot(normal, light), 0.0);
  shade = vec4(colour.rgb * (0.4 + 0.6 * d), 1.0);
  gl_Position = mvp * vec4(position, 1.0);
}
)";

const char* const kLitFragment = R"(
varying lowp vec4 shade;
void main() { gl_FragColor = shade; }
)";

const char* const kFlatVertex = R"(
attribute highp vec3 position;
uniform highp mat4 mvp;
void main() { gl_Position = mvp * vec4(position, 1.0); }
)";

const char* const kFlatFragment = R"(
uniform lowp vec4 colour;
void main() { gl_FragColor = colour; }
)";

double Radians(double deg) { return deg * kPi / 180; }

}  // namespace

bool StockView3D::Available() {
  static const bool available = [] {
    // Platforms that draw windows into plain images have no surface an OpenGL window can draw
    // onto, even where a context can be made (the offscreen platform under X does).
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal" || platform == "vnc" || platform == "linuxfb") return false;
    QOpenGLContext probe;
    return probe.create() && probe.isValid();
  }();
  return available;
}

StockView3D::StockView3D(QWindow* parent) : QOpenGLWindow(NoPartialUpdate, parent) {
  // The surface needs a depth buffer; an OpenGL window, unlike the widget, has none unless asked.
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setDepthBufferSize(24);
  setFormat(format);
  moving_.budget = kMovingVertices;
  still_.budget = kStillVertices;
  settle_.setSingleShot(true);
  settle_.setInterval(250);
  connect(&settle_, &QTimer::timeout, this, [this] {
    isMoving_ = false;
    update();
  });
}

StockView3D::~StockView3D() {
  // The buffers belong to the context: free them while it is current.
  if (context() == nullptr) return;
  makeCurrent();
  for (Level* level : {&moving_, &still_}) {
    level->vertices.destroy();
    level->indices.destroy();
  }
  toolVertices_.destroy();
  toolIndexBuffer_.destroy();
  for (QOpenGLBuffer& b : pathBuffers_) b.destroy();
  lit_.reset();
  flat_.reset();
  doneCurrent();
}

void StockView3D::SetHeightMap(const HeightMap* map) {
  map_ = map != nullptr && !map->Empty() ? map : nullptr;
  moving_.built = still_.built = false;
  HomeView();
}

void StockView3D::HeightMapChanged(const CellRect& cells) {
  if (cells.Empty()) return;
  for (Level* level : {&moving_, &still_}) {
    CellRect& p = level->pending;
    if (p.Empty()) {
      p = cells;
    } else {
      p = {std::min(p.i0, cells.i0), std::min(p.j0, cells.j0), std::max(p.i1, cells.i1), std::max(p.j1, cells.j1)};
    }
  }
  update();
}

void StockView3D::HeightMapChanged() {
  moving_.built = still_.built = false;
  update();
}

void StockView3D::SetTool(double x, double y, double z, double radius, ToolEnd end) {
  toolShown_ = true;
  toolX_ = x;
  toolY_ = y;
  toolZ_ = z;
  toolR_ = std::max(radius, 1.0);
  toolEnd_ = end;
  toolDirty_ = true;
  update();
}

void StockView3D::HideTool() {
  toolShown_ = false;
  update();
}

void StockView3D::SetPath(std::vector<PathLine> lines) {
  path_ = std::move(lines);
  for (auto& points : pathPoints_) points.clear();
  for (const PathLine& l : path_) {
    std::vector<float>& points = pathPoints_[l.rapid ? 1 : 0];
    points.insert(points.end(), {l.x0, l.y0, l.z0, l.x1, l.y1, l.z1});
  }
  pathDirty_ = true;
  update();
}

void StockView3D::SetPathVisible(bool visible) {
  pathVisible_ = visible;
  update();
}

void StockView3D::SetDetail(int64_t movingVertices, int64_t stillVertices) {
  moving_.budget = std::max<int64_t>(movingVertices, 4);
  still_.budget = std::max<int64_t>(stillVertices, 4);
  moving_.built = still_.built = false;
  update();
}

void StockView3D::SetMoving(bool moving) {
  isMoving_ = moving;
  if (moving) {
    settle_.stop();
  } else {
    update();
  }
}

void StockView3D::DrawNow() {
  if (!isExposed()) return;
  update();
  // The update request an OpenGL window answers by drawing, sent at once instead of queued.
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(this, &request);
}

double StockView3D::SceneRadius() const {
  if (map_ == nullptr) return 1000;
  const StockGrid& g = map_->Grid();
  const double w = static_cast<double>(g.width - 1) * g.pitch, h = static_cast<double>(g.height - 1) * g.pitch;
  return std::max(0.5 * std::sqrt(w * w + h * h + static_cast<double>(map_->BottomZ()) * map_->BottomZ()), 10.0);
}

void StockView3D::HomeView() {
  azimuth_ = -30;
  elevation_ = 40;
  if (map_ != nullptr) {
    const StockGrid& g = map_->Grid();
    target_ = QVector3D(static_cast<float>(g.x0 + (g.width - 1) * 0.5 * g.pitch),
                        static_cast<float>(g.y0 + (g.height - 1) * 0.5 * g.pitch),
                        static_cast<float>(map_->BottomZ() * 0.5));
  } else {
    target_ = QVector3D();
  }
  distance_ = SceneRadius() / std::sin(Radians(fovDeg_ / 2)) * 0.8;
  update();
}

void StockView3D::SetOrbit(double azimuthDeg, double elevationDeg) {
  azimuth_ = std::fmod(azimuthDeg, 360.0);
  elevation_ = std::clamp(elevationDeg, -89.0, 89.0);
  update();
}

QVector3D StockView3D::Eye() const {
  const double a = Radians(azimuth_), e = Radians(elevation_);
  const QVector3D offset(static_cast<float>(std::sin(a) * std::cos(e)), static_cast<float>(-std::cos(a) * std::cos(e)),
                         static_cast<float>(std::sin(e)));
  return target_ + offset * static_cast<float>(distance_);
}

QMatrix4x4 StockView3D::ViewProjection() const {
  QMatrix4x4 projection, view;
  const double r = SceneRadius();
  const double nearPlane = std::max(distance_ - 3 * r, distance_ * 0.01);
  projection.perspective(static_cast<float>(fovDeg_), static_cast<float>(width()) / std::max(height(), 1),
                         static_cast<float>(nearPlane), static_cast<float>(distance_ + 3 * r));
  view.lookAt(Eye(), target_, QVector3D(0, 0, 1));
  return projection * view;
}

void StockView3D::initializeGL() {
  initializeOpenGLFunctions();
  lit_ = std::make_unique<QOpenGLShaderProgram>();
  flat_ = std::make_unique<QOpenGLShaderProgram>();
  const bool ok = lit_->addShaderFromSourceCode(QOpenGLShader::Vertex, kLitVertex) &&
                  lit_->addShaderFromSourceCode(QOpenGLShader::Fragment, kLitFragment) && lit_->link() &&
                  flat_->addShaderFromSourceCode(QOpenGLShader::Vertex, kFlatVertex) &&
                  flat_->addShaderFromSourceCode(QOpenGLShader::Fragment, kFlatFragment) && flat_->link();
  glReady_ = ok;
  if (!ok) glProblem_ = lit_->log() + flat_->log();
  for (Level* level : {&moving_, &still_}) {
    level->vertices.create();
    level->indices.create();
    level->built = false;
  }
  toolVertices_.create();
  toolIndexBuffer_.create();
  for (QOpenGLBuffer& b : pathBuffers_) {
    b = QOpenGLBuffer(QOpenGLBuffer::VertexBuffer);
    b.create();
  }
  toolDirty_ = pathDirty_ = true;
}

void StockView3D::resizeGL(int, int) {}

StockView3D::Level& StockView3D::LevelToDraw() {
  // Standing still the fine mesh, unless the map is small enough that both are the same.
  return isMoving_ ? moving_ : still_;
}

void StockView3D::Refresh(Level& level) {
  if (!level.built) {
    level.mesh.Build(*map_, StockMesh::StrideFor(*map_, level.budget));
    const auto& v = level.mesh.Vertices();
    const auto& i = level.mesh.Indices();
    level.vertices.bind();
    level.vertices.setUsagePattern(QOpenGLBuffer::DynamicDraw);
    level.vertices.allocate(v.data(), static_cast<int>(v.size() * sizeof(MeshVertex)));
    level.indices.bind();
    level.indices.allocate(i.data(), static_cast<int>(i.size() * sizeof(uint32_t)));
    level.built = true;
    level.pending = CellRect{};
    return;
  }
  if (level.pending.Empty()) return;
  int32_t first, last;
  const int32_t cols = level.mesh.Columns();
  const size_t before = level.mesh.Vertices().size();
  if (level.mesh.Update(*map_, level.pending, first, last)) {
    const auto& v = level.mesh.Vertices();
    level.vertices.bind();
    if (v.size() != before || (first == 0 && last == level.mesh.Rows() - 1)) {
      level.vertices.allocate(v.data(), static_cast<int>(v.size() * sizeof(MeshVertex)));
      level.indices.bind();
      level.indices.allocate(level.mesh.Indices().data(),
                             static_cast<int>(level.mesh.Indices().size() * sizeof(uint32_t)));
    } else {
      const size_t from = static_cast<size_t>(first) * static_cast<size_t>(cols);
      const size_t count = static_cast<size_t>(last - first + 1) * static_cast<size_t>(cols);
      level.vertices.write(static_cast<int>(from * sizeof(MeshVertex)), v.data() + from,
                           static_cast<int>(count * sizeof(MeshVertex)));
      const size_t sides = level.mesh.SurfaceVertices();
      level.vertices.write(static_cast<int>(sides * sizeof(MeshVertex)), v.data() + sides,
                           static_cast<int>((v.size() - sides) * sizeof(MeshVertex)));
    }
  }
  level.pending = CellRect{};
}

void StockView3D::DrawMesh(QOpenGLBuffer& vertices, QOpenGLBuffer& indices, int count, const QMatrix4x4& mvp,
                           const QVector3D& light) {
  lit_->bind();
  lit_->setUniformValue("mvp", mvp);
  lit_->setUniformValue("light", light);
  vertices.bind();
  indices.bind();
  const int position = lit_->attributeLocation("position"), normal = lit_->attributeLocation("normal"),
            colour = lit_->attributeLocation("colour");
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(static_cast<GLuint>(position));
  glEnableVertexAttribArray(static_cast<GLuint>(normal));
  glEnableVertexAttribArray(static_cast<GLuint>(colour));
  glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, x)));
  glVertexAttribPointer(static_cast<GLuint>(normal), 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, nx)));
  glVertexAttribPointer(static_cast<GLuint>(colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, rgba)));
  glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
  glDisableVertexAttribArray(static_cast<GLuint>(position));
  glDisableVertexAttribArray(static_cast<GLuint>(normal));
  glDisableVertexAttribArray(static_cast<GLuint>(colour));
  lit_->release();
}

void StockView3D::DrawPath(const QMatrix4x4& mvp) {
  flat_->bind();
  flat_->setUniformValue("mvp", mvp);
  const int position = flat_->attributeLocation("position");
  glEnableVertexAttribArray(static_cast<GLuint>(position));
  const QColor colours[2] = {QColor(20, 60, 200), QColor(90, 150, 255)};  // feed, rapid
  for (int k = 0; k < 2; ++k) {
    if (pathPoints_[k].empty()) continue;
    pathBuffers_[k].bind();
    flat_->setUniformValue("colour", colours[k]);
    glVertexAttribPointer(static_cast<GLuint>(position), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(pathPoints_[k].size() / 3));
  }
  glDisableVertexAttribArray(static_cast<GLuint>(position));
  flat_->release();
}

// The tool: a cylinder of its radius standing on its tip (a flat face, or a half ball), a few
// diameters tall, with a flat top.
void StockView3D::BuildTool() {
  toolMesh_.clear();
  toolIndices_.clear();
  constexpr int kAround = 32;
  const uint32_t colour = 0xffb8a898;  // bytes R, G, B, A: a steel blue-grey
  const double r = toolR_, height = std::max(5 * r, 300.0);
  std::vector<std::pair<double, double>> profile;  // (radius, z above the tip) from the tip up
  if (toolEnd_ == ToolEnd::Ball) {
    for (int k = 0; k <= 8; ++k) {
      const double a = kPi / 2 * k / 8;
      profile.push_back({r * std::sin(a), r - r * std::cos(a)});
    }
  } else {
    profile.push_back({0, 0});
    profile.push_back({r, 0});
  }
  profile.push_back({r, height});
  profile.push_back({0, height});
  for (size_t p = 0; p < profile.size(); ++p) {
    for (int k = 0; k <= kAround; ++k) {
      const double a = 2 * kPi * k / kAround;
      const double cx = std::cos(a), cy = std::sin(a);
      // Normals: the ball's from its centre, the side's outwards, the faces up or down.
      double nx = cx, ny = cy, nz = 0;
      const auto [radius, z] = profile[p];
      if (toolEnd_ == ToolEnd::Ball && z < r) {
        const double s = radius / r, c = (z - r) / r;
        nx = cx * s;
        ny = cy * s;
        nz = c;
      } else if (radius == 0) {
        nx = ny = 0;
        nz = z > 0 ? 1 : -1;
      }
      toolMesh_.push_back({static_cast<float>(toolX_ + radius * cx), static_cast<float>(toolY_ + radius * cy),
                           static_cast<float>(toolZ_ + z), static_cast<float>(nx), static_cast<float>(ny),
                           static_cast<float>(nz), colour});
    }
  }
  for (size_t p = 0; p + 1 < profile.size(); ++p)
    for (int k = 0; k < kAround; ++k) {
      const auto a = static_cast<uint32_t>(p * (kAround + 1) + static_cast<size_t>(k));
      const uint32_t b = a + 1, c = a + kAround + 1, d = c + 1;
      toolIndices_.insert(toolIndices_.end(), {a, b, d, a, d, c});
    }
  toolVertices_.bind();
  toolVertices_.allocate(toolMesh_.data(), static_cast<int>(toolMesh_.size() * sizeof(MeshVertex)));
  toolIndexBuffer_.bind();
  toolIndexBuffer_.allocate(toolIndices_.data(), static_cast<int>(toolIndices_.size() * sizeof(uint32_t)));
  toolDirty_ = false;
}

void StockView3D::paintGL() {
  const qreal ratio = devicePixelRatio();
  glViewport(0, 0, static_cast<GLsizei>(std::lround(width() * ratio)),
             static_cast<GLsizei>(std::lround(height() * ratio)));
  glClearColor(0.93f, 0.94f, 0.96f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  drawnStride_ = 0;
  if (!glReady_ || map_ == nullptr) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  const QMatrix4x4 mvp = ViewProjection();
  // The light comes from the viewer's upper left, a little from in front.
  const QVector3D forward = (target_ - Eye()).normalized();
  QVector3D right = QVector3D::crossProduct(forward, QVector3D(0, 0, 1));
  if (right.lengthSquared() < 1e-6f) right = QVector3D(1, 0, 0);
  right.normalize();
  const QVector3D up = QVector3D::crossProduct(right, forward);
  const QVector3D light = (-0.55f * right + 0.65f * up - 0.5f * forward).normalized();

  Level& level = LevelToDraw();
  Refresh(level);
  // The surface is pushed back a little so the path's lines on the floor stay in front of it.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  DrawMesh(level.vertices, level.indices, static_cast<int>(level.mesh.Indices().size()), mvp, light);
  glDisable(GL_POLYGON_OFFSET_FILL);
  drawnStride_ = level.mesh.Stride();
  ++framesDrawn_;

  if (pathVisible_) {
    if (pathDirty_) {
      for (int k = 0; k < 2; ++k) {
        pathBuffers_[k].bind();
        pathBuffers_[k].allocate(pathPoints_[k].data(), static_cast<int>(pathPoints_[k].size() * sizeof(float)));
      }
      pathDirty_ = false;
    }
    DrawPath(mvp);
  }
  if (toolShown_) {
    if (toolDirty_) BuildTool();
    DrawMesh(toolVertices_, toolIndexBuffer_, static_cast<int>(toolIndices_.size()), mvp, light);
  }
}

void StockView3D::Moved() {
  isMoving_ = true;
  settle_.start();
  update();
}

void StockView3D::mousePressEvent(QMouseEvent* e) {
  emit Pressed();
  dragButton_ = e->button();
  lastMouse_ = e->position().toPoint();
  isMoving_ = true;
  settle_.stop();
}

void StockView3D::mouseMoveEvent(QMouseEvent* e) {
  if (dragButton_ == Qt::NoButton) return;
  const QPoint p = e->position().toPoint();
  const QPoint d = p - lastMouse_;
  lastMouse_ = p;
  if (dragButton_ == Qt::LeftButton) {
    azimuth_ = std::fmod(azimuth_ - d.x() * 0.4, 360.0);
    elevation_ = std::clamp(elevation_ + d.y() * 0.4, -89.0, 89.0);
  } else if (dragButton_ == Qt::RightButton || dragButton_ == Qt::MiddleButton) {
    // The point under the pointer stays under it at the target's distance.
    const double perPixel = 2 * distance_ * std::tan(Radians(fovDeg_ / 2)) / std::max(height(), 1);
    const QVector3D forward = (target_ - Eye()).normalized();
    QVector3D right = QVector3D::crossProduct(forward, QVector3D(0, 0, 1));
    if (right.lengthSquared() < 1e-6f) right = QVector3D(1, 0, 0);
    right.normalize();
    const QVector3D up = QVector3D::crossProduct(right, forward);
    target_ += static_cast<float>(perPixel) * (-static_cast<float>(d.x()) * right + static_cast<float>(d.y()) * up);
  }
  isMoving_ = true;
  update();
}

void StockView3D::mouseReleaseEvent(QMouseEvent*) {
  dragButton_ = Qt::NoButton;
  Moved();
}

void StockView3D::mouseDoubleClickEvent(QMouseEvent*) { HomeView(); }

void StockView3D::wheelEvent(QWheelEvent* e) {
  const double notches = e->angleDelta().y() / 120.0;
  const double r = SceneRadius();
  distance_ = std::clamp(distance_ * std::pow(0.85, notches), r * 0.02, r * 30);
  Moved();
}

}  // namespace cnc
