// Writes the generated ISO benchmark program (bench/iso_program.h).
//   gen_iso_program FILE [LINES [SCALE]]     LINES defaults to 1,000,000, SCALE (every coordinate) to 1
#include <cstdio>
#include <cstdlib>
#include <string>

#include "iso_program.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_iso_program FILE [LINES [SCALE]]\n");
    return 2;
  }
  const size_t lines = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
  const double scale = argc > 3 ? std::strtod(argv[3], nullptr) : 1.0;
  if (!(scale > 0)) {
    std::fprintf(stderr, "gen_iso_program: SCALE must be above 0\n");
    return 2;
  }
  const std::string text = cnc::bench::IsoBenchProgram(lines, scale);
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "gen_iso_program: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
