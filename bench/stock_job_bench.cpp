// The stock's own cost on the benchmark's pocket job (two pockets, G86 and G85, 3 mm deep with a
// 6 mm end mill): the run's calls to the stock are recorded once (a real run, as cncsim-run makes
// it), then made again on a fresh stock for every repetition, with the map's making and filling
// timed apart from the cutting. What the run itself costs is not in these figures; make bench
// measures the whole process with and without the stock side by side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "interpreter/run.h"
#include "program/line_source.h"
#include "state/controls.h"
#include "state/sim_state.h"
#include "stock/stock.h"
#include "pocket_job.h"

namespace cnc {
namespace {

// The StockSink calls of a run, in order.
class CallRecorder : public StockSink {
 public:
  struct Call {
    enum Kind : uint8_t { kRun, kStep, kSteps, kTool, kMoveEnd } kind;
    ToolPoint from, to;
    StockMoveEnd end;
    // kSteps: the codes of steps[first .. first + count), Z moving zUnit steps
    size_t first = 0, count = 0;
    int32_t zUnit = 0;
  };
  std::string Prepare(const StockArea& a, const StockSettings& s) override {
    area = a;
    settings = s;
    calls.clear();
    steps.clear();
    return "";
  }
  void SetToolRadius(int32_t r) override { calls.push_back({Call::kTool, {r, 0, 0}, {}, {}}); }
  void CutRun(ToolPoint from, ToolPoint to) override { calls.push_back({Call::kRun, from, to, {}}); }
  void CutStep(ToolPoint from, ToolPoint to) override { calls.push_back({Call::kStep, from, to, {}}); }
  void CutSteps(ToolPoint from, ToolPoint to, const uint8_t* codes, size_t n, int32_t zUnit) override {
    calls.push_back({Call::kSteps, from, to, {}, steps.size(), n, zUnit});
    steps.insert(steps.end(), codes, codes + n);
  }
  void MoveEnded(const StockMoveEnd& m) override { calls.push_back({Call::kMoveEnd, {}, {}, m}); }
  void Sync(std::vector<StockMoveEvents>&) override {}

  StockArea area;
  StockSettings settings;
  std::vector<Call> calls;
  std::vector<uint8_t> steps;
};

const CallRecorder& PocketJobCalls() {
  static const CallRecorder recorded = [] {
    // The program as a file (the run loads files), in the system's folder for temporary files.
    std::string path = (std::filesystem::temp_directory_path() / "cncsim-stock-job-XXXXXX.cnc").string();
    const int fd = ::mkstemps(path.data(), 4);
    if (fd >= 0) {
      const std::string text = bench::kPocketJob;
      const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      if (!written) std::fprintf(stderr, "stock_job_bench: cannot write %s\n", path.c_str());
    }
    CallRecorder recorder;
    BasicControls controls;
    NullCanvas canvas(880, 496);
    SimState s(canvas, controls);
    LoadProgram(s, path);
    s.Stock = &recorder;
    s.RunMode = true;
    LineButtonClick(s);
    // The program and the run's log beside it go again.
    std::remove(path.c_str());
    std::remove((path.substr(0, path.size() - 4) + ".LOG").c_str());
    return recorder;
  }();
  return recorded;
}

void Replay(Stock& stock, const CallRecorder& r, std::vector<StockMoveEvents>& met) {
  for (const CallRecorder::Call& c : r.calls) {
    switch (c.kind) {
      case CallRecorder::Call::kRun: stock.CutRun(c.from, c.to); break;
      case CallRecorder::Call::kStep: stock.CutStep(c.from, c.to); break;
      case CallRecorder::Call::kSteps: stock.CutSteps(c.from, c.to, r.steps.data() + c.first, c.count, c.zUnit); break;
      case CallRecorder::Call::kTool: stock.SetToolRadius(c.from.x); break;
      case CallRecorder::Call::kMoveEnd: stock.MoveEnded(c.end); break;
    }
  }
  stock.Sync(met);
}

// Both benchmarks tell the map's cells and the calls (the CSV output wants the same counters).
void Describe(benchmark::State& state, const Stock& stock, const CallRecorder& r) {
  state.counters["cells_M"] = static_cast<double>(stock.Map().Bytes()) / 2e6;
  state.counters["calls"] = static_cast<double>(r.calls.size());
}

// Making the map: its memory had. Nothing is written: fresh memory is uncut material, and the
// system writes a page when a cut first touches it (in a run, while cutting).
void BM_PocketJobMakeMap(benchmark::State& state) {
  const CallRecorder& r = PocketJobCalls();
  for (auto _ : state) {
    Stock stock;
    benchmark::DoNotOptimize(stock.Prepare(r.area, r.settings));
    benchmark::DoNotOptimize(stock.Map().At(0, 0));
  }
  Stock stock;
  stock.Prepare(r.area, r.settings);
  Describe(state, stock, r);
}

// Cutting: every call of the run on a map made before the timing and set back to uncut between
// repetitions, its pages had already (a run pays for those while it cuts).
void BM_PocketJobCut(benchmark::State& state) {
  const CallRecorder& r = PocketJobCalls();
  Stock stock;
  stock.Prepare(r.area, r.settings);
  std::vector<StockMoveEvents> met;
  for (auto _ : state) {
    state.PauseTiming();
    stock.Reset();
    met.clear();
    state.ResumeTiming();
    Replay(stock, r, met);
  }
  Describe(state, stock, r);
}

BENCHMARK(BM_PocketJobMakeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PocketJobCut)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cnc

BENCHMARK_MAIN();
