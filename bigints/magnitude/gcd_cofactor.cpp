// The gcd with the cofactor of one operand: g = gcd(a, b) and s with
// g = s·a + t·b, for the extended gcd and the modular inverse.
//
// The reduction is the gcd's own (gcd_halfgcd.cpp): half-gcd reductions for
// long operands of equal length, Lehmer steps on leading parts below, each
// a matrix M of determinant 1 and entries >= 0 with (u, v) = M·(x, y). It
// follows the cofactors su, sv of a, with u = su·a and v = sv·a modulo b.
// Every step x := x - q·y sets sx := su - q·sv, and as su and sv start as 1
// and 0 and have opposite signs ever after, |sx| = |su| + q·|sv| and the
// signs stay opposite. So only the magnitudes cu, cv are kept, u's sign
// fixed as positive, and they change as the row (cv, cu) times M: the
// half-gcd's cofactor rows (CofactorRow) carry them through its
// steps. The steps keep both values at least B = 2^32; the last few, on
// values below that, run Euclid on words with a word matrix applied once.
//
// Bounds: the magnitudes are entries of the inverse of the matrix from
// (a, b) to (u, v), so |su| <= b / g throughout.
#include <algorithm>
#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/addsub.h"
#include "bigints/magnitude/division.h"
#include "bigints/magnitude/gcd_halfgcd.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply.h"
#include "bigints/magnitude/number_theory.h"

namespace bigints::magnitude {

namespace {

Magnitude view(const LimbVector& x) { return {x.data(), x.size()}; }

bool isZeroValue(const LimbVector& x) { return x.size() == 1 && x.data()[0] == 0; }

LimbVector fromWord(Word w) {
  LimbVector x(detail::lowLimb(w), detail::highLimb(w));
  normalize(x);
  return x;
}

LimbVector times(const LimbVector& x, const LimbVector& y) {
  LimbVector r;
  multiplyBySize(r, view(x), view(y));
  return r;
}

LimbVector plus(const LimbVector& x, const LimbVector& y) {
  LimbVector r;
  addBySize(r, view(x), view(y));
  return r;
}

// The row times the word matrix [m11 m12; m21 m22].
void multiplyRow(CofactorRow& row, Word m11, Word m12, Word m21, Word m22) {
  LimbVector p = plus(times(row.p, fromWord(m11)), times(row.q, fromWord(m21)));
  row.q = plus(times(row.p, fromWord(m12)), times(row.q, fromWord(m22)));
  row.p = std::move(p);
}

// (x, y) := the larger less q times the smaller, for x >= y > 0 or the
// other way round, with q = floor(larger / smaller) (a Euclid step).
void divisionStep(LimbVector& x, LimbVector& y, CofactorRow& row) {
  bool onX = compare(view(x), view(y)) >= 0;
  LimbVector& big = onX ? x : y;
  const LimbVector& small = onX ? y : x;
  LimbVector q, r;
  divRemBySize(&q, r, view(big), view(small));
  big = std::move(r);
  if (onX) {  // row·[1 q; 0 1]
    row.q = plus(row.q, times(q, row.p));
  } else {  // row·[1 0; q 1]
    row.p = plus(row.p, times(q, row.q));
  }
}

Word wordOf(const LimbVector& x) {
  Word w = x.data()[0];
  if (x.size() > 1) w |= Word{x.data()[1]} << 32;
  return w;
}

// Euclid on x, y < 2^64 down to a zero, the steps collected in a word
// matrix (its entries are at most the values over their gcd, so they fit).
void finishOnWords(LimbVector& x, LimbVector& y, CofactorRow& row) {
  Word u = wordOf(x), v = wordOf(y);
  Word m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  while (u != 0 && v != 0) {
    if (u >= v) {
      Word q = u / v;
      u -= q * v;
      m12 += q * m11;
      m22 += q * m21;
    } else {
      Word q = v / u;
      v -= q * u;
      m11 += q * m12;
      m21 += q * m22;
    }
  }
  multiplyRow(row, m11, m12, m21, m22);
  x = fromWord(u);
  y = fromWord(v);
}

bool isLong(const LimbVector& x) { return x.size() >= 2; }

LimbVector significantCopy(Magnitude x) {
  std::size_t n = kernels::significantLimbs(x.limbs, x.size);
  LimbVector r;
  r.resizeForOverwrite(n == 0 ? 1 : n);
  if (n == 0) r.data()[0] = 0;
  std::copy_n(x.limbs, n, r.data());
  return r;
}

}  // namespace

GcdCofactor gcdWithCofactor(Magnitude a, Magnitude b, std::size_t gcdLimbs, std::size_t baseLimbs) {
  LimbVector u = significantCopy(a), v = significantCopy(b);
  CofactorRow row{LimbVector(0u), LimbVector(1u)};  // (cv, cu)
  while (isLong(u) && isLong(v)) {
    std::size_t un = u.size(), vn = v.size();
    if (std::min(un, vn) >= gcdLimbs) {
      if (un == vn && halfGcdWithRow(u, v, row, baseLimbs)) continue;
      divisionStep(u, v, row);
      continue;
    }
    if (!singleStepWithRow(u, v, 1, row)) divisionStep(u, v, row);
  }
  // One value is below 2^32: a Euclid step brings the other below it too.
  if (!isZeroValue(u) && !isZeroValue(v) && (isLong(u) || isLong(v))) divisionStep(u, v, row);
  if (!isZeroValue(u) && !isZeroValue(v)) finishOnWords(u, v, row);
  // One of u, v is now zero and the other the gcd; su = cu, sv = -cv.
  if (isZeroValue(v)) return {std::move(u), std::move(row.q), false};
  return {std::move(v), std::move(row.p), !isZeroValue(row.p)};
}

}  // namespace bigints::magnitude
