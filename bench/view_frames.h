// What the 3D view's frame-rate measurements share (bench/stock_view_shots, bench/stock_window_shots):
// a frame drawn and finished on the card, and the process's processor time.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <sys/resource.h>

#include <cstdint>

#include "app/stock_view_3d.h"

namespace cnc::bench {

// One frame as the event loop draws it (paint, then the window's composition), finished on the card.
inline void FinishFrame(StockView3D& view) {
  const int64_t before = view.FramesDrawn();
  view.update();
  QElapsedTimer wait;
  wait.start();
  while (view.FramesDrawn() == before && wait.elapsed() < 5000) QCoreApplication::processEvents();
  view.makeCurrent();
  view.context()->functions()->glFinish();
  view.doneCurrent();
}

// The process's processor time so far (user + system, all threads), in milliseconds.
inline double ProcessorMillis() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace cnc::bench
