// Writes the generated ISO benchmark program (bench/iso_program.h).
//   gen_iso_program FILE [LINES [SCALE [plate|origin]]]
// LINES defaults to 1,000,000, SCALE (every length of a pass) to 0.125, the layout of the passes to
// plate (side by side over a plate; origin: every pass from the origin).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "iso_program.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_iso_program FILE [LINES [SCALE [plate|origin]]]\n");
    return 2;
  }
  const size_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
  const double scale = argc > 3 ? std::strtod(argv[3], nullptr) : 0.125;
  const std::string layout = argc > 4 ? argv[4] : "plate";
  if (layout != "plate" && layout != "origin") {
    std::fprintf(stderr, "gen_iso_program: the layout is plate or origin\n");
    return 2;
  }
  if (!(scale > 0)) {
    std::fprintf(stderr, "gen_iso_program: SCALE must be above 0\n");
    return 2;
  }
  const std::string text = cnc::bench::IsoBenchProgram(
      lines, scale, layout == "plate" ? cnc::bench::Layout::Plate : cnc::bench::Layout::Origin);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "gen_iso_program: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
