// The gcd with the cofactor of one operand: g = gcd(a, b) and s with
// g = s·a + t·b, for the extended gcd and the modular inverse.
//
// The reduction is the gcd's own (gcd_large.cpp): half-gcd reductions for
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

#include "bigints/magnitude/gcd_large.h"
#include "bigints/magnitude/number_theory.h"

namespace bigints::magnitude {

namespace {

BigInt magnitudeOf(const BigInt& x) {
  BigInt m = x;
  m.negative = false;
  bigints::normalize(m);
  return m;
}

BigInt fromWord(Word w) {
  BigInt x(LimbVector(detail::lowLimb(w), detail::highLimb(w)), false);
  bigints::normalize(x);
  return x;
}

BigInt times(const BigInt& x, const BigInt& y) {
  BigInt r;
  unsignedMultiplication(r, x, y);
  return r;
}

BigInt plus(const BigInt& x, const BigInt& y) {
  BigInt r;
  unsignedAddition(r, x, y);
  return r;
}

// The row times the word matrix [m11 m12; m21 m22].
void multiplyRow(CofactorRow& row, Word m11, Word m12, Word m21, Word m22) {
  BigInt p = plus(times(row.p, fromWord(m11)), times(row.q, fromWord(m21)));
  row.q = plus(times(row.p, fromWord(m12)), times(row.q, fromWord(m22)));
  row.p = std::move(p);
}

// (x, y) := the larger less q times the smaller, for x >= y > 0 or the
// other way round, with q = floor(larger / smaller) (a Euclid step).
void divisionStep(BigInt& x, BigInt& y, CofactorRow& row) {
  bool onX = unsignedCmp(x, y) >= 0;
  BigInt& big = onX ? x : y;
  const BigInt& small = onX ? y : x;
  BigInt q, r;
  unsignedDivRem(q, r, big, small);
  big = std::move(r);
  if (onX) {  // row·[1 q; 0 1]
    row.q = plus(row.q, times(q, row.p));
  } else {  // row·[1 0; q 1]
    row.p = plus(row.p, times(q, row.q));
  }
}

Word wordOf(const BigInt& x) {
  Word w = x.limbs.data()[0];
  if (x.limbs.size() > 1) w |= Word{x.limbs.data()[1]} << 32;
  return w;
}

// Euclid on x, y < 2^64 down to a zero, the steps collected in a word
// matrix (its entries are at most the values over their gcd, so they fit).
void finishOnWords(BigInt& x, BigInt& y, CofactorRow& row) {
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

bool isLong(const BigInt& x) { return x.limbs.size() >= 2; }

}  // namespace

GcdCofactor gcdWithCofactor(const BigInt& a, const BigInt& b, std::size_t gcdLimbs,
                            std::size_t baseLimbs) {
  BigInt u = magnitudeOf(a), v = magnitudeOf(b);
  CofactorRow row{zero, one};  // (cv, cu)
  while (isLong(u) && isLong(v)) {
    std::size_t un = u.limbs.size(), vn = v.limbs.size();
    if (std::min(un, vn) >= gcdLimbs) {
      if (un == vn && halfGcdWithRow(u, v, row, baseLimbs)) continue;
      divisionStep(u, v, row);
      continue;
    }
    if (!singleStepWithRow(u, v, 1, row)) divisionStep(u, v, row);
  }
  // One value is below 2^32: a Euclid step brings the other below it too.
  if (!isZero(u) && !isZero(v) && (isLong(u) || isLong(v))) divisionStep(u, v, row);
  if (!isZero(u) && !isZero(v)) finishOnWords(u, v, row);
  // One of u, v is now zero and the other the gcd; su = cu, sv = -cv.
  if (isZero(v)) return {std::move(u), std::move(row.q)};
  BigInt s = std::move(row.p);
  s.negative = !isZero(s);
  return {std::move(v), std::move(s)};
}

}  // namespace bigints::magnitude
