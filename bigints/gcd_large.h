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
// kGcdLimbs limbs; below, Lehmer's rounds are faster. Both thresholds were
// measured on random operands of equal length, timing gcdOfLarge with one
// setting beside the other in the same run (the best of 3 to 30 runs each):
// with the library's Karatsuba products the reductions overtake Lehmer's
// rounds between 2,500 and 3,000 limbs (at 2,000 they are a quarter slower,
// at 4,000 some 5% faster), and a little earlier with Toom-Cook products.
inline constexpr std::size_t kGcdLimbs = 2500;
// The recursion reduces parts below kBaseLimbs limbs by single Lehmer steps,
// each applied to the whole part and to the cofactor matrix in place.
// Between 200 and 1,600 limbs the total changes by a few percent at most,
// with its best near 800 at 10^4 and 3·10^4 limbs.
inline constexpr std::size_t kBaseLimbs = 800;
#endif

// gcd(a, b) for any operands: while the shorter magnitude has at least
// gcdLimbs limbs, one half-gcd reduction (recursing down to baseLimbs) or
// one division step, then gcd itself on what is left. The same result as
// gcd, whatever the thresholds (each at least 1).
BigInt gcdOfLarge(const BigInt& a, const BigInt& b, std::size_t gcdLimbs = kGcdLimbs,
                  std::size_t baseLimbs = kBaseLimbs);

}  // namespace bigints::halfgcd

#endif  // BIGINTS_GCD_LARGE_H
