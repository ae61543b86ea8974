// Greatest common divisor of signed values: the half-gcd reductions for
// long operands (gcd_large.cpp), the gcd of magnitudes (magnitude/gcd.cpp)
// for the others; and the trailing-zero counts.
#include <algorithm>
#include <bit>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"
#include "bigints/value/gcd_large.h"

namespace bigints {

int64_t countTrailingZeroBits(uint32_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(uint64_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(const BigInt& a) noexcept {
  return magnitude::trailingZeroBits(magnitude::of(a));
}

namespace {

// result := gcd(a, b) by the half-gcd reductions. Out of line, so that the
// common path keeps its short frame.
[[gnu::noinline]] void gcdOfLongOperands(BigInt& result, const BigInt& a, const BigInt& b) {
  result = detail::gcdOfLarge(a, b);
}

}  // namespace

// Counting significant limbs also copes with a zero limb left on top. Every
// path returns `result`, so that it is made in the caller's storage.
BigInt gcd(const BigInt& a, const BigInt& b) {
  magnitude::Magnitude x = magnitude::significant(a), y = magnitude::significant(b);
  BigInt result;
  if (x.size == 0 || y.size == 0) {
    magnitude::Magnitude other = x.size == 0 ? y : x;
    result.limbs.resizeForOverwrite(other.size == 0 ? 1 : other.size);
    if (other.size == 0) result.limbs.data()[0] = 0;
    std::copy_n(other.limbs, other.size, result.limbs.data());
    return result;
  }
  if (std::min(x.size, y.size) >= magnitude::kGcdLimbs) [[unlikely]] {
    gcdOfLongOperands(result, a, b);
  } else {
    magnitude::gcd(result.limbs, x, y);
  }
  return result;
}

}  // namespace bigints
