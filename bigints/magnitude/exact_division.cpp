// Division of a known multiple, by Hensel's method: the quotient's words
// come from the bottom, each the one that clears the lowest word left,
// q_i = r_i·d⁻¹ mod 2^64, with d's inverse modulo 2^64 found once by
// Newton's iteration. There is no quotient to estimate and correct, as the
// long division has, and as q·d = x exactly, the words of x above the
// quotient's length are never read: a pass touches only the low min(dn, qn)
// words of d, so a short quotient costs qn² word products whatever d's
// length.
//
// d must be odd for its inverse to exist: the trailing zero bits that d has
// (and x, as a multiple, has as many) are shifted out of both first.
// A quotient of kExactDivisionLimbs limbs or more is found in halves, the
// low half first, whose product with d, one long multiplication, takes its
// share out of x before the high half. Quotients and divisors both longer
// than kExactDivisionByDivRemLimbs go to divRem.
#include <algorithm>
#include <bit>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/number_theory.h"

namespace bigints::magnitude {

namespace {

// d⁻¹ modulo 2^64 for an odd d: each Newton step doubles the correct bits,
// from the five of 3d XOR 2.
Word inverseModWord(Word d) {
  Word inverse = (3 * d) ^ 2;
  for (int i = 0; i < 4; ++i) inverse *= 2 - d * inverse;
  return inverse;
}

// The limbs of x from bit `shift` up, padded with a zero limb to a whole
// number of words.
LimbVector shiftedToWords(Magnitude x, uint64_t shift) {
  LimbVector out;
  shiftRight(out, x, shift, false);
  out.resize(out.size() + out.size() % 2);
  return out;
}

// q[0..qn) := the Hensel quotient of x by the odd d, in words, one word a
// pass; r holds the low qn words of x and is consumed.
void henselWords(Limb* q, Limb* r, std::size_t qn, const Limb* d, std::size_t dn) {
  Word inverse = inverseModWord(kernels::loadPair(d));
  for (std::size_t i = 0; i < qn; ++i) {
    Word qi = kernels::loadPair(r + 2 * i) * inverse;
    kernels::storePair(q + 2 * i, qi);
    std::size_t m = std::min(dn, qn - i);
    Word borrow = kernels::subMulVVW(r + 2 * i, d, m, qi);
    if (i + m < qn) kernels::subVW(r + 2 * (i + m), r + 2 * (i + m), qn - i - m, borrow);
  }
}

// The same in halves for long quotients: the low half's words, then r less
// their product with d (the part below word qn), then the high half's.
void henselHalves(Limb* q, Limb* r, std::size_t qn, const Limb* d, std::size_t dn) {
  if (2 * qn < kExactDivisionLimbs) {
    henselWords(q, r, qn, d, dn);
    return;
  }
  std::size_t h = qn / 2;
  henselHalves(q, r, h, d, std::min(dn, h));
  std::size_t m = std::min(dn, qn);
  Magnitude low{q, kernels::significantLimbs(q, 2 * h)};
  if (low.size != 0) {  // d is odd, so it has a low limb that is not zero
    LimbVector product;
    multiply(product, low, Magnitude{d, kernels::significantLimbs(d, 2 * m)});
    std::size_t above = std::min(product.size(), 2 * qn);
    if (above > 2 * h) {
      kernels::subLL(r + 2 * h, r + 2 * h, 2 * (qn - h), product.data() + 2 * h, above - 2 * h);
    }
  }
  henselHalves(q + 2 * h, r + 2 * h, qn - h, d, std::min(dn, qn - h));
}

}  // namespace

void divideExact(LimbVector& out, Magnitude x, Magnitude d) {
  x.size = kernels::significantLimbs(x.limbs, x.size);
  d.size = kernels::significantLimbs(d.limbs, d.size);
  if (x.size < d.size) {
    out.resize(1);
    out.data()[0] = 0;
    return;
  }
  if (d.size == 1) {
    divRemLimb(out, x, d.limbs[0]);
    return;
  }
  std::size_t limbQuotient = x.size - d.size + 1;
  if (std::min(limbQuotient, d.size) >= kExactDivisionByDivRemLimbs) {
    LimbVector remainder;
    divRem(&out, remainder, x, d);
    return;
  }
  std::size_t zeros = 0;
  while (d.limbs[zeros] == 0) ++zeros;
  uint64_t shift = 32 * uint64_t{zeros} + static_cast<uint64_t>(std::countr_zero(d.limbs[zeros]));
  LimbVector oddD = shiftedToWords(d, shift);
  LimbVector r = shiftedToWords(x, shift);
  std::size_t dn = oddD.size() / 2, xn = r.size() / 2;
  std::size_t qn = xn >= dn ? xn - dn + 1 : 1;
  qn = std::min(qn, xn);
  out.resizeForOverwrite(2 * qn);
  henselHalves(out.data(), r.data(), qn, oddD.data(), dn);
  normalize(out);
}

}  // namespace bigints::magnitude
