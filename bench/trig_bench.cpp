// SinF and CosF against their extended-precision reference over the angles arcs step through, in
// -2 pi .. 4 pi (arcs of up to a full turn starting anywhere on the circle). "Arc": the angles in
// the order an arc visits them (a0, a0 + d, ...: n and the sign change seldom); "Scattered": the
// same kind of angles in random order, where every branch on them is a guess.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "numeric/trig.h"
#include "numeric/trig_reference.h"

namespace cnc {
namespace {

constexpr double kTwoPiD = 6.283185307179586;

// Arcs of 4096 angles in all: each starts in -2 pi .. 2 pi and sweeps up to a turn either way
// (kept within -2 pi .. 4 pi), in steps of float angles as the arc stepping adds them.
std::vector<float> ArcAngles(bool scattered) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<float> angles;
  while (angles.size() < 4096) {
    const double a0 = -kTwoPiD + 2 * kTwoPiD * unit(random);
    double sweep = kTwoPiD * unit(random);
    if (a0 + sweep > 2 * kTwoPiD || (unit(random) < 0.5 && a0 - sweep >= -kTwoPiD)) sweep = -sweep;
    const float d = static_cast<float>(sweep / 256);
    float t = static_cast<float>(a0);
    for (int k = 0; k < 256 && angles.size() < 4096; ++k, t += d) angles.push_back(t);
  }
  if (scattered) std::shuffle(angles.begin(), angles.end(), random);
  return angles;
}

template <float (*Fn)(float)>
void BM_Trig(benchmark::State& state) {
  const std::vector<float> angles = ArcAngles(state.range(0) != 0);
  for (auto _ : state) {
    float sum = 0;
    for (float a : angles) sum += Fn(a);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(angles.size()));
  state.SetLabel(state.range(0) != 0 ? "Scattered" : "Arc");
}

BENCHMARK_TEMPLATE(BM_Trig, SinFReference)->Name("BM_SinFReference")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Trig, SinF)->Name("BM_SinF")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Trig, CosFReference)->Name("BM_CosFReference")->Arg(0)->Arg(1);
BENCHMARK_TEMPLATE(BM_Trig, CosF)->Name("BM_CosF")->Arg(0)->Arg(1);

}  // namespace
}  // namespace cnc

BENCHMARK_MAIN();
