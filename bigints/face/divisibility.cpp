// Divisibility and the division forms beside the floored and truncating
// ones: the sign, the exact quotient, division rounding up, divisibility
// and congruence tests, and the removal of a factor.
//
// removeFactor finds a large multiplicity without dividing once per factor:
// it divides by f, f², f⁴, ... while they divide (the quotient has then
// lost f^(2^k - 1)), and then by the same powers from the largest down,
// each where it still divides, which adds the remaining multiplicity,
// below 2^k, bit by bit. A power of two is a shift.
#include <utility>
#include <vector>

#include "bigints/face/values.h"
#include "bigints/magnitude/number_theory.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

using face::isBelowZero;
using face::magnitudeOf;
using face::withSign;

namespace {

// Whether d divides x, for magnitudes and d != 0.
bool dividesMagnitude(const BigInt& x, const BigInt& d) {
  LimbVector remainder;
  magnitude::divRem(nullptr, remainder, magnitude::of(x), magnitude::of(d));
  return kernels::significantLimbs(remainder.data(), remainder.size()) == 0;
}

// x / d when d divides x, for magnitudes; else nothing.
bool divideIfDivisible(BigInt& x, const BigInt& d) {
  if (unsignedCmp(d, x) > 0) return false;
  BigInt q, r;
  unsignedDivRem(q, r, x, d);
  if (!isZero(r)) return false;
  x = std::move(q);
  return true;
}

}  // namespace

int sign(const BigInt& a) noexcept {
  if (isZero(a)) return 0;
  return a.negative ? -1 : 1;
}

BigInt divExact(const BigInt& a, const BigInt& d) {
  if (isZero(d)) raiseDivByZeroDefect();
  BigInt q;
  magnitude::divideExact(q.limbs, magnitude::of(a), magnitude::of(d));
  q.negative = a.negative != d.negative && !isZero(q);
  return q;
}

void ceilDivision(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d) {
  if (isZero(d)) raiseDivByZeroDefect();
  BigInt quotient, remainder;
  division(quotient, remainder, n, d);
  if (!isZero(remainder)) {
    quotient = quotient + one;
    remainder = remainder - d;
  }
  q = std::move(quotient);
  r = std::move(remainder);
}

BigInt ceilMod(const BigInt& n, const BigInt& d) {
  BigInt r = mod(n, d);
  if (isZero(r)) return r;
  return r - d;
}

bool isDivisible(const BigInt& a, const BigInt& d) {
  if (isZero(d)) return isZero(a);
  if (isZero(a)) return true;
  return dividesMagnitude(a, d);
}

bool isCongruent(const BigInt& a, const BigInt& c, const BigInt& d) {
  if (isZero(d)) return a == c;
  return isDivisible(a - c, d);
}

FactorRemoval removeFactor(const BigInt& a, const BigInt& f) {
  if (isZero(f)) raiseDivByZeroDefect();
  BigInt q = magnitudeOf(a);
  if (isZero(q)) return {zero, 0};
  BigInt factor = magnitudeOf(f);
  if (factor == 1) return {withSign(std::move(q), isBelowZero(a)), 0};
  uint64_t multiplicity = 0;
  int64_t twos = countTrailingZeroBits(factor);
  if (factor == shl(one, twos)) {
    multiplicity = static_cast<uint64_t>(countTrailingZeroBits(q) / twos);
    q = shr(q, static_cast<int64_t>(multiplicity) * twos);
  } else if (twos == 0 || countTrailingZeroBits(q) >= twos) {
    std::vector<BigInt> powers{factor};  // factor^(2^i)
    while (divideIfDivisible(q, powers.back())) {
      multiplicity += uint64_t{1} << (powers.size() - 1);
      if (2 * powers.back().limbs.size() > q.limbs.size() + 1) break;
      powers.push_back(powers.back() * powers.back());
    }
    for (std::size_t i = powers.size(); i-- > 0;) {
      if (divideIfDivisible(q, powers[i])) multiplicity += uint64_t{1} << i;
    }
  }
  bool negative = isBelowZero(a) != (isBelowZero(f) && multiplicity % 2 == 1);
  return {withSign(std::move(q), negative), multiplicity};
}

}  // namespace bigints
