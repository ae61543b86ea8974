// The divide-and-conquer division of large magnitudes (division_large.cpp)
// and the schoolbook digit steps it rests on (division.cpp). Internal to
// the library and its tests; not part of the installed interface.
#ifndef BIGINTS_DIVISION_LARGE_H
#define BIGINTS_DIVISION_LARGE_H

#include <cstddef>
#include <cstdint>

#include "bigints/bigints.h"

namespace bigints::detail {

// The base-case size of the recursion, in 64-bit words: a block whose
// quotient has fewer words (and whose divisor fewer than twice as many)
// is divided by the schoolbook digit steps. And the least divisor and
// quotient, in limbs, for which the long division hands over to the
// recursion. Measured by instruction counts (callgrind) and times of mod
// on random operands, dividends of 1.25 to 5 times the divisor's length
// and divisors of 64 to 2,048 limbs, against the long division alone: of
// base sizes 16 to 128 words, 48 and 64 did best, within 1% of each other;
// with 64, the recursion costs as much as the long division at 256-limb
// divisors and 5% less at 384, 10% at 512 and 22% at 1,024 (2n by n).
//
// From divisors of kReciprocalDivisionWords words on, the division goes
// by a reciprocal computed by Newton's method instead of the recursion.
// Measured on top of the transform multiplication: instruction counts of
// 2n-by-n and 1.5n-by-n divisions at divisors of 3,000 to 10^5 limbs and
// times at 3·10^5 and 10^6; the reciprocal costs 1.5 to 1.8 times the
// recursion at 3,000 and 10,000 limbs, 1.06 to 1.15 at 30,000, 0.80 to
// 0.85 at 10^5, and 0.65 at 10^6. With Karatsuba's products alone it
// stays behind at every size.
//
// A test build (BIGINTS_SMALL_THRESHOLDS) lowers them to the least the
// recursion supports, so that small operands take every path of it.
#if defined(BIGINTS_SMALL_THRESHOLDS)
constexpr std::size_t kRecursiveDivisionWords = 2;
constexpr std::size_t kRecursiveDivisorLimbs = 4;
constexpr std::size_t kRecursiveQuotientLimbs = 4;
constexpr std::size_t kReciprocalDivisionWords = 12;
#else
constexpr std::size_t kRecursiveDivisionWords = 64;
constexpr std::size_t kRecursiveDivisorLimbs = 384;
constexpr std::size_t kRecursiveQuotientLimbs = 256;
constexpr std::size_t kReciprocalDivisionWords = 24000;
#endif

// Whether the long division of nLimbs by dLimbs limbs (nLimbs >= dLimbs)
// goes to divideRecursively.
inline bool prefersRecursiveDivision(std::size_t nLimbs, std::size_t dLimbs) {
  return dLimbs >= kRecursiveDivisorLimbs && nLimbs - dLimbs >= kRecursiveQuotientLimbs;
}

// The long division of n[0..nLimbs) by d[0..dLimbs), nLimbs >= dLimbs >= 2,
// both with a non-zero top limb, by divide and conquer down to blocks of
// baseWords words (2 to 64): the quotient (an even number of limbs) to
// *quot unless quot is null, the remainder (dLimbs limbs) to rem, neither
// normalised. n and d are read in full before an output is touched, so the
// outputs may share storage with them. baseWords other than the default
// is for tests, which run the recursion on small operands with it, and so
// is reciprocalWords, the least divisor, in words, to go by a reciprocal.
void divideRecursively(LimbVector* quot, LimbVector& rem, const uint32_t* n, std::size_t nLimbs,
                       const uint32_t* d, std::size_t dLimbs,
                       std::size_t baseWords = kRecursiveDivisionWords,
                       std::size_t reciprocalWords = kReciprocalDivisionWords);

// The schoolbook digit steps of the long division (division.cpp), in 64-bit
// words: divides work[0 .. k+t) by the normalised dnorm[0..t) (top bit
// set), t >= 1, where the top t words of work are below dnorm. The k
// quotient words go to digits as limb pairs, the remainder to work[0..t);
// the words above it are left stale.
void schoolbookDivision(uint32_t* digits, uint64_t* work, std::size_t k, const uint64_t* dnorm,
                        std::size_t t);

}  // namespace bigints::detail

#endif  // BIGINTS_DIVISION_LARGE_H
