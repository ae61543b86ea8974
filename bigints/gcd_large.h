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
inline constexpr std::size_t kWinogradLimbs = 4;
#else
// gcd takes the half-gcd reductions while the shorter operand has at least
// kGcdLimbs limbs; below, Lehmer's rounds are faster. The thresholds were
// measured on random operands of equal length, timing gcdOfLarge with one
// setting beside the other in the same run (the best of 3 to 20 runs each).
// With the library's Karatsuba products the reductions are a quarter slower
// than Lehmer's rounds at 2,000 limbs and even from 2,500 on; with Toom-Cook
// products they are 10% faster at 2,500 and 3,000.
inline constexpr std::size_t kGcdLimbs = 2500;
// The recursion reduces parts below kBaseLimbs limbs by single Lehmer steps,
// each applied to the whole part and to the cofactor matrix in place.
// Between 200 and 1,600 limbs the total changes by a few percent at most,
// with its best near 800 at 10^4 and 3·10^4 limbs.
inline constexpr std::size_t kBaseLimbs = 800;
// Products of two cofactor matrices whose entries have this many limbs take
// seven products and fifteen sums (Winograd's form of Strassen's) instead of
// eight products and four sums. With the gcd at 10^4 and 3·10^4 limbs 3 to
// 5% faster for it; the recursion's matrices have entries of a quarter of
// kBaseLimbs and more, far above the point where a product saved pays for
// eleven sums of that length.
inline constexpr std::size_t kWinogradLimbs = 100;
#endif

// gcd(a, b) for any operands: while the shorter magnitude has at least
// gcdLimbs limbs, one half-gcd reduction (recursing down to baseLimbs) or
// one division step, then gcd itself on what is left. The same result as
// gcd, whatever the thresholds.
BigInt gcdOfLarge(const BigInt& a, const BigInt& b, std::size_t gcdLimbs = kGcdLimbs,
                  std::size_t baseLimbs = kBaseLimbs);

}  // namespace bigints::halfgcd

#endif  // BIGINTS_GCD_LARGE_H
