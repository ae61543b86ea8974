// The unsigned algorithms under the number theory of numeric.h: the division
// of a known multiple (exact_division.cpp), the gcd with a cofactor
// (gcd_cofactor.cpp) and the Jacobi symbol (jacobi.cpp).
#ifndef BIGINTS_MAGNITUDE_NUMBER_THEORY_H
#define BIGINTS_MAGNITUDE_NUMBER_THEORY_H

#include <cstddef>

#include "bigints/bigints.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

// out := x / d for a d != 0 that divides x: by Hensel's method from the
// bottom, reading only as many low limbs as the quotient has, or by divRem
// for long quotients and divisors. When d does not divide x, out is some
// value of at most x's length. Operands need not be significant; out may
// not share storage with them.
void divideExact(LimbVector& out, Magnitude x, Magnitude d);

// g = gcd(a, b) and a cofactor s of a, with g = s·a + t·b for an integer
// t, and |s| <= max(1, b / g): its magnitude, and whether s is negative
// (never for a zero s). Operands need not be significant. Below gcdLimbs
// limbs the reduction runs Lehmer steps, above it half-gcd reductions that
// recurse down to baseLimbs (the library's thresholds unless a test lowers
// them).
struct GcdCofactor {
  LimbVector gcd;
  LimbVector cofactor;
  bool negative;
};
GcdCofactor gcdWithCofactor(Magnitude a, Magnitude b, std::size_t gcdLimbs = kGcdLimbs,
                            std::size_t baseLimbs = kBaseLimbs);

// The Jacobi symbol (a/n), -1, 0 or 1, for an odd n; operands need not be
// significant. Lehmer's rounds along Euclid's remainders for long values,
// the binary method on words once both fit in one (jacobiOfWord).
int jacobi(Magnitude a, Magnitude n);
// The same for words, a any, n odd.
int jacobiOfWord(Word a, Word n);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_NUMBER_THEORY_H
