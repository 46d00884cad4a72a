// The position display's number fields against the library's fixed-point conversion: the display
// formats the machine position (a float) with a shortcut that must give the library's characters
// for every position the machine can show, and for every float at a tie of the hundredths.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numeric/real.h"
#include "state/controls.h"
#include "view/view_transform.h"

namespace cnc {
namespace {

// "%<width>.2f" by the library, a value rounding to zero without its sign.
std::string LibraryField(long double v, int width, char separator) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 2);
  std::string text(buf, r.ptr);
  if (text == "-0.00") text = "0.00";
  for (char& c : text)
    if (c == '.') c = separator;
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

std::string LibraryPosition(float x, float y, int32_t z, char separator) {
  std::string z3 = std::to_string(z);
  if (z3.size() < 3) z3.insert(0, 3 - z3.size(), ' ');
  return LibraryField(x, 6, separator) + LibraryField(y, 7, separator) + z3;
}

// Every X and Y the display shows: PosX / StepsPerUnit stored as a float, for the three units.
TEST(PositionText, EveryMachinePositionAsTheLibraryWritesIt) {
  for (int32_t unit : {1, 39, 100}) {
    for (int32_t pos = 0; pos <= 65535; ++pos) {
      const float v = static_cast<float>(static_cast<long double>(pos) / unit);
      const std::string want = LibraryPosition(v, v, -7, ',');
      ASSERT_EQ(FormatPosition(v, v, -7, ','), want) << pos << " / " << unit;
    }
  }
}

// Floats whose hundredths end exactly in a half, negative values near zero, and random floats.
TEST(PositionText, TiesAndRandomFloatsAsTheLibraryWritesThem) {
  std::vector<float> values = {0.125f,  0.375f, 2.625f,     -0.125f,    -0.004f,
                               -0.005f, -0.0f,  1048575.9f, 1048576.0f, 3e9f};
  for (int k = 0; k < 1 << 16; ++k)
    values.push_back(static_cast<float>(std::ldexp(2 * k + 1, -3)));  // n + 1/8, 3/8, 5/8, 7/8
  std::mt19937 random(3);
  std::uniform_real_distribution<float> any(-2e6f, 2e6f);
  for (int i = 0; i < 200000; ++i)
    values.push_back(any(random) / static_cast<float>(1 << (i % 20)));
  for (float v : values)
    ASSERT_EQ(FormatPosition(v, -v, 0, '.'), LibraryPosition(v, -v, 0, '.')) << v;
}

// The display's memo of shown units: a position counts as surely shown exactly when its units
// round to the shown ones, for every 16-bit position, at the three units and at odd ones.
TEST(PositionText, ShownRangesHoldExactlyThePositionsOfTheShownUnit) {
  NullCanvas canvas;
  BasicControls controls;
  SimState s(canvas, controls);
  for (int32_t unit : {1, 3, 7, 39, 100, 1000}) {
    for (uint16_t shown : {0, 1, 2, 5, 17, 65, 168, 655, 1000, 65535}) {
      s.StepsPerUnit = unit;
      s.ShownX = shown;
      s.ShownY = static_cast<uint16_t>(shown / 2);
      s.PosZ = 3;
      s.ShownZ = 3;
      for (int32_t pos = 0; pos <= 65535; ++pos) {
        s.PosX = static_cast<uint16_t>(pos);
        s.PosY = static_cast<uint16_t>(65535 - pos);
        auto units = [&](uint16_t p) { return Round(static_cast<Ext>(Store(static_cast<Ext>(p) / unit))); };
        const bool want = units(s.PosX) == shown && units(s.PosY) == s.ShownY;
        ASSERT_EQ(PositionSurelyShown(s), want) << unit << " " << shown << " " << pos;
      }
    }
  }
  s.ShownZ = 4;  // Z is compared too
  s.PosX = s.PosY = 0;
  s.ShownX = s.ShownY = 0;
  EXPECT_FALSE(PositionSurelyShown(s));
}

}  // namespace
}  // namespace cnc
