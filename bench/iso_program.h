// The generated ISO benchmark program (bench/gen_iso_program writes it to a file;
// iso_reader_bench reads it from memory): CAM-style milling G-code with LF line ends. Lines of
// coordinates continue the motion in force (most lines have no G word), arcs by I/J and by R,
// helical ramps, Z-only moves, F on motion lines, comments of both kinds and N numbers here and
// there, and every 20,000 lines a drilling block (G81 and G83, G98/G99, G80). `scale` multiplies every
// coordinate and length (1: moves of 0.5 to 3 mm, arcs of 1.5 and 2 mm, retracts to Z 5, about 360
// steps a line; 0.125: about the motion per line of the native million-block benchmark program).
#pragma once

#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

namespace cnc::bench {

inline void AppendMm(std::string& out, char letter, double value) {
  char buffer[32];
  buffer[0] = ' ';
  buffer[1] = letter;
  const auto result = std::to_chars(buffer + 2, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  out.append(buffer, result.ptr);
}

// About `lines` lines (exactly that many when lines >= 100).
inline std::string IsoBenchProgram(size_t lines, double scale = 1.0) {
  // A line of words: the letter and value pairs, each value scaled, after an optional head.
  const auto words = [scale](const char* head, std::initializer_list<std::pair<char, double>> pairs,
                             const char* tail = "") {
    std::string text = head;
    for (const auto& [letter, value] : pairs)
      AppendMm(text, letter, value * scale);
    text += tail;
    return text[0] == ' ' ? text.substr(1) : text;
  };
  std::string out;
  out.reserve(lines * 26);
  size_t written = 0;
  const auto line = [&](const std::string& text) {
    out += text;
    out += '\n';
    ++written;
  };
  line("%");
  line("(generated ISO benchmark program: modal lines, arcs, comments, cycles)");
  line("G21 G90 G17 G94 G40 G49 G80");
  line("G54");
  line("T1 M6");
  line("S12000 M3");
  line(words("G0", {{'X', 0}, {'Y', 0}, {'Z', 5}}));
  line(words("G1", {{'Z', -1}}, " F300"));
  const size_t body = lines > 10 ? lines - 2 : 0;  // M30 and the closing % follow
  double x = 0, y = 0, z = -1;
  size_t n = 0;
  std::string text;
  while (written < body) {
    ++n;
    text.clear();
    if (n % 20000 == 0 && written + 16 < body) {
      // A drilling block.
      line(words("G0", {{'Z', 5}}));
      line("(drilling)");
      line(words("G98 G81", {{'X', 10}, {'Y', 10}, {'Z', -3}, {'R', 1}}, " F120"));
      line(words("", {{'X', 20}}));
      line(words("G99", {{'Y', 20}}));
      line(words("", {{'X', 10}}));
      line(words("G83", {{'X', 30}, {'Y', 30}, {'Z', -8}, {'R', 1}, {'Q', 2.5}}));
      line(words("", {{'X', 40}}));
      line("G80");
      line("G0 X0 Y0");
      line(words("G1", {{'Z', -1}}, " F300"));
      x = 0, y = 0, z = -1;
      continue;
    }
    switch (n % 25) {
      case 0:
        line("(pass " + std::to_string(n / 25) + ")");
        continue;
      case 1:
      {
        std::string number(1, 'N');
        number += std::to_string(n);
        text = words(number.c_str(), {{'X', x += 1.25}});
      }
        break;
      case 5:
        // A quarter clockwise by its centre: from (x, y) about (x + 2, y) to (x + 2, y + 2).
        text = words("G2", {{'X', x + 2}, {'Y', y + 2}, {'I', 2}, {'J', 0}});
        x += 2, y += 2;
        break;
      case 6:
        text = words("G1", {{'X', x += 3}}, " F800");
        break;
      case 10:
        // A quarter counter-clockwise by its radius to (x + 2, y + 2).
        text = words("G3", {{'X', x + 2}, {'Y', y + 2}, {'R', 2}});
        x += 2, y += 2;
        break;
      case 11:
        text = words("G1", {{'Y', y -= 4}});
        break;
      case 15:
        // One helical turn about (x - 1.5, y), 0.1 mm down.
        text = words("G3", {{'X', x}, {'Y', y}, {'Z', z -= 0.1}, {'I', -1.5}, {'J', 0}}, " ; ramp");
        break;
      case 16:
        text = words("G1", {{'Z', z}});
        break;
      case 20:
        // Back near the origin now and then, so that the numbers stay short.
        line(words("G0", {{'Z', 5}}));
        line("X0 Y0");
        text = words("G1", {{'Z', -1}});
        x = 0, y = 0, z = -1;
        break;
      default:
        text = words("", {{'X', x += 0.5}, {'Y', y += (n % 2 ? 0.25 : -0.25)}});
        break;
    }
    line(text);
  }
  line("M30");
  line("%");
  return out;
}

}  // namespace cnc::bench
