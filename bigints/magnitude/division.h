// The dispatcher of the division of magnitudes, inline so that the signed
// forms (value/division.cpp) reach the word path without a call.
//
// The word path: dividends of up to detail::kSmallDividendLimbs limbs (four
// words) by divisors of 2 to 4 limbs, in machine words. Its quotient and
// remainder are those of the long division, which for operands this small
// costs more in bookkeeping than in arithmetic.
#ifndef BIGINTS_MAGNITUDE_DIVISION_H
#define BIGINTS_MAGNITUDE_DIVISION_H

#include <algorithm>
#include <cstddef>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

// The word path for nn <= 8 significant dividend limbs and 2 <= dn <= 4
// significant divisor limbs, nn >= dn; quot may be null. All words are read
// before any output is written, so outputs may share storage with inputs.
void divideSmall(LimbVector* quot, LimbVector& rem, const Limb* n, std::size_t nn, const Limb* d,
                 std::size_t dn);

inline bool fitsWordPath(std::size_t nn, std::size_t dn) {
  return nn <= detail::kSmallDividendLimbs && dn >= 2 && dn <= detail::kSmallLimbs && nn >= dn;
}

// n div d into q, normalised, returning n mod d.
[[gnu::always_inline]] inline Limb divideByLimb(LimbVector& q, Magnitude n, Limb d) {
  q.resizeForOverwrite(n.size);  // q may be n: the kernel reads limb i before writing it
  Limb r = kernels::divLW(q.data(), n.limbs, n.size, d);
  normalize(q);
  return r;
}

// divRem's dispatcher: degenerate shapes, one limb, the word path, the long
// division. Operands are taken by their significant limbs, so a zero limb
// left on top of a value changes nothing.
[[gnu::always_inline]] inline void divRemBySize(LimbVector* quot, LimbVector& rem, Magnitude n,
                                                Magnitude d) {
  std::size_t nn = kernels::significantLimbs(n.limbs, n.size);
  std::size_t dn = kernels::significantLimbs(d.limbs, d.size);
  if (nn == 0) {
    if (quot != nullptr) *quot = LimbVector(0);
    rem = LimbVector(0);
  } else if (nn < dn) {
    rem.resizeForOverwrite(nn);  // before the quotient is written, in case it is n
    std::copy_n(n.limbs, nn, rem.data());
    if (quot != nullptr) *quot = LimbVector(0);
  } else if (dn == 1) {
    Limb divisor = d.limbs[0];
    if (quot == nullptr) {
      rem = LimbVector(kernels::divLW(nullptr, n.limbs, nn, divisor));
    } else {
      rem = LimbVector(divideByLimb(*quot, {n.limbs, nn}, divisor));
    }
  } else if (dn == 2 && quot == nullptr && nn >= kernels::kChainedWordRemainderLimbs) {
    Word r = kernels::modLimbsByWord(n.limbs, nn, detail::joinLimbs(d.limbs[1], d.limbs[0]));
    rem.resizeForOverwrite(2);  // after the last read of n, which rem may be
    detail::storePair(rem.data(), r);
    normalize(rem);
  } else if (fitsWordPath(nn, dn)) {
    divideSmall(quot, rem, n.limbs, nn, d.limbs, dn);
  } else {
    divRemLong(quot, rem, {n.limbs, nn}, {d.limbs, dn});
    normalize(rem);
    if (quot != nullptr) normalize(*quot);
  }
}

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_DIVISION_H
