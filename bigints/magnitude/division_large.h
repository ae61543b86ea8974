// The divide-and-conquer division of large magnitudes (division_large.cpp)
// and the schoolbook digit steps it rests on (division.cpp). Internal to
// the library and its tests; not part of the installed interface.
#ifndef BIGINTS_MAGNITUDE_DIVISION_LARGE_H
#define BIGINTS_MAGNITUDE_DIVISION_LARGE_H

#include <cstddef>
#include <cstdint>

#include "bigints/bigints.h"
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

// The windows of the long division of n by d ("The long division" in
// division.cpp, steps 1 and 2), for the long division and the recursion
// alike: dnorm[0..t) := d·2^s and work[0..m] := n·2^s in words, m and t the
// words of n and d, s the leading zero bits of d's top word, so that the
// top word of dnorm has its top bit set; and the number of quotient digits
// (words), one more when the top window would not lie below dnorm.
struct Windows {
  unsigned shift;
  std::size_t digits;
};
[[gnu::always_inline]] inline Windows setUpWindows(Limb* work, Limb* dnorm, Magnitude n,
                                                   Magnitude d) {
  std::size_t m = (n.size + 1) / 2, t = (d.size + 1) / 2;
  kernels::copyToWords(dnorm, d.limbs, d.size);
  auto shift = static_cast<unsigned>(std::countl_zero(detail::loadPair(dnorm + 2 * (t - 1))));
  kernels::shlVU(dnorm, dnorm, t, shift);
  kernels::copyToWords(work, n.limbs, n.size);
  detail::storePair(work + 2 * m, kernels::shlVU(work, work, m, shift));
  // The top window must start below dnorm: if the shifted dividend carried,
  // or its top word reaches dnorm's, one more digit position is needed,
  // with word m (the carry or a zero) on top.
  Word wm1 = detail::loadPair(dnorm + 2 * (t - 1));
  std::size_t windowTop =
      detail::loadPair(work + 2 * m) != 0 || detail::loadPair(work + 2 * (m - 1)) >= wm1 ? m + 1
                                                                                         : m;
  int64_t k = static_cast<int64_t>(windowTop) - static_cast<int64_t>(t);
  BIGINTS_ASSERT(k >= 0);
  return {shift, static_cast<std::size_t>(k)};
}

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
// quotient words go to quotient as limb pairs, the remainder to work[0..t);
// the words above it are left stale.
// x := B^(2l) / b to within a few units (B = 2^64), for b[0..l) of l >= 1
// words whose top bit is set: l + 1 words, in (B^l, 2·B^l] give or take
// those units. Exact up to kExactReciprocalWords words, by the digit steps;
// above, Newton's step from the reciprocal of b's top half. The reciprocal
// of the division by a reciprocal, which the text of long values shares.
void reciprocalWords(LimbVector& x, const Limb* b, std::size_t l);

void schoolbookDivision(uint32_t* quotient, uint32_t* work, std::size_t k, const uint32_t* dnorm,
                        std::size_t t);

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_DIVISION_LARGE_H
