// ParseReal against the library's conversion of the same text: short numbers take a shortcut
// (an exact integer divided by an exact power of ten) that must give the library's value for
// every text, at the length where the shortcut ends, and at decimals halfway between two floats.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "program/word_readers.h"

namespace cnc {
namespace {

// The number text as ParseReal reads it, converted by the library alone.
float LibraryReal(const std::string& text) {
  std::string_view t = text;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  long double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  if (negative) v = -v;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

void ExpectLikeTheLibrary(const std::string& text) {
  const float got = ParseReal(text), want = LibraryReal(text);
  ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << text << ": " << got << " want " << want;
}

TEST(ParseRealShortcut, EdgesOfTheShortcut) {
  for (const char* text : {"0",
                           "-0",
                           "+0",
                           "0.0",
                           ".5",
                           "5.",
                           "-.25",
                           "1234567890123456789",
                           "12345678901234567890",
                           "9999999999999999999",
                           "99999999999999999999",
                           "0.0000000000000000001",
                           "0.00000000000000000001",
                           "1.000000000000000000",
                           "123456789.0123456789",
                           "16777217",
                           "16777219",
                           "0.1",
                           "0.3",
                           "2.675",
                           "33554435",
                           "1.00000017881393432617187",
                           "1.0000001788139343261718750000001",
                           "340282356779733661637539395458142568448",
                           "0000000000000000000012.5"}) {
    ExpectLikeTheLibrary(text);
  }
}

// Random texts of 1 to 22 digits with a point anywhere, and decimals just around halfway points
// between neighbouring floats, where a conversion that rounds twice would go wrong.
TEST(ParseRealShortcut, RandomTextsGiveTheLibrarysValue) {
  std::mt19937_64 random(5);
  std::uniform_int_distribution<int> length(1, 22), digit(0, 9);
  for (int i = 0; i < 200000; ++i) {
    const int n = length(random);
    std::string text = i % 2 ? "-" : "";
    const int point = static_cast<int>(random() % static_cast<uint64_t>(n + 1));
    for (int k = 0; k < n; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    ExpectLikeTheLibrary(text);
  }
  for (int i = 0; i < 100000; ++i) {
    const float f =
        std::ldexp(static_cast<float>(random() % (1u << 24)), static_cast<int>(random() % 40) - 30);
    const long double half = (static_cast<long double>(f) + std::nextafter(f, INFINITY)) / 2;
    char buf[64];
    for (int digits : {9, 12, 17, 19}) {
      auto r = std::to_chars(buf, buf + sizeof buf, half, std::chars_format::fixed, digits);
      ExpectLikeTheLibrary(std::string(buf, r.ptr));
    }
  }
}

}  // namespace
}  // namespace cnc
