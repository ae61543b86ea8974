// The unsigned algorithms under the number theory of numeric.h: the gcd
// with the cofactor of one operand (gcd_cofactor.cpp) and the division of a
// known multiple (exact_division.cpp).
#ifndef BIGINTS_MAGNITUDE_NUMBER_THEORY_H
#define BIGINTS_MAGNITUDE_NUMBER_THEORY_H

#include <cstddef>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

// g = gcd(a, b) and a cofactor s of a, of either sign, with g = s·a + t·b
// for an integer t, and |s| <= max(1, b / g). a and b are non-negative;
// their flags are ignored. Below gcdLimbs limbs the reduction runs Lehmer
// steps, above it half-gcd reductions that recurse down to baseLimbs (the
// library's thresholds unless a test lowers them).
struct GcdCofactor {
  BigInt gcd;
  BigInt cofactor;
};
GcdCofactor gcdWithCofactor(const BigInt& a, const BigInt& b, std::size_t gcdLimbs = kGcdLimbs,
                            std::size_t baseLimbs = kBaseLimbs);

// out := x / d for a d != 0 that divides x: by Hensel's method from the
// bottom, reading only as many low limbs as the quotient has, or by divRem
// for long quotients and divisors. When d does not divide x, out is some
// value of at most x's length. Operands need not be significant; out may
// not share storage with them.
void divideExact(LimbVector& out, Magnitude x, Magnitude d);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_NUMBER_THEORY_H
