// The generated ISO benchmark program (bench/gen_iso_program writes it to a file;
// iso_reader_bench reads it from memory): CAM-style milling G-code with LF line ends. Lines of
// coordinates continue the motion in force (most lines have no G word), arcs by I/J and by R,
// helical ramps, Z-only moves, F on motion lines, comments of both kinds and N numbers here and
// there, and every 20,000 lines a drilling block (G81 and G83, G98/G99, G80). Every 25 lines the tool
// goes up and over to the next pass. `scale` multiplies every coordinate and length of a pass and of
// the drilling (1: moves of 0.5 to 3 mm, arcs of 1.5 and 2 mm, retracts to Z 5, about 360 steps a
// line; 0.125: about the motion per line of the native million-block benchmark program, 46 steps).
// Where the passes lie: Layout::Plate lays them out side by side over a plate of 320 x 200 mm, as a
// job of many small features would (the native million-block program's path spans 400 x 300 mm);
// Layout::Origin starts each of them at the origin, a part a few millimetres wide.
#pragma once

#include <charconv>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

namespace cnc::bench {

enum class Layout { Plate, Origin };

inline void AppendMm(std::string& out, char letter, double value) {
  char buffer[32];
  buffer[0] = ' ';
  buffer[1] = letter;
  const auto result = std::to_chars(buffer + 2, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  out.append(buffer, result.ptr);
}

// About `lines` lines (exactly that many when lines >= 100).
inline std::string IsoBenchProgram(size_t lines, double scale, Layout layout) {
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
  // On the plate every place lies 5 mm or more from the origin: the work's zero is at its lower left
  // corner, and no move reaches below it.
  const double base = layout == Layout::Plate ? 5.0 / scale : 0.0;
  line(words("G0", {{'X', base}, {'Y', base}, {'Z', 5}}));
  line(words("G1", {{'Z', -1}}, " F300"));
  const size_t body = lines > 10 ? lines - 2 : 0;  // M30 and the closing % follow
  double x = base, y = base, z = -1;
  size_t n = 0;
  std::string text;
  while (written < body) {
    ++n;
    text.clear();
    if (n % 20000 == 0 && written + 16 < body) {
      // A drilling block.
      line(words("G0", {{'Z', 5}}));
      line("(drilling)");
      line(words("G98 G81", {{'X', base + 10}, {'Y', base + 10}, {'Z', -3}, {'R', 1}}, " F120"));
      line(words("", {{'X', base + 20}}));
      line(words("G99", {{'Y', base + 20}}));
      line(words("", {{'X', base + 10}}));
      line(words("G83", {{'X', base + 30}, {'Y', base + 30}, {'Z', -8}, {'R', 1}, {'Q', 2.5}}));
      line(words("", {{'X', base + 40}}));
      line("G80");
      line(layout == Layout::Plate ? words("G0", {{'X', base}, {'Y', base}}) : "G0 X0 Y0");
      line(words("G1", {{'Z', -1}}, " F300"));
      x = base, y = base, z = -1;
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
      case 20: {
        // Up and over to where the next pass starts: on the plate the next place of a grid of 160
        // by 250 (row by row, every other row backwards), else back at the origin.
        line(words("G0", {{'Z', 5}}));
        x = base, y = base, z = -1;
        if (layout == Layout::Plate) {
          const size_t pass = n / 25, row = pass / 160 % 250, column = pass % 160;
          x += 2.0 * static_cast<double>(row % 2 != 0 ? 159 - column : column) / scale;
          y += 0.8 * static_cast<double>(row) / scale;
          line(words("", {{'X', x}, {'Y', y}}));
        } else {
          line("X0 Y0");
        }
        text = words("G1", {{'Z', -1}});
        break;
      }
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
