// The phases of a run before its main pass, on one large program: loading the file, the fit
// (FitView walks every block once) and the first preview (PreviewPass(ContourBeforeRun) draws the
// contour on the 880 x 496 drawing), as DRAW runs them.
//   run_phases_bench --program=FILE [benchmark flags]   the benchmarks on FILE
//   run_phases_bench --once FILE                         each phase once, printed as
//                                                        lines=N bytes=N load_ms=T fit_ms=T preview_ms=T
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "interpreter/preview_pass.h"
#include "program/line_source.h"
#include "render/image_canvas.h"
#include "state/controls.h"
#include "state/sim_state.h"
#include "view/fit_view.h"
#include "view/view_transform.h"

namespace cnc {
namespace {

std::string g_program;  // the program the benchmarks load; set once in main before they run

// A loaded program on the default drawing, with the window's start values and no log (the fit's
// record is skipped without a log file, as in a run whose log cannot be created).
struct Loaded {
  Loaded() : s(canvas, controls) {
    s.ViewScale = 1.0f;
    s.StepsPerUnit = 1;
    LoadProgram(s, g_program);
  }
  ImageCanvas canvas{880, 496};
  BasicControls controls;
  SimState s;
};

bool CheckLoaded(benchmark::State& state, const SimState& s) {
  if (s.LoadError.empty()) return true;
  state.SkipWithError(s.LoadError.c_str());
  return false;
}

void BM_Load(benchmark::State& state) {
  for (auto _ : state) {
    Loaded m;
    if (!CheckLoaded(state, m.s)) return;
    benchmark::DoNotOptimize(m.s.ProgramLines.size());
  }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitView(benchmark::State& state) {
  Loaded m;
  if (!CheckLoaded(state, m.s)) return;
  for (auto _ : state) {
    FitView(m.s);
    benchmark::DoNotOptimize(m.s.ViewScale);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.s.ProgramLines.size()));
}
BENCHMARK(BM_FitView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewPass1(benchmark::State& state) {
  Loaded m;
  if (!CheckLoaded(state, m.s)) return;
  FitView(m.s);
  for (auto _ : state) {
    PreviewPass(m.s, PreviewKind::ContourBeforeRun);
    benchmark::DoNotOptimize(m.s.PosX);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.s.ProgramLines.size()));
}
BENCHMARK(BM_PreviewPass1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both as DRAW runs them, from a cleared drawing.
void BM_FitAndPreview(benchmark::State& state) {
  Loaded m;
  if (!CheckLoaded(state, m.s)) return;
  for (auto _ : state) {
    ClearView(m.s);
    FitView(m.s);
    PreviewPass(m.s, PreviewKind::ContourBeforeRun);
    benchmark::DoNotOptimize(m.s.PosX);
  }
}
BENCHMARK(BM_FitAndPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

int Once(const char* path) {
  g_program = path;
  auto t0 = std::chrono::steady_clock::now();
  Loaded m;
  const double loadMs = MsSince(t0);
  if (!m.s.LoadError.empty()) {
    std::fprintf(stderr, "%s\n", m.s.LoadError.c_str());
    return 2;
  }
  auto t1 = std::chrono::steady_clock::now();
  ClearView(m.s);
  FitView(m.s);
  const double fitMs = MsSince(t1);
  auto t2 = std::chrono::steady_clock::now();
  PreviewPass(m.s, PreviewKind::ContourBeforeRun);
  const double previewMs = MsSince(t2);
  std::printf("lines=%zu bytes=%zu load_ms=%.1f fit_ms=%.1f preview_ms=%.1f\n", m.s.ProgramLines.size(),
              m.s.ProgramLines.Bytes(), loadMs, fitMs, previewMs);
  return 0;
}

}  // namespace
}  // namespace cnc

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--once") == 0) return cnc::Once(argv[2]);
  // --program=FILE is ours; everything else goes to the benchmark library.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--program=", 10) == 0) {
      cnc::g_program = argv[i] + 10;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  if (cnc::g_program.empty()) {
    std::fprintf(stderr, "usage: run_phases_bench --program=FILE [benchmark flags] | --once FILE\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
