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
// is divided by the schoolbook digit steps. Measured with bench/scale_div
// and bench/ops_bench's mod, dividends of twice the divisor's length at
// divisors of 40 to 400 limbs: the recursion starts to win near 64 limbs
// (32 words); below that the digit steps' single pass costs less than the
// recursion's products, subtractions and copies.
//
// A test build (BIGINTS_SMALL_THRESHOLDS) lowers it to the least the
// recursion supports, so that small operands take every path of it.
#if defined(BIGINTS_SMALL_THRESHOLDS)
constexpr std::size_t kRecursiveDivisionWords = 2;
#else
constexpr std::size_t kRecursiveDivisionWords = 32;
#endif

// Whether the long division of nLimbs by dLimbs limbs (nLimbs >= dLimbs)
// goes to divideRecursively: when both the divisor and the quotient span a
// base case or more. A shorter quotient or divisor leaves too little for
// the recursion to save.
inline bool prefersRecursiveDivision(std::size_t nLimbs, std::size_t dLimbs) {
  return dLimbs >= 2 * kRecursiveDivisionWords && nLimbs - dLimbs >= 2 * kRecursiveDivisionWords;
}

// The long division of n[0..nLimbs) by d[0..dLimbs), nLimbs >= dLimbs >= 2,
// both with a non-zero top limb, by divide and conquer down to blocks of
// baseWords words (at least 2): the quotient (an even number of limbs) to
// *quot unless quot is null, the remainder (dLimbs limbs) to rem, neither
// normalised. n and d are read in full before an output is touched, so the
// outputs may share storage with them. baseWords other than the default
// is for tests, which run the recursion on small operands with it.
void divideRecursively(LimbVector* quot, LimbVector& rem, const uint32_t* n, std::size_t nLimbs,
                       const uint32_t* d, std::size_t dLimbs,
                       std::size_t baseWords = kRecursiveDivisionWords);

// The schoolbook digit steps of the long division (division.cpp), in 64-bit
// words: divides work[0 .. k+t) by the normalised dnorm[0..t) (top bit
// set), t >= 1, where the top t words of work are below dnorm. The k
// quotient words go to digits as limb pairs, the remainder to work[0..t);
// the words above it are left stale.
void schoolbookDivision(uint32_t* digits, uint64_t* work, std::size_t k, const uint64_t* dnorm,
                        std::size_t t);

}  // namespace bigints::detail

#endif  // BIGINTS_DIVISION_LARGE_H
