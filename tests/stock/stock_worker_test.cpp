// The stock cut on its worker thread against the stock cutting each call itself, on the caller's
// thread: random sequences of calls (runs, single steps, Z steps, tool changes, the ends of moves,
// cuts below the bottom) across many batches and a full queue, whole runs of the demo and of random
// programs with both tool ends, and what happens when the cutting fails or the owner goes away
// with work still queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "interpreter/run.h"
#include "program/line_source.h"
#include "state/controls.h"
#include "state/sim_state.h"
#include "stock/stock.h"
#include "stock/stock_worker.h"
#include "support/test_paths.h"

namespace cnc::test {
namespace {

// Two maps equal cell by cell, and on the same grid.
void ExpectSameMap(const HeightMap& got, const HeightMap& want, const std::string& what) {
  ASSERT_EQ(got.Empty(), want.Empty()) << what;
  ASSERT_EQ(got.Width(), want.Width()) << what;
  ASSERT_EQ(got.Height(), want.Height()) << what;
  EXPECT_EQ(got.BottomZ(), want.BottomZ()) << what;
  int wrong = 0;
  for (int32_t j = 0; j < want.Height(); ++j)
    for (int32_t i = 0; i < want.Width(); ++i)
      if (got.At(i, j) != want.At(i, j) && ++wrong <= 3)
        ADD_FAILURE() << what << ": cell " << i << "," << j << " is " << got.At(i, j) << " instead of " << want.At(i, j);
  EXPECT_EQ(wrong, 0) << what;
}

void ExpectSameEvents(const std::vector<StockMoveEvents>& got, const std::vector<StockMoveEvents>& want,
                      const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(got[k].move.lineIndex, want[k].move.lineIndex) << what << " #" << k;
    EXPECT_EQ(got[k].move.warningsBefore, want[k].move.warningsBefore) << what << " #" << k;
    EXPECT_EQ(got[k].move.rapid, want[k].move.rapid) << what << " #" << k;
    EXPECT_EQ(got[k].events, want[k].events) << what << " #" << k;
  }
}

// A stock about 20 x 15 mm (cells of `cellMm`), its bottom a millimetre below Z -3 mm.
StockArea Area() {
  StockArea area;
  area.minX = -200;
  area.minY = -100;
  area.maxX = 1800;
  area.maxY = 1400;
  area.deepestZ = -300;
  return area;
}

// One random sequence of calls, made on any sink: mostly single steps (now and then one of Z, down
// to below the bottom), straight runs, tool changes, the ends of moves, and now and then a number of
// single steps handed over at once (CutSteps, as a run hands an arc's steps; the worker passes their
// bytes on).
struct CallWalk {
  uint32_t seed;
  int calls;
  int syncEvery;  // a Sync after this many calls (0: only at the end)
};

void Walk(const CallWalk& w, StockSink& sink, std::vector<StockMoveEvents>& met,
          const std::function<void(int)>& synced) {
  std::mt19937 rng(w.seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // From just below the top, so that the Z steps reach both the air and the bottom's depth.
  ToolPoint at{pick(0, 1500), pick(0, 1200), -20};
  sink.SetToolRadius(pick(10, 120));
  uint32_t warnings = 0;
  for (int k = 1; k <= w.calls; ++k) {
    const int kind = pick(0, 999);
    ToolPoint to = at;
    if (kind < 30) {
      // Down to below the bottom at -400, and up out of the material.
      to.z = std::clamp(at.z + (pick(0, 1) ? 1 : -1) * pick(1, 120), -450, 60);
      sink.CutStep(at, to);
    } else if (kind < 60) {
      to.x = std::clamp(at.x + pick(-400, 400), -300, 1900);
      to.y = std::clamp(at.y + pick(-400, 400), -200, 1500);
      sink.CutRun(at, to);
    } else if (kind < 63) {
      sink.SetToolRadius(pick(0, 120));
    } else if (kind < 75) {
      // Up to two thousand steps at once, Z moving now and then by a unit of 100 steps (a native
      // program's whole unit) or of a few.
      const int n = pick(1, kind < 64 ? 2000 : 40);
      const int32_t unit = pick(0, 1) ? 100 : pick(1, 3);
      std::vector<uint8_t> codes;
      for (int q = 0; q < n; ++q) {
        const int zSign = pick(0, 40) == 0 ? (to.z > -430 && pick(0, 1) ? -1 : 1) : 0;
        const int dx = to.x <= -290 ? 1 : (to.x >= 1890 ? -1 : pick(-1, 1));
        const int dy = to.y <= -190 ? 1 : (to.y >= 1490 ? -1 : pick(-1, 1));
        codes.push_back(StepCode(dx, dy, zSign));
        to = StepTo(to, codes.back(), unit);
      }
      sink.CutSteps(at, to, codes.data(), codes.size(), unit);
    } else if (kind < 90) {
      StockMoveEnd end;
      end.lineIndex = k;
      end.warningsBefore = warnings;
      end.rapid = pick(0, 1) == 1;
      warnings += static_cast<uint32_t>(pick(0, 1));
      sink.MoveEnded(end);
    } else {
      to.x = std::clamp(at.x + pick(-1, 1), -300, 1900);
      to.y = std::clamp(at.y + pick(-1, 1), -200, 1500);
      sink.CutStep(at, to);
    }
    at = to;
    if (w.syncEvery > 0 && k % w.syncEvery == 0) {
      sink.Sync(met);
      synced(k);
    }
  }
  sink.Sync(met);
}

// A stock that cuts steps handed over together one by one, as CutStep cuts each.
class StepByStepStock : public Stock {
 public:
  void CutSteps(ToolPoint from, ToolPoint to, const uint8_t* codes, size_t n, int32_t zUnit) override {
    StockSink::CutSteps(from, to, codes, n, zUnit);
  }
};

class WorkerWalk : public ::testing::TestWithParam<std::tuple<CallWalk, ToolEnd>> {};

// The walks' stock: the tool end asked, cells of 0.02 mm.
StockSettings WalkSettings(ToolEnd end) {
  StockSettings settings;
  settings.tool = end;
  settings.cellMm = 0.02;
  return settings;
}

TEST_P(WorkerWalk, CutsTheMapAndFindsTheEventsOfTheStockItself) {
  const auto& [walk, end] = GetParam();
  const StockSettings settings = WalkSettings(end);
  // The truth: every call cut at once by the stock itself, steps one by one, its map copied at
  // each Sync point.
  StepByStepStock truth;
  ASSERT_EQ(truth.Prepare(Area(), settings), "");
  std::vector<StockMoveEvents> truthMet;
  std::vector<HeightMap> truthMaps;
  Walk(walk, truth, truthMet, [&](int) { truthMaps.push_back(truth.Map()); });

  Stock cut;
  std::vector<StockMoveEvents> met;
  size_t checked = 0;
  {
    StockWorker worker(cut);
    ASSERT_EQ(worker.Prepare(Area(), settings), "");
    Walk(walk, worker, met, [&](int k) {
      // After a Sync the map is the one the calls so far make, while the worker waits.
      ASSERT_LT(checked, truthMaps.size());
      ExpectSameMap(cut.Map(), truthMaps[checked++], "after " + std::to_string(k) + " calls");
    });
    EXPECT_TRUE(worker.Threaded());
    // A long walk leaves the worker many batches behind at its end: the run's thread helps.
    if (walk.calls >= 100000) {
      EXPECT_GT(worker.Shares(), 0u);
    }
  }
  EXPECT_EQ(checked, truthMaps.size());
  ExpectSameMap(cut.Map(), truth.Map(), "at the end");
  ExpectSameEvents(met, truthMet, "events");
  // The walk meets both kinds of event, or it tests little.
  EXPECT_TRUE(std::ranges::any_of(truthMet, [](const StockMoveEvents& e) { return e.events & kStockRemoved; }));
  EXPECT_TRUE(std::ranges::any_of(truthMet, [](const StockMoveEvents& e) { return e.events & kStockBelowBottom; }));
}

// Lengths around one batch, several, and beyond a full queue (StockWorker::kQueuedCalls), with
// Syncs on and off batch boundaries.
INSTANTIATE_TEST_SUITE_P(Walks, WorkerWalk,
                         ::testing::Combine(::testing::Values(CallWalk{1, 3000, 0}, CallWalk{2, 8193, 4096},
                                                              CallWalk{3, 40000, 7919}, CallWalk{4, 300000, 0},
                                                              CallWalk{5, 100000, 65536}),
                                            ::testing::Values(ToolEnd::Flat, ToolEnd::Ball)));

// The calls made on two parts of a stock's rows (Stock::ShareRowsOf) instead of the stock, the
// events of each move's end taken from both; at every Sync the stock takes the parts back and is
// parted again at a random row (the first and the last among them).
class PartedStock : public StockSink {
 public:
  PartedStock(Stock& whole, uint32_t seed) : whole_(whole), rng_(seed) {}
  std::string Prepare(const StockArea& area, const StockSettings& settings) override {
    std::string error = whole_.Prepare(area, settings);
    Part();
    return error;
  }
  void SetToolRadius(int32_t r) override {
    lower_.SetToolRadius(r);
    upper_.SetToolRadius(r);
  }
  void CutRun(ToolPoint from, ToolPoint to) override {
    lower_.CutRun(from, to);
    upper_.CutRun(from, to);
  }
  void CutStep(ToolPoint from, ToolPoint to) override {
    lower_.CutStep(from, to);
    upper_.CutStep(from, to);
  }
  void CutSteps(ToolPoint from, ToolPoint to, const uint8_t* codes, size_t n, int32_t zUnit) override {
    lower_.CutSteps(from, to, codes, n, zUnit);
    upper_.CutSteps(from, to, codes, n, zUnit);
  }
  void MoveEnded(const StockMoveEnd& move) override {
    whole_.TellMove(move, static_cast<uint8_t>(lower_.TakeEvents() | upper_.TakeEvents()));
  }
  // What changed is asked at every second Sync only: asking cuts a ball's chord under way, which
  // is otherwise handed to the parts.
  void Sync(std::vector<StockMoveEvents>& met) override {
    whole_.Rejoin(lower_, upper_);
    whole_.Sync(met);
    asked_ = !asked_;
    if (asked_) changed_ = whole_.TakeChanged();
    Part();
  }
  // Whether the last Sync asked what changed, and what the stock said had changed since it last
  // asked.
  bool Asked() const { return asked_; }
  CellRect Changed() const { return changed_; }

 private:
  void Part() {
    const int32_t h = whole_.Map().Height();
    const int kind = std::uniform_int_distribution<int>(0, 3)(rng_);
    const int32_t split = kind == 0 ? 1 : kind == 1 ? h - 1 : std::uniform_int_distribution<int32_t>(1, h - 1)(rng_);
    lower_.ShareRowsOf(whole_, 0, split);
    upper_.ShareRowsOf(whole_, split, h);
  }

  Stock& whole_;
  std::mt19937 rng_;
  Stock lower_, upper_;
  bool asked_ = false;
  CellRect changed_;
};

TEST_P(WorkerWalk, TwoPartsOfTheRowsCutTheMapAndFindTheEventsOfTheWholeStock) {
  // The same walks, parted at every Sync (every 997 calls), against the stock cutting them itself.
  const auto& [given, end] = GetParam();
  const CallWalk walk{given.seed, std::min(given.calls, 40000), 997};
  const StockSettings settings = WalkSettings(end);
  StepByStepStock truth;
  ASSERT_EQ(truth.Prepare(Area(), settings), "");
  std::vector<StockMoveEvents> truthMet;
  std::vector<HeightMap> truthMaps;
  // Asking what changed cuts a ball's chord under way: the truth is asked when the parted stock is.
  bool ask = false;
  Walk(walk, truth, truthMet, [&](int) {
    ask = !ask;
    if (ask) truth.TakeChanged();
    truthMaps.push_back(truth.Map());
  });

  Stock whole;
  PartedStock parted(whole, given.seed);
  ASSERT_EQ(parted.Prepare(Area(), settings), "");
  std::vector<StockMoveEvents> met;
  size_t checked = 0;
  Walk(walk, parted, met, [&](int k) {
    ASSERT_LT(checked, truthMaps.size());
    const std::string what = "after " + std::to_string(k) + " calls";
    ExpectSameMap(whole.Map(), truthMaps[checked], what);
    if (parted.Asked()) {
      // Every cell that changed since it was last asked lies in what the stock says changed.
      const HeightMap& now = truthMaps[checked];
      const CellRect r = parted.Changed();
      int outside = 0;
      for (int32_t j = 0; j < now.Height(); ++j)
        for (int32_t i = 0; i < now.Width(); ++i) {
          const uint16_t before = checked < 2 ? now.TopLevel() : truthMaps[checked - 2].At(i, j);
          if (now.At(i, j) != before && (i < r.i0 || i > r.i1 || j < r.j0 || j > r.j1)) ++outside;
        }
      EXPECT_EQ(outside, 0) << what;
    }
    ++checked;
  });
  EXPECT_EQ(checked, truthMaps.size());
  if (parted.Asked()) truth.TakeChanged();  // as the last Sync asked the parted stock
  ExpectSameMap(whole.Map(), truth.Map(), "at the end");
  ExpectSameEvents(met, truthMet, "events");
}

TEST(StockWorker, AStockPreparedAgainIsTheFreshStockOfItsNewArea) {
  // A window's next DRAW: the same worker and stock prepared for another area (the same, smaller,
  // far smaller, larger) after a walk cut the first one; the second walk must find the map and the
  // events of a fresh stock.
  const StockSettings settings = WalkSettings(ToolEnd::Flat);
  auto scaled = [](double f) {
    StockArea a = Area();
    a.maxX = a.minX + static_cast<int32_t>((a.maxX - a.minX) * f);
    a.maxY = a.minY + static_cast<int32_t>((a.maxY - a.minY) * f);
    return a;
  };
  for (double f : {1.0, 0.7, 0.2, 1.5}) {
    const std::string what = "area x" + std::to_string(f);
    Stock cut;
    StockWorker worker(cut);
    ASSERT_EQ(worker.Prepare(Area(), settings), "");
    std::vector<StockMoveEvents> met;
    Walk(CallWalk{7, 20000, 0}, worker, met, [](int) {});
    ASSERT_EQ(worker.Prepare(scaled(f), settings), "");
    met.clear();
    Walk(CallWalk{8, 20000, 0}, worker, met, [](int) {});

    StepByStepStock truth;
    ASSERT_EQ(truth.Prepare(scaled(f), settings), "");
    std::vector<StockMoveEvents> truthMet;
    Walk(CallWalk{8, 20000, 0}, truth, truthMet, [](int) {});
    ExpectSameMap(cut.Map(), truth.Map(), what);
    ExpectSameEvents(met, truthMet, what);
  }
}

// A stock whose cutting fails as memory runs out, on the `failAt`th straight run.
class FailingStock : public Stock {
 public:
  explicit FailingStock(int failAt) : failAt_(failAt) {}
  void CutRun(ToolPoint from, ToolPoint to) override {
    if (++runs_ == failAt_) throw std::bad_alloc();
    Stock::CutRun(from, to);
  }

 private:
  int failAt_;
  int runs_ = 0;
};

TEST(StockWorker, HandsAFailureOfTheCuttingBackToTheRunAndCutsTheNextStockAgain) {
  FailingStock cut(500);
  StockWorker worker(cut);
  ASSERT_EQ(worker.Prepare(Area(), StockSettings{}), "");
  worker.SetToolRadius(100);
  // The failure comes back by a later hand-over or by the Sync, never lost.
  bool thrown = false;
  try {
    for (int k = 0; k < 100000; ++k) worker.CutRun({k % 1500, 500, -100}, {k % 1500, 900, -100});
    std::vector<StockMoveEvents> met;
    worker.Sync(met);
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  // Told once: the next stock is cut as the stock itself cuts it.
  Stock truth;
  ASSERT_EQ(truth.Prepare(Area(), StockSettings{}), "");
  ASSERT_EQ(worker.Prepare(Area(), StockSettings{}), "");
  truth.SetToolRadius(100);
  worker.SetToolRadius(100);
  for (StockSink* sink : {static_cast<StockSink*>(&truth), static_cast<StockSink*>(&worker)}) {
    sink->CutRun({100, 100, -50}, {1500, 1200, -50});
    sink->CutStep({1500, 1200, -50}, {1500, 1200, -51});
    std::vector<StockMoveEvents> met;
    sink->Sync(met);
  }
  ExpectSameMap(cut.Map(), truth.Map(), "the stock after the failure");
}

TEST(StockWorker, ItsOwnerMayGoAwayWithWorkStillQueued) {
  // A run unwound by an exception leaves calls in the queue: the destructor ends the thread
  // without cutting them and without waiting for them to be synced.
  Stock cut;
  {
    StockWorker worker(cut);
    ASSERT_EQ(worker.Prepare(Area(), StockSettings{}), "");
    worker.SetToolRadius(5);
    for (int k = 0; k < 200000; ++k) worker.CutStep({k % 1500, k % 1200, -100}, {k % 1500 + 1, k % 1200, -100});
  }
  SUCCEED();
}

// ---- Whole runs ----

struct RunOutcome {
  HeightMap map;
  std::vector<std::string> warnings;
};

// Runs the program (RUN mode, DRAW as the command-line tool starts it) with the sink attached.
RunOutcome RunWith(const std::string& path, ToolEnd end, bool onWorker) {
  BasicControls controls;
  controls.drEdit = "100";
  NullCanvas canvas(880, 496);
  SimState s(canvas, controls);
  LoadProgram(s, path);
  EXPECT_EQ(s.LoadError, "");
  s.RunMode = true;
  s.StockChoice.tool = end;
  Stock stock;
  StockWorker worker(stock);
  s.Stock = onWorker ? static_cast<StockSink*>(&worker) : &stock;
  LineButtonClick(s);
  RunOutcome out;
  out.map = stock.Map();
  for (const RunWarning& w : s.Account.warnings) out.warnings.push_back(w.text);
  return out;
}

// A random program in millimetres: tool changes, rapid and feed moves above, into and through the
// material, quarter arcs at one Z, with now and then a feed move before any feed rate.
std::string RandomProgram(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::string p = "G71\r\nM06 T" + std::to_string(pick(2, 8)) + "\r\n";
  if (pick(0, 3) != 0) p += "F300\r\n";
  int x = 10, y = 10, z = 5;
  auto move = [&](const char* code) {
    p += std::string(code) + " X" + std::to_string(x) + " Y" + std::to_string(y) + " Z" + std::to_string(z) + "\r\n";
  };
  move("G00");
  for (int k = 0; k < 40; ++k) {
    const int kind = pick(0, 9);
    if (kind == 0) {
      p += "M06 T" + std::to_string(pick(1, 10)) + "\r\n";
      continue;
    }
    if (kind <= 2) {
      // A quarter arc about the point R to the right.
      const int r = pick(2, 8);
      const bool cw = pick(0, 1) == 1;
      x += r;
      y += cw ? r : -r;
      p += std::string(cw ? "G02" : "G03") + " X" + std::to_string(x) + " Y" + std::to_string(y) + " Z" +
           std::to_string(z) + " I" + std::to_string(r) + " J0\r\n";
      continue;
    }
    if (kind <= 4) z = pick(-4, 2);
    else {
      x = pick(0, 40);
      y = pick(0, 30);
    }
    move(kind == 9 ? "G00" : "G01");
  }
  p += "G00 X0 Y0 Z10\r\nM30\r\n";
  return p;
}

TEST(StockWorker, ARunCutsTheMapAndTellsTheWarningsOfTheStockItself) {
  const std::string dir = ScratchDir();
  std::vector<std::string> programs = {SourceDir() + "/examples/demo.cnc"};
  for (uint32_t seed = 1; seed <= 6; ++seed)
    programs.push_back(WriteFile(dir + "/random" + std::to_string(seed) + ".cnc", RandomProgram(seed)));
  size_t stockWarnings = 0;
  for (const std::string& path : programs) {
    for (ToolEnd end : {ToolEnd::Flat, ToolEnd::Ball}) {
      const std::string what = path + (end == ToolEnd::Ball ? " (ball)" : " (flat)");
      const RunOutcome truth = RunWith(path, end, false);
      const RunOutcome threaded = RunWith(path, end, true);
      ASSERT_FALSE(truth.map.Empty()) << what;
      ExpectSameMap(threaded.map, truth.map, what);
      EXPECT_EQ(threaded.warnings, truth.warnings) << what;
      for (const std::string& w : truth.warnings)
        stockWarnings += w.find("through the stock") != std::string::npos;
    }
  }
  EXPECT_GT(stockWarnings, 0u);  // the random programs go through material at rapid
}

}  // namespace
}  // namespace cnc::test
