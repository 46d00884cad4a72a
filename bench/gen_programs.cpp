// Writes the large benchmark programs: a long compensated contour, a big pocket job, a program of a
// million mixed lines, and three more that each load one part of a run: a pocket job that is all
// wide lines, a contour of short blocks with corner arcs, a million plain G01 blocks whose log
// is the bulk of the work, and rings of short blocks whose every corner is an outside corner under
// G41 (and the same under G42). Usage: gen_programs OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "pocket_job.h"

namespace {

// Millimetres with two decimals; every third number with a decimal comma, as hand-written
// programs often have.
std::string Mm(double v, int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  if (i % 3 == 0) {
    size_t p = s.find('.');
    if (p != std::string::npos) s[p] = ',';
  }
  return s;
}

// (a) A stadium-shaped contour lap after lap under G41: the straight sides in 0.5 mm G01 segments,
// the round ends as G03 arcs with I/J, about 200 000 segments in all.
void WriteContour(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Every move names X and Y: a missing word reads as 0, so a bare "G01 Z-1" would run to X0 Y0.
  std::fputs("; Kontur: 200000 Segmente unter G41\r\nG71\r\nG90\r\nF300\r\nM06 T6\r\nG00 X150 Y150 Z2\r\n",
             f);
  std::fputs("G41\r\nG01 X150 Y150 Z-1\r\n", f);
  int n = 0;
  double y0 = 150;
  for (int lap = 0; n < 200000; ++lap) {
    double r = 40 + (lap % 7) * 8;  // 40 .. 88 mm
    y0 = 200 - r;
    double y1 = 200 + r;
    std::fprintf(f, "G01 X150 Y%s\r\n", Mm(y0, n).c_str());
    for (int i = 1; i <= 400; ++i, ++n)
      std::fprintf(f, "G01 X%s Y%s\r\n", Mm(150 + i * 0.5, n).c_str(), Mm(y0, n).c_str());
    std::fprintf(f, "G03 X350 Y%s I0 J%s\r\n", Mm(y1, n).c_str(), Mm(r, n).c_str());
    for (int i = 1; i <= 400; ++i, ++n)
      std::fprintf(f, "g01 x%s y%s\r\n", Mm(350 - i * 0.5, n).c_str(), Mm(y1, n).c_str());
    std::fprintf(f, "G03 X150 Y%s I0 J-%s ; Bogen\r\n", Mm(y0, n).c_str(), Mm(r, n).c_str());
  }
  std::fprintf(f, "G01 X150 Y%s Z2\r\nG40\r\nM30\r\n", Mm(y0, n).c_str());
  std::fclose(f);
}

// (b) A 300 x 200 mm rectangular pocket with a 3 mm tool in five infeeds, then circular pockets.
void WritePockets(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("; Taschen\r\nG71\r\nG90\r\nF200\r\nM06 T3\r\n", f);
  // Brought to the centre by a G01 above the work, which the preview follows (it passes over
  // G00), so the preview's outline of the pocket lies where the pocket is cut.
  std::fputs("G01 X200 Y150 Z2\r\nG86 X300 Y200 I0 D5 Z5\r\n", f);
  const double centres[][2] = {{450, 80}, {450, 220}, {560, 80}, {560, 220}};
  for (const auto& c : centres) {
    std::fprintf(f, "G00 X%.0f Y%.0f Z2\r\nG85 R45 D3 Z3\r\n", c[0], c[1]);
  }
  std::fputs("G00 X0 Y0 Z10\r\nM30\r\n", f);
  std::fclose(f);
}

// (c) A million lines: short moves and arcs, feed words, comments and blank lines.
void WriteMillion(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("; eine Million Zeilen\r\nG71\r\nG90\r\nF250\r\nG00 X420 Y200 Z2\r\nG01 X420 Y200 Z-1\r\n", f);
  double x = 100, y = 100;
  int lines = 6;
  for (int i = 0; lines < 999999; ++i) {
    switch (i % 10) {
      case 3:
        std::fputs("; Kommentar zur Bahn\r\n", f);
        break;
      case 6:
        std::fputs("\r\n", f);
        break;
      case 8:
        std::fprintf(f, "F%d\r\n", 200 + i % 50);
        break;
      case 9: {  // a small arc of radius 0.1 mm to the left of the point
        std::fprintf(f, "G03 X%s Y%s I0 J0,1\r\n", Mm(x, 1).c_str(), Mm(y, 1).c_str());
        break;
      }
      default: {
        double a = i * 0.0007;
        x = 300 + 200 * std::cos(a) * (0.6 + 0.4 * std::sin(7 * a));
        y = 200 + 150 * std::sin(a) * (0.6 + 0.4 * std::sin(7 * a));
        std::fprintf(f, "G01 X%s Y%s\r\n", Mm(x, i).c_str(), Mm(y, i).c_str());
      }
    }
    ++lines;
  }
  std::fputs("M30\r\n", f);
  std::fclose(f);
}

// (d) The pocket job: a 150 x 100 mm G86 in three infeeds and a G85 of radius 40 mm in three, with
// a 3 mm tool. Small enough to be drawn large, so nearly all of the run is wide lines.
void WritePocketJob(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs(cnc::bench::kPocketJob, f);
  std::fclose(f);
}

// (e) 100 000 short blocks under G41, back and forth in rows: 0.25 mm G01 steps whose direction
// turns a little at every block (every other corner is outside and gets its small corner arc), and
// every hundredth block a half circle up into the next row.
void WriteShortContour(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("; Kurze Kontur: 100000 Saetze unter G41\r\nG71\r\nG90\r\nF300\r\nM06 T1\r\n", f);
  std::fputs("G00 X10 Y100 Z2\r\nG41\r\nG01 X10 Y100 Z-1\r\n", f);
  double x = 10, y = 100;
  int dir = 1;
  for (int i = 1; i <= 100000; ++i) {
    if (i % 100 == 0) {  // G03 turns left at the right end, G02 right at the left end
      y += 3;
      std::fprintf(f, "G0%d X%s Y%s I0 J1,5\r\n", dir > 0 ? 3 : 2, Mm(x, i).c_str(), Mm(y, i).c_str());
      dir = -dir;
      if (y > 200) {  // back down to the first row, above the work
        y = 100;
        std::fprintf(f, "G01 X%s Y%s Z2\r\nG01 X%s Y%s Z-1\r\n", Mm(x, i).c_str(), Mm(y, i).c_str(),
                     Mm(x, i).c_str(), Mm(y, i).c_str());
      }
    } else {
      x += 0.25 * dir;
      y += (i % 2 == 0) ? 0.02 : -0.02;
      std::fprintf(f, "G01 X%s Y%s\r\n", Mm(x, i).c_str(), Mm(y, i).c_str());
    }
  }
  std::fputs("G01 X10 Y100 Z2\r\nG40\r\nM30\r\n", f);
  std::fclose(f);
}

// (f) A million short G01 blocks, each with a comment: the log (the separator, the block text and
// the move's two records per block) is the bulk of the run's work.
void WriteMillionG01(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("; eine Million G01\r\nG71\r\nG90\r\nF250\r\nG01 X100 Y100 Z-1\r\n", f);
  // Rows of 4000 blocks of 0.1 mm, back and forth, 1.2 mm apart: 400 x 300 mm in all.
  for (int i = 0; i < 1000000; ++i) {
    const int row = i / 4000, along = i % 4000;
    const double x = 100 + (row % 2 == 0 ? along + 1 : 3999 - along) * 0.1, y = 100 + row * 1.2;
    std::fprintf(f, "G01 X%s Y%s ; Satz %d\r\n", Mm(x, i).c_str(), Mm(y, i).c_str(), i);
  }
  std::fputs("M30\r\n", f);
  std::fclose(f);
}

// Whole steps (0.01 mm under G71) as millimetres with two decimals: exact, so the decoder's
// rounding to steps gives the step back.
std::string Steps(long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%ld.%02ld", v < 0 ? "-" : "", std::labs(v) / 100, std::labs(v) % 100);
  return buf;
}

struct Step2 {
  long x, y;
};

struct Side {
  Step2 v;
  bool arc;  // an R arc over this side
};

double Angle(const Step2& v) {
  return std::atan2(static_cast<double>(v.y), static_cast<double>(v.x));
}

// The first count directions in [lo, hi], each at least gap past the one before: of the
// directions between gap and twice the gap past it, the shortest (short sides, few steps).
std::vector<Step2> TakeApart(const std::vector<Step2>& directions, double lo, double hi, double gap, size_t count) {
  std::vector<Step2> taken;
  double last = lo - gap;
  size_t i = 0;
  while (taken.size() < count) {
    while (i < directions.size() && Angle(directions[i]) < last + gap) ++i;
    if (i == directions.size() || Angle(directions[i]) > hi) break;
    size_t best = i;
    for (size_t j = i; j < directions.size() && Angle(directions[j]) < last + 2 * gap && Angle(directions[j]) <= hi; ++j)
      if (std::hypot(directions[j].x, directions[j].y) < std::hypot(directions[best].x, directions[best].y)) best = j;
    taken.push_back(directions[best]);
    last = Angle(directions[best]);
    i = best + 1;
  }
  return taken;
}

// count directions in [lo, hi] as far apart as the lattice lets the greedy choice take them.
std::vector<Step2> SpreadOut(const std::vector<Step2>& directions, double lo, double hi, size_t count) {
  double small = 0, large = 0.05;
  for (int i = 0; i < 50; ++i) {
    const double mid = (small + large) / 2;
    (TakeApart(directions, lo, hi, mid, count).size() == count ? small : large) = mid;
  }
  return TakeApart(directions, lo, hi, small, count);
}

// The sides of a convex polygon of 2000 sides on whole steps, counter-clockwise: primitive step
// vectors (no common divisor) of length up to reach, in rising angle. Each quarter turn holds five
// sectors of 100 sides; the middle side of a sector is the chord of an R arc, and no other side's
// direction comes within kArcZone of it, so that the arc, bending by half that, meets its
// neighbours at corners of at least 0.02 rad that turn the same way as all the others. The
// other sides are spread as evenly over their angles as the lattice allows; the polygon closes
// because the quarters are copies turned by 90 degrees.
constexpr double kArcZone = 0.04;

std::vector<Side> RingSides(double reach) {
  std::vector<Step2> directions;  // angles in [0, pi/2): x > 0, y >= 0
  const long n = static_cast<long>(reach);
  for (long a = 1; a <= n; ++a)
    for (long b = 0; b <= n; ++b)
      if (std::gcd(a, b) == 1 && std::hypot(a, b) <= reach) directions.push_back({a, b});
  std::sort(directions.begin(), directions.end(),
            [](const Step2& p, const Step2& q) { return p.y * q.x < q.y * p.x; });
  const double quarter = 2 * std::atan(1.0), sector = quarter / 5, margin = 0.001;
  std::vector<Side> quadrant;
  for (int k = 0; k < 5; ++k) {
    const double s0 = k * sector, s1 = (k + 1) * sector, middle = (s0 + s1) / 2;
    // The arc's chord: the direction nearest the sector's middle among the longer sides.
    Step2 chord = directions.front();
    for (const Step2& v : directions)
      if (std::hypot(v.x, v.y) >= reach * 0.7 && std::fabs(Angle(v) - middle) < std::fabs(Angle(chord) - middle))
        chord = v;
    const double a = Angle(chord);
    for (const Step2& v : SpreadOut(directions, s0, a - kArcZone, 50)) quadrant.push_back({v, false});
    quadrant.push_back({chord, true});
    for (const Step2& v : SpreadOut(directions, a + kArcZone, s1 - margin, 49)) quadrant.push_back({v, false});
  }
  std::vector<Side> sides;
  for (int turn = 0; turn < 4; ++turn)
    for (Side side : quadrant) {
      for (int t = 0; t < turn; ++t) side.v = {-side.v.y, side.v.x};
      sides.push_back(side);
    }
  return sides;
}

// (g) Outside corners under compensation: 50 rings of 2000 sides, every corner of a ring turning
// right under G41 (left under G42, where the rings run the other way round), so every corner is an
// outside corner and gets its corner arc of a few thousandths of a radian at the 10 mm tool
// radius; every hundredth block is an R arc instead of a side, bending by 0.02 rad. The rings lie
// about one centre, about 0.4 mm apart, each lifted off and lowered onto the next.
void WriteRings(const std::string& path, bool right) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "; Ringe: 50 x 2000 Seiten unter %s, jede Ecke aussen\r\nG71\r\nG90\r\nF300\r\nM06 T20\r\n",
               right ? "G42" : "G41");
  const long cx = 15000, cy = 15000;
  for (int ring = 0; ring < 50; ++ring) {
    std::vector<Side> sides = RingSides(46.0 + ring * 0.2);
    // G41 wants the ring clockwise (right turns): backwards, each side reversed.
    if (!right) {
      std::reverse(sides.begin(), sides.end());
      for (Side& side : sides) side.v = {-side.v.x, -side.v.y};
    }
    const size_t n = sides.size();
    std::vector<Step2> corners(1, Step2{0, 0});
    for (size_t i = 0; i + 1 < n; ++i)
      corners.push_back({corners.back().x + sides[i].v.x, corners.back().y + sides[i].v.y});
    // The vertices about their mean point, which is put on the centre.
    double mx = 0, my = 0;
    for (const Step2& c : corners) {
      mx += static_cast<double>(c.x) / static_cast<double>(n);
      my += static_cast<double>(c.y) / static_cast<double>(n);
    }
    const long ox = cx - std::lround(mx), oy = cy - std::lround(my);
    const std::string x0 = Steps(ox), y0 = Steps(oy);
    std::fprintf(f, "G00 X%s Y%s Z2\r\n", x0.c_str(), y0.c_str());
    if (ring == 0) std::fputs(right ? "G42\r\n" : "G41\r\n", f);
    std::fprintf(f, "G01 X%s Y%s Z-1\r\n", x0.c_str(), y0.c_str());
    for (size_t i = 0; i < n; ++i) {
      const Step2 c = corners[(i + 1) % n];
      const std::string x = Steps(ox + c.x), y = Steps(oy + c.y);
      if (sides[i].arc) {
        // Bending by half the zone: radius = chord / (2 sin(bend / 2)). A positive R puts the
        // centre left of the chord: right for the clockwise G02 of G41.
        const double chord = std::hypot(sides[i].v.x, sides[i].v.y);
        const long radius = std::lround(chord / (2 * std::sin(kArcZone / 4)));
        std::fprintf(f, "G0%d X%s Y%s R%s\r\n", right ? 3 : 2, x.c_str(), y.c_str(),
                     Steps(right ? radius : -radius).c_str());
      } else {
        std::fprintf(f, "G01 X%s Y%s\r\n", x.c_str(), y.c_str());
      }
    }
    std::fprintf(f, "G01 X%s Y%s Z2\r\n", x0.c_str(), y0.c_str());
  }
  std::fputs("G40\r\nM30\r\n", f);
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_programs OUTDIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  std::string dir = argv[1];
  WriteContour(dir + "/contour.cnc");
  WritePockets(dir + "/pockets.cnc");
  WriteMillion(dir + "/million.cnc");
  WritePocketJob(dir + "/pocketjob.cnc");
  WriteShortContour(dir + "/contour100k.cnc");
  WriteMillionG01(dir + "/million_g01.cnc");
  WriteRings(dir + "/rings.cnc", false);
  WriteRings(dir + "/rings_g42.cnc", true);
  std::printf("wrote %s/contour.cnc, pockets.cnc, million.cnc, pocketjob.cnc, contour100k.cnc, "
              "million_g01.cnc, rings.cnc, rings_g42.cnc\n", dir.c_str());
  return 0;
}
