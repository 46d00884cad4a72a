// The view: the mapping of machine steps to pixels of the drawing area, the pen, clearing the
// drawing, and the two texts of the position display (machine position and mouse pointer).
#include "view/view_transform.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "numeric/real.h"

namespace cnc {
namespace {

// The units divisor of the displays. StepsPerUnit is 1, 39 or 100; a 0 would only come from a
// broken state, and then the displays show steps rather than dividing by zero.
Ext UnitDivisor(const SimState& s) {
  return s.StepsPerUnit != 0 ? static_cast<Ext>(s.StepsPerUnit) : 1.0L;
}

int32_t ClampToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// One field of "%<width>f": two decimals, right-aligned in at least width characters.
void AppendFixed2(std::string& out, long double v, int width, char decimalSeparator) {
  std::array<char, 64> buf;
  // The machine position is a float: formatted as a double (exact) it takes the library's fast path.
  const double asDouble = static_cast<double>(v);
  std::to_chars_result r =
      static_cast<long double>(asDouble) == v
          ? std::to_chars(buf.data(), buf.data() + buf.size(), asDouble, std::chars_format::fixed, 2)
          : std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 2);
  if (r.ec != std::errc()) {
    // Only a value beyond 10^60 gets here (the pointer over a view of almost zero scale).
    r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::general, 6);
  }
  const char* end = r.ptr;
  // A value that rounds to zero is shown without a sign.
  const char* begin = buf.data();
  if (*begin == '-' && std::string_view(begin + 1, end) == "0.00") ++begin;
  const int len = static_cast<int>(end - begin);
  if (len < width) out.append(static_cast<size_t>(width - len), ' ');
  for (const char* p = begin; p != end; ++p)
    out.push_back(*p == '.' ? decimalSeparator : *p);
}

// One field of "%<width>d".
void AppendInt(std::string& out, int32_t v, int width) {
  std::array<char, 16> buf;
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  (void)ec;  // 16 characters hold every 32-bit value
  const int len = static_cast<int>(end - buf.data());
  if (len < width) out.append(static_cast<size_t>(width - len), ' ');
  out.append(buf.data(), end);
}

// The per-step test without division: true when pos / stepsPerUnit lies so far inside the unit
// shown (more than half a step from its rounding boundary) that the stored quotient, whose error
// stays below 0.004 in the 16-bit range, rounds to it for certain. Near a boundary, or for units of
// more than 100 steps, the caller falls back to the full computation.
bool SurelyShown(uint16_t pos, uint16_t shown, int32_t stepsPerUnit) {
  if (stepsPerUnit < 2 || stepsPerUnit > 100) return false;
  const int64_t twice = 2 * static_cast<int64_t>(pos) - 2 * static_cast<int64_t>(shown) * stepsPerUnit;
  return twice < stepsPerUnit - 1 && -twice < stepsPerUnit - 1;
}

}  // namespace

// The differences are formed in 64 bits: a step position far from the origin gives the large
// pixel it means instead of a wrapped one; the rounding saturates at the 32-bit range.
int32_t StepToPixelX(const SimState& s, int64_t x) {
  const int64_t dx = x - static_cast<int64_t>(s.ViewOriginX);
  return Round(static_cast<Ext>(dx) * static_cast<Ext>(s.ViewScale));
}

int32_t StepToPixelQ(const SimState& s, int64_t y) {
  const int64_t dy = y - static_cast<int64_t>(s.ViewOriginY);
  return Round(static_cast<Ext>(dy) * static_cast<Ext>(s.ViewScale));
}

// Step Y grows upwards, pixel rows downwards: the flip is by the current height of the drawing.
Pixel StepToPixel(const SimState& s, int64_t x, int64_t y) {
  const int64_t row = static_cast<int64_t>(s.PaintBox1.Height()) - StepToPixelQ(s, y);
  return Pixel{StepToPixelX(s, x), ClampToInt32(row)};
}

