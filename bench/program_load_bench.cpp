// Loading a large program file and walking its lines. Generates a program of about 200 MB in a
// temporary folder and measures LoadProgram and a FetchLine walk over it.
//   program_load_bench [benchmark flags]    the benchmarks
//   program_load_bench --load FILE          loads FILE once and prints lines, bytes and time
//                                           (for measuring peak memory with /usr/bin/time -v)
//   program_load_bench --write FILE [MB]    writes the generated program to FILE
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "program/line_source.h"

namespace cnc {
namespace {

// Realistic lines: moves with comma decimals, blanks and comments, comment-only and blank lines.
void WriteProgram(const std::string& path, size_t megabytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const size_t target = megabytes << 20;
  std::string block;
  size_t written = 0;
  for (uint32_t n = 0; written < target; ++n) {
    block.clear();
    switch (n % 8) {
      case 0:
        block = "; Kontur " + std::to_string(n) + "\r\n";
        break;
      case 1:
        block = "G01 X" + std::to_string(n % 500) + ",5 Y-" + std::to_string(n % 300) + " ; comment\r\n";
        break;
      case 2:
        block = "g02 x12,5 y" + std::to_string(n % 90) + " i5 j0\r\n";
        break;
      case 3:
        block = "\r\n";
        break;
      case 4:
        block = "G01 Z-1,5\r\n";
        break;
      case 5:
        block = "F200\r\n";
        break;
      case 6:
        block = "G00 X" + std::to_string(n % 700) + " Y" + std::to_string(n % 400) + " Z2\r\n";
        break;
      default:
        block = "G4? X10\r\n";
        break;
    }
    out << block;
    written += block.size();
  }
}

// The generated program, written once per process and removed at exit.
class BigProgram {
 public:
  static const std::string& Path() {
    static BigProgram program;
    return program.path_;
  }
  ~BigProgram() { std::filesystem::remove_all(dir_); }

 private:
  BigProgram() {
    dir_ = (std::filesystem::temp_directory_path() / ("cncsim-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir_);
    path_ = dir_ + "/BIG.CNC";
    WriteProgram(path_, 200);
  }
  std::string dir_, path_;
};

void BM_LoadProgram(benchmark::State& state) {
  const std::string& path = BigProgram::Path();
  NullCanvas canvas;
  BasicControls controls;
  for (auto _ : state) {
    SimState s(canvas, controls);
    LoadProgram(s, path);
    benchmark::DoNotOptimize(s.ProgramLines.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

// One pass of the line source over the whole program, as each walk of a run does.
void BM_FetchLineWalk(benchmark::State& state) {
  NullCanvas canvas;
  BasicControls controls;
  SimState s(canvas, controls);
  LoadProgram(s, BigProgram::Path());
  const int64_t lines = static_cast<int64_t>(s.ProgramLines.size());
  for (auto _ : state) {
    s.LineIndex = 0;
    for (int64_t i = 0; i <= lines; ++i)
      FetchLine(s);
    benchmark::DoNotOptimize(s.BlockText.data());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_FetchLineWalk)->Unit(benchmark::kMillisecond);

int LoadOnce(const char* path) {
  NullCanvas canvas;
  BasicControls controls;
  SimState s(canvas, controls);
  auto start = std::chrono::steady_clock::now();
  LoadProgram(s, path);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (!s.LoadError.empty()) {
    std::fprintf(stderr, "%s\n", s.LoadError.c_str());
    return 2;
  }
  std::printf("lines=%zu bytes=%zu ms=%.1f\n", s.ProgramLines.size(), s.ProgramLines.Bytes(), ms);
  return 0;
}

}  // namespace
}  // namespace cnc

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--load") return cnc::LoadOnce(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "--write") {
    cnc::WriteProgram(argv[2], argc >= 4 ? std::strtoul(argv[3], nullptr, 10) : 200);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
