// The word readers: the number text after an address letter in BlockText and its value. A text
// that is not a well-formed number reads as its longest well-formed prefix ("1.2.3" is 1.2).
#include "program/word_readers.h"

#include <cfloat>
#include <charconv>
#include <cstdint>
#include <limits>

#include "numeric/real.h"

namespace cnc {

namespace {

constexpr size_t kMaxWordText = 255;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsNumberChar(char c) {
  return IsDigit(c) || c == '+' || c == '-' || c == '.';
}

// A stored float that is always finite: values beyond the float range stop at its largest value.
float StoreFinite(Ext v) {
  if (v > static_cast<Ext>(FLT_MAX)) return FLT_MAX;
  if (v < -static_cast<Ext>(FLT_MAX)) return -FLT_MAX;
  return Store(v);
}

// The optional sign at the start of text; advances past it.
bool TakeSign(std::string_view& text) {
  if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
  bool negative = text[0] == '-';
  text.remove_prefix(1);
  return negative;
}

// 10^0 .. 10^19, each exact in extended precision: 10^n is 5^n times a power of two, and 5^n fits
// the 64-bit significand.
constexpr Ext kPowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};

size_t CountDigits(std::string_view text, size_t from) {
  size_t i = from;
  while (i < text.size() && IsDigit(text[i]))
    ++i;
  return i - from;
}

}  // namespace

std::string_view WordText(const SimState& s, char letter) {
  return WordTextIn(s.BlockText, letter);
}

std::string_view WordTextIn(std::string_view line, char letter) {
  size_t at = line.find(letter);
  if (at == std::string_view::npos) return {};
  size_t begin = at + 1;
  size_t end = begin;
  while (end < line.size() && end - begin < kMaxWordText && IsNumberChar(line[end]))
    ++end;
  return line.substr(begin, end - begin);
}

int32_t ParseInt(std::string_view text) {
  bool negative = TakeSign(text);
  // Accumulate the magnitude, stopping just past the int32 range so nothing can overflow.
  constexpr int64_t kBeyond = int64_t{std::numeric_limits<int32_t>::max()} + 2;
  int64_t magnitude = 0;
  for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kBeyond) magnitude = kBeyond;
  }
  return SaturateToInt32(negative ? -magnitude : magnitude);
}

IntConversion ConvertInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ')
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // The magnitude may reach 2^31 only for a negative number.
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  int64_t magnitude = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    char c = text[i];
    if (c < '0' || c > '9') break;
    int64_t next = magnitude * 10 + (c - '0');
    if (next > limit) break;
    magnitude = next;
  }
  int32_t value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  if (i < text.size()) return {value, static_cast<int32_t>(i + 1)};
  // A text that ends before its first digit (empty, blanks, a lone sign) fits nowhere.
  if (digits == 0) return {value, static_cast<int32_t>(text.size() + 1)};
  return {value, 0};
}

float ParseReal(std::string_view text) {
  bool negative = TakeSign(text);
  size_t whole = CountDigits(text, 0);
  size_t length = whole;
  size_t fraction = 0;
  if (length < text.size() && text[length] == '.') {
    fraction = CountDigits(text, length + 1);
    length += 1 + fraction;
  }
  if (whole + fraction == 0) return 0;
  Ext value = 0;
  // Up to 19 digits make an integer that is exact as an extended value, as is every power of ten
  // up to 10^27; their quotient is then the extended value nearest to the decimal, as from_chars
  // gives it (both round in the current mode), without the library's string conversion.
  if (whole + fraction <= 19) {
    uint64_t digits = 0;
    for (size_t i = 0; i < length; ++i)
      if (text[i] != '.') digits = digits * 10 + static_cast<uint64_t>(text[i] - '0');
    value = static_cast<Ext>(digits);
    if (fraction > 0) value /= kPowersOfTen[fraction];
    return StoreFinite(negative ? -value : value);
  }
  auto result = std::from_chars(text.data(), text.data() + length, value, std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) {
    // Too many digits for even the extended range, or too small for it.
    value = whole > 0 && text.substr(0, whole).find_first_not_of('0') != std::string_view::npos
                ? std::numeric_limits<Ext>::max()
                : 0;
  }
  return StoreFinite(negative ? -value : value);
}

int32_t IntWord(const SimState& s, char letter) {
  return ParseInt(WordText(s, letter));
}

float RealWord(const SimState& s, char letter) {
  std::string_view text = WordText(s, letter);
  return ScaleWord(text.empty() ? 0.0f : ParseReal(text), !text.empty(), s.StepsPerUnit);
}

float ScaleWord(float number, bool present, int32_t stepsPerUnit) {
  if (!present) return 0;
  return StoreFinite(static_cast<Ext>(number) * static_cast<Ext>(stepsPerUnit));
}

}  // namespace cnc
