// Internal: the half-gcd reduction of long operands (gcd_large.cpp), for
// gcd.cpp, which hands it operands past kGcdLimbs, and for the tests, which
// run it with lower thresholds than the library's.
#ifndef BIGINTS_GCD_LARGE_H
#define BIGINTS_GCD_LARGE_H

#include <cstddef>

#include "bigints/bigints.h"
#include "bigints/internal/thresholds.h"

namespace bigints::halfgcd {

// The thresholds are in internal/thresholds.h; their names here are the
// ones the reductions and the tests use.
using thresholds::kBaseLimbs;
using thresholds::kGcdLimbs;
using thresholds::kWinogradLimbs;

// gcd(a, b) for any operands: while the shorter magnitude has at least
// gcdLimbs limbs, one half-gcd reduction (recursing down to baseLimbs) or
// one division step, then gcd itself on what is left. The same result as
// gcd, whatever the thresholds.
BigInt gcdOfLarge(const BigInt& a, const BigInt& b, std::size_t gcdLimbs = kGcdLimbs,
                  std::size_t baseLimbs = kBaseLimbs);

}  // namespace bigints::halfgcd

#endif  // BIGINTS_GCD_LARGE_H
