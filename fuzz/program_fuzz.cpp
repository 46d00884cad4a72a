// libFuzzer target: any bytes as a program file, loaded and run headless as DRAW runs it, with a
// step budget so that a valid but endless-looking program still ends. Any crash, sanitizer report
// or hang is a finding.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "interpreter/run.h"
#include "program/line_source.h"

namespace {

std::string ScratchProgram() {
  static std::string path = [] {
    char dir[] = "/tmp/cncsim-fuzz-XXXXXX";
    std::string d = mkdtemp(dir) ? dir : "/tmp";
    return d + "/fuzz.cnc";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = ScratchProgram();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  cnc::NullCanvas canvas(880, 496);
  cnc::BasicControls controls;
  // The first byte picks the compensation side and the tool radius, so both get explored.
  if (size > 0) {
    controls.comboIndex = data[0] % 3;
    controls.drEdit = std::to_string(data[0] % 101);
  }
  cnc::SimState s(canvas, controls);
  s.RunMode = true;
  s.MaxSteps = 200000;
  cnc::LoadProgram(s, path);
  cnc::LineButtonClick(s);
  return 0;
}
