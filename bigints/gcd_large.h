// Internal: the half-gcd reduction of long operands (gcd_large.cpp), for
// gcd.cpp, which hands it operands past kGcdLimbs, and for the tests, which
// run it with lower thresholds than the library's.
#ifndef BIGINTS_GCD_LARGE_H
#define BIGINTS_GCD_LARGE_H

#include <cstddef>

#include "bigints/bigints.h"

namespace bigints::halfgcd {

#if defined(BIGINTS_SMALL_THRESHOLDS)
// Lowered so that operands of a few dozen limbs take every path of the
// recursion: in the tests, under the sanitizers and in the fuzzer.
inline constexpr std::size_t kGcdLimbs = 12;
inline constexpr std::size_t kBaseLimbs = 6;
#else
// gcd takes the half-gcd reductions while the shorter operand has at least
// kGcdLimbs limbs; below, Lehmer's rounds are faster. Measured with
// bench/scale_bench (scale/gcd) on random operands of equal length, and
// with the sweep of tests-free entry points below (gcdOfLarge with other
// thresholds): the half-gcd path overtakes Lehmer's between 2,000 and 3,000
// limbs with the library's Karatsuba products, and earlier as the products
// get faster.
inline constexpr std::size_t kGcdLimbs = 2500;
// The recursion reduces operands below kBaseLimbs limbs by single Lehmer
// steps, each applied to the whole values and to the cofactor matrix, in
// place; a split costs some ten long products, which pay from here on.
inline constexpr std::size_t kBaseLimbs = 200;
#endif

// gcd(a, b) for any operands: while the shorter magnitude has at least
// gcdLimbs limbs, one half-gcd reduction (recursing down to baseLimbs) or
// one division step, then gcd itself on what is left. The same result as
// gcd, whatever the thresholds (each at least 1).
BigInt gcdOfLarge(const BigInt& a, const BigInt& b, std::size_t gcdLimbs = kGcdLimbs,
                  std::size_t baseLimbs = kBaseLimbs);

}  // namespace bigints::halfgcd

#endif  // BIGINTS_GCD_LARGE_H
