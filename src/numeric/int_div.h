// Integer division rounded towards minus or plus infinity (C++ division truncates towards zero).
#pragma once

#include <cstdint>

namespace cnc {

inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

inline int64_t CeilDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) == (b < 0))) ++q;
  return q;
}

// floor(n / d) for n = n0, n0 + step, n0 + 2 step, ... (d != 0): the quotient and its remainder
// follow the numerator, one division at the start instead of one a term.
class FloorDivWalk {
 public:
  FloorDivWalk() = default;
  FloorDivWalk(int64_t n0, int64_t d, int64_t step) {
    if (d < 0) {  // floor(n / d) = floor(-n / -d)
      n0 = -n0;
      d = -d;
      step = -step;
    }
    d_ = d;
    q_ = FloorDiv(n0, d);
    rem_ = n0 - q_ * d;
    qStep_ = FloorDiv(step, d);
    remStep_ = step - qStep_ * d;
  }
  int64_t Value() const { return q_; }
  void Next() {
    // Without a branch: whether the remainder carries over is as good as random.
    rem_ += remStep_;
    const int64_t carry = rem_ >= d_ ? 1 : 0;
    q_ += qStep_ + carry;
    rem_ -= carry * d_;
  }

 private:
  int64_t d_ = 1, q_ = 0, rem_ = 0, qStep_ = 0, remStep_ = 0;  // 0 <= rem_, remStep_ < d_
};

// ceil(n / d) the same way: -floor(-n / d).
class CeilDivWalk {
 public:
  CeilDivWalk() = default;
  CeilDivWalk(int64_t n0, int64_t d, int64_t step) : floor_(-n0, d, -step) {}
  int64_t Value() const { return -floor_.Value(); }
  void Next() { floor_.Next(); }

 private:
  FloorDivWalk floor_;
};

// Division by one positive divisor many times over, by a multiplication: numerators below 2^52 in
// size, the floating quotient corrected to the exact one.
class FixedDivisor {
 public:
  explicit FixedDivisor(int64_t d) : d_(d), inverse_(1.0 / static_cast<double>(d)) {}
  int64_t Floor(int64_t n) const {
    auto q = static_cast<int64_t>(static_cast<double>(n) * inverse_);  // within one of the quotient
    while (q * d_ > n) --q;
    while ((q + 1) * d_ <= n) ++q;
    return q;
  }
  int64_t Ceil(int64_t n) const { return -Floor(-n); }

 private:
  int64_t d_;
  double inverse_;
};

}  // namespace cnc