// The target follows the position (unwrapped), so a following linear move has nothing pending,
// while the machine itself keeps only the low 16 bits.
void MoveToStep(SimState& s, int32_t x, int32_t y) {
  const Pixel p = StepToPixel(s, x, y);
  s.PaintBox1.MoveTo(p.x, p.y);
  s.PosX = Low16(x);
  s.PosY = Low16(y);
  s.TargetX = Store(static_cast<Ext>(x));
  s.TargetY = Store(static_cast<Ext>(y));
}

// Called at every step of the main pass: unless forced it returns at once while the whole-unit
// position and Z stay as last shown, so text and message processing happen once per unit.
void ShowPosition(SimState& s, bool force) {
  if (!force && static_cast<int32_t>(s.PosZ) == s.ShownZ && SurelyShown(s.PosX, s.ShownX, s.StepsPerUnit) &&
      SurelyShown(s.PosY, s.ShownY, s.StepsPerUnit)) {
    return;
  }
  const float xs = Store(static_cast<Ext>(s.PosX) / UnitDivisor(s));
  const float ys = Store(static_cast<Ext>(s.PosY) / UnitDivisor(s));
  const int32_t roundX = Round(static_cast<Ext>(xs));
  const int32_t roundY = Round(static_cast<Ext>(ys));
  if (!force && roundX == static_cast<int32_t>(s.ShownX) && roundY == static_cast<int32_t>(s.ShownY) &&
      static_cast<int32_t>(s.PosZ) == s.ShownZ) {
    return;
  }
  s.Form1.SetStaticText1(FormatPosition(xs, ys, s.PosZ, s.DecimalSeparator));
  s.ShownX = Low16(roundX);
  s.ShownY = Low16(roundY);
  s.ShownZ = s.PosZ;
  s.Form1.ProcessMessages();
}

// The brush of the drawing area is always white; width and mode of the pen stay as they are.
void ClearView(SimState& s) {
  Canvas& c = s.PaintBox1;
  c.SetPenColor(clWindow);
  c.FillRect(0, 0, c.Width(), c.Height());
}

// A width that rounds below 0 (a negative tool radius) draws like width 0, the thinnest line.
void SetPen(SimState& s, TColor color, int32_t width) {
  s.PaintBox1.SetPenColor(color);
  if (width == -1) return;
  const int32_t pixels = Round(static_cast<Ext>(width) * static_cast<Ext>(s.ViewScale));
  s.PaintBox1.SetPenWidth(pixels < 0 ? 0 : pixels);
}

// The added 1 is one step. With a view scale of 0 (no fit yet could give one, but the state
// allows it) every step sits at the left and bottom edges, so the pointer shows the origin.
void PaintBox1MouseMove(SimState& s, int x, int y) {
  const Ext scale = static_cast<Ext>(s.ViewScale);
  const Ext h = static_cast<Ext>(s.PaintBox1.Height());
  const Ext fromLeft = scale != 0 ? static_cast<Ext>(x) / scale : 0.0L;
  const Ext fromBottom = scale != 0 ? (h - static_cast<Ext>(y)) / scale : 0.0L;
  const Ext xu = (fromLeft + static_cast<Ext>(s.ViewOriginX) + 1.0L) / UnitDivisor(s);
  const Ext yu = (fromBottom + static_cast<Ext>(s.ViewOriginY) + 1.0L) / UnitDivisor(s);
  s.Form1.SetStaticText1(FormatPointer(xu, yu, s.DecimalSeparator));
}

std::string FormatPosition(long double xs, long double ys, int32_t z, char decimalSeparator) {
  std::string out;
  out.reserve(32);
  AppendFixed2(out, xs, 6, decimalSeparator);
  AppendFixed2(out, ys, 7, decimalSeparator);
  AppendInt(out, z, 3);
  return out;
}

std::string FormatPointer(long double xu, long double yu, char decimalSeparator) {
  std::string out;
  out.reserve(32);
  AppendFixed2(out, xu, 6, decimalSeparator);
  AppendFixed2(out, yu, 7, decimalSeparator);
  out.append(8, ' ');
  return out;
}

}  // namespace cnc
