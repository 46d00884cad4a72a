// Writing the run log: records collected in a buffer and handed to the file opened once per run, against
// opening and closing the file around every record. Both write the same 100000 "LineTo:" records.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "state/run_log.h"

namespace cnc {
namespace {

constexpr int kRecords = 100000;

std::string BenchDir() {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("cncsim-log-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}

long double Dx(int i) {
  return -1500 + i % 7;
}

void BM_LogOneDescriptorPerRun(benchmark::State& state) {
  std::string dir = BenchDir();
  NullCanvas canvas;
  BasicControls controls;
  SimState s(canvas, controls);
  s.ProgramFileName = dir + "/bench.cnc";
  for (auto _ : state) {
    CreateLog(s);
    s.MainPass = true;
    for (int i = 0; i < kRecords; ++i)
      LogLineStart(s, Dx(i), 2.5L, -3);
    CloseLog(s);
  }
  if (s.LogFailed) state.SkipWithError(s.LogError.c_str());
  state.SetItemsProcessed(state.iterations() * kRecords);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogOneDescriptorPerRun)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same record, but the file is opened for appending and closed around each one.
void BM_LogOpenClosePerRecord(benchmark::State& state) {
  std::string dir = BenchDir();
  NullCanvas canvas;
  BasicControls controls;
  SimState s(canvas, controls);
  s.ProgramFileName = dir + "/bench.cnc";
  bool failed = false;
  for (auto _ : state) {
    CreateLog(s);
    CloseLog(s);
    for (int i = 0; i < kRecords; ++i) {
      std::string& out = s.LogBuffer;
      out.clear();
      out += "LineTo:  ";
      AppendReal(out, Dx(i), 6, 0);
      AppendReal(out, 2.5L, 6, 0);
      AppendInt(out, -3, 4);
      out += "\r\n";
      int fd = open(s.LogFileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0 || write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) failed = true;
      if (fd >= 0) close(fd);
    }
  }
  if (failed) state.SkipWithError("a record could not be written");
  state.SetItemsProcessed(state.iterations() * kRecords);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LogOpenClosePerRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace cnc

BENCHMARK_MAIN();
