// The ISO reader on the generated 1,000,000-line program (bench/iso_program.h), from memory to a
// sink that only counts: the whole reading, and the auto rule's look at the same text.
//   iso_reader_bench [benchmark flags]
//   iso_reader_bench --read FILE     reads FILE once and prints lines, moves and the time
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dialect/dialect_choice.h"
#include "dialect/iso_reader.h"
#include "iso_program.h"

namespace cnc {
namespace {

class CountingSink : public iso::IsoSink {
 public:
  void Op(const iso::IsoOp& op) override {
    ++ops;
    sum += op.end.x;  // keeps the ops' contents alive
  }
  uint64_t ops = 0;
  double sum = 0;
};

const std::string& Program() {
  // The program bench/gen_iso_program writes by default (make bench runs it).
  static const std::string text = bench::IsoBenchProgram(1000000, 0.125, bench::Layout::Plate);
  return text;
}

void BM_ReadIsoMillionLines(benchmark::State& state) {
  const std::string& text = Program();
  uint64_t ops = 0;
  for (auto _ : state) {
    CountingSink sink;
    const iso::IsoSummary summary = iso::ReadIso(text, sink);
    benchmark::DoNotOptimize(sink.sum);
    ops = sink.ops;
    if (summary.end != iso::IsoEnd::Program) state.SkipWithError("the program did not read to its end");
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}
BENCHMARK(BM_ReadIsoMillionLines)->Unit(benchmark::kMillisecond);

void BM_AutoRuleOnANativeLookingTail(benchmark::State& state) {
  // The worst case of the auto rule: no sign until the end (every line looked at).
  static const std::string text = [] {
    std::string t;
    for (int i = 0; i < 1000000; ++i) t += "G01X" + std::to_string(i % 500) + "Y5Z-1\r\n";
    return t;
  }();
  for (auto _ : state) {
    const DialectChoice choice = ChooseDialect(DialectRequest::Auto, text, "big.cnc");
    benchmark::DoNotOptimize(choice.dialect);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AutoRuleOnANativeLookingTail)->Unit(benchmark::kMillisecond);

int ReadOnce(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  const auto start = std::chrono::steady_clock::now();
  CountingSink sink;
  const iso::IsoSummary summary = iso::ReadIso(text, sink);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%u lines, %llu moves, %llu ops, %zu bytes: %.3f s\n", summary.lines,
              static_cast<unsigned long long>(summary.moves), static_cast<unsigned long long>(sink.ops), text.size(),
              seconds);
  return 0;
}

}  // namespace
}  // namespace cnc

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) return cnc::ReadOnce(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
