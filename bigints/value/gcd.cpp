// Greatest common divisor of signed values: the gcd of the magnitudes
// (magnitude/gcd.cpp, whose dispatcher hands long operands to the half-gcd
// reductions of magnitude/gcd_halfgcd.cpp); and the trailing-zero counts.
#include <algorithm>
#include <bit>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints {

int64_t countTrailingZeroBits(uint32_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(uint64_t a) noexcept { return std::countr_zero(a); }

int64_t countTrailingZeroBits(const BigInt& a) noexcept {
  return magnitude::trailingZeroBits(magnitude::of(a));
}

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
  magnitude::gcd(result.limbs, x, y);
  return result;
}

}  // namespace bigints
