// The divide-and-conquer division of large magnitudes (division_large.cpp)
// and the schoolbook digit steps it rests on (division.cpp). Internal to
// the library and its tests; not part of the installed interface.
#ifndef BIGINTS_MAGNITUDE_DIVISION_LARGE_H
#define BIGINTS_MAGNITUDE_DIVISION_LARGE_H

#include <cstddef>
#include <cstdint>

#include "bigints/bigints.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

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
// is reciprocalWords, the least divisor and quotient, in words, to go by a
// reciprocal (half as many for the divisor of a quotient three times as
// long): 1 sends every division there.
void divideRecursively(LimbVector* quot, LimbVector& rem, const uint32_t* n, std::size_t nLimbs,
                       const uint32_t* d, std::size_t dLimbs,
                       std::size_t baseWords = kRecursiveDivisionWords,
                       std::size_t reciprocalWords = kReciprocalDivisionWords);

// The schoolbook digit steps of the long division (division.cpp), on words
// held as limb pairs: divides work[0 .. k+t) by the normalised dnorm[0..t) (top bit
// set), t >= 1, where the top t words of work are below dnorm. The k
// quotient words go to digits as limb pairs, the remainder to work[0..t);
// the words above it are left stale.
void schoolbookDivision(uint32_t* digits, uint32_t* work, std::size_t k, const uint32_t* dnorm,
                        std::size_t t);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_DIVISION_LARGE_H
