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

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_GCD_LARGE_H
