// Internal: the half-gcd reduction of long operands (gcd_large.cpp), for
// gcd.cpp, which hands it operands past kGcdLimbs, and for the tests, which
// run it with lower thresholds than the library's.
#ifndef BIGINTS_MAGNITUDE_GCD_LARGE_H
#define BIGINTS_MAGNITUDE_GCD_LARGE_H

#include <cstddef>

#include "bigints/bigints.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

// gcd(a, b) for any operands: while the shorter magnitude has at least
// gcdLimbs limbs, one half-gcd reduction (recursing down to baseLimbs) or
// one division step, then gcd itself on what is left. The same result as
// gcd, whatever the thresholds.
BigInt gcdOfLarge(const BigInt& a, const BigInt& b, std::size_t gcdLimbs = kGcdLimbs,
                  std::size_t baseLimbs = kBaseLimbs);

// The steps for the extended gcd, which follows the cofactor of one operand
// through them. A cofactor row (p, q) is a row of a cofactor matrix: after
// steps of matrix M on (x, y), (x_old, y_old) = M·(x, y) and the row becomes
// (p, q)·M. Operands are normalised and non-negative.
struct CofactorRow {
  BigInt p, q;
};
// One half-gcd reduction of (a, b) in place (nothing done when a or b is
// below B^(floor(n/2) + 1), n the longer's limb count); row := row·M.
// Returns whether a step was made.
bool halfGcdWithRow(BigInt& a, BigInt& b, CofactorRow& row, std::size_t baseLimbs = kBaseLimbs);
// One single step (a Lehmer step on leading parts, else a reduced division
// step) on (x, y), both at least B^s, keeping both at least B^s; row :=
// row·M. Returns false, with nothing done, when the pair is fully reduced
// for s (|x - y| < B^s).
bool singleStepWithRow(BigInt& x, BigInt& y, std::size_t s, CofactorRow& row);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_GCD_LARGE_H
