// The gcd with the cofactor of one operand: g = gcd(a, b) and s with
// g = s·a + t·b, for the extended gcd and the modular inverse.
//
// While both have gcdLimbs limbs or more, the reduction is the gcd's own
// (gcd_halfgcd.cpp): half-gcd reductions for operands of equal length,
// division steps otherwise, each a matrix M of determinant 1 and entries
// >= 0 with (u, v) = M·(x, y). It
// follows the cofactors su, sv of a, with u = su·a and v = sv·a modulo b.
// Every step x := x - q·y sets sx := su - q·sv, and as su and sv start as 1
// and 0 and have opposite signs ever after, |sx| = |su| + q·|sv| and the
// signs stay opposite. So only the magnitudes cu, cv are kept, u's sign
// fixed as positive, and they change as the row (cv, cu) times M: the
// half-gcd's cofactor rows (CofactorRow) carry them through its
// steps.
//
// Below gcdLimbs the values and the cofactors move into word vectors in one
// scratch block, and Lehmer's rounds of the gcd (gcd_lehmer.h) run on
// them: Euclid's steps on the leading words, a matrix M of determinant
// (-1)^steps applied to the whole values at once, and the row times M in
// one pass over the cofactors, the sign of u's cofactor flipping with an
// odd number of steps (and with each exchange of the two values, which
// keeps u >= v). A round that can take no step is a Euclid step by the
// division, whose quotient the cofactors take in a product.
//
// Bounds: the magnitudes are the second row of the matrix T with
// (a, b) = T·(u, v), whose largest entry only grows with each step and
// ends as b / g; so every cofactor stays at most b / g, and |su| <= b / g.
#include <algorithm>
#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/addsub.h"
#include "bigints/magnitude/division.h"
#include "bigints/magnitude/gcd_halfgcd.h"
#include "bigints/magnitude/gcd_lehmer.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/multiply.h"
#include "bigints/magnitude/number_theory.h"
#include "bigints/magnitude/scratch.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints::magnitude {

namespace {

Magnitude view(const LimbVector& x) { return {x.data(), x.size()}; }

bool isZeroValue(const LimbVector& x) { return x.size() == 1 && x.data()[0] == 0; }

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
    row.q = sum(row.q, product(q, row.p));
  } else {  // row·[1 0; q 1]
    row.p = sum(row.p, product(q, row.q));
  }
}

LimbVector significantCopy(Magnitude x) {
  std::size_t n = kernels::significantLimbs(x.limbs, x.size);
  LimbVector r;
  r.resizeForOverwrite(n == 0 ? 1 : n);
  if (n == 0) r.data()[0] = 0;
  std::copy_n(x.limbs, n, r.data());
  return r;
}

// ----- Lehmer's rounds with the cofactors, on word vectors -------------------

using lehmer::WorkingValue;

// (p, q) := (p·m11 + q·m21, p·m12 + q·m22), over words, for entries below
// 2^63: each sum of two products and a carry fits in a double word. Both
// have room for one word more than the longer of them.
void multiplyRowWords(WorkingValue& p, WorkingValue& q, const lehmer::Cofactors& m) {
  std::size_t n = std::max(p.n, q.n);
  std::fill(p.w + 2 * p.n, p.w + 2 * n, Limb{0});
  std::fill(q.w + 2 * q.n, q.w + 2 * n, Limb{0});
  Word carryP = 0, carryQ = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word pi = kernels::loadPair(p.w + 2 * i), qi = kernels::loadPair(q.w + 2 * i);
    DoubleWord newP = DoubleWord{pi} * m.m11 + DoubleWord{qi} * m.m21 + carryP;
    DoubleWord newQ = DoubleWord{pi} * m.m12 + DoubleWord{qi} * m.m22 + carryQ;
    kernels::storePair(p.w + 2 * i, detail::lowWord(newP));
    kernels::storePair(q.w + 2 * i, detail::lowWord(newQ));
    carryP = detail::highWord(newP);
    carryQ = detail::highWord(newQ);
  }
  kernels::storePair(p.w + 2 * n, carryP);
  kernels::storePair(q.w + 2 * n, carryQ);
  p.n = q.n = n + 1;
  lehmer::trim(p);
  lehmer::trim(q);
}

// x := the value of limbs (significant or not), in x's words.
void assignWords(WorkingValue& x, const Limb* limbs, std::size_t n) {
  x.n = kernels::copyToWords(x.w, limbs, kernels::significantLimbs(limbs, n));
  lehmer::trim(x);
}

// u := u mod v and cu := cu + q·cv, q = u div v, for u >= v > 0: the
// Euclid step for a round whose leading words admit none.
void divisionStepOnWords(WorkingValue& u, const WorkingValue& v, WorkingValue& cu,
                         const WorkingValue& cv) {
  LimbVector q, r;
  divRemBySize(&q, r, lehmer::limbsOf(u), lehmer::limbsOf(v));
  assignWords(u, r.data(), r.size());
  if (cv.n == 0) return;
  LimbVector product;
  multiplyBySize(product, view(q), {cv.w, kernels::significantLimbs(cv.w, 2 * cv.n)});
  std::size_t limbs = std::max(2 * cu.n, product.size() + product.size() % 2);
  std::fill(cu.w + 2 * cu.n, cu.w + limbs, Limb{0});
  cu.w[limbs] = kernels::addLL(cu.w, cu.w, limbs, product.data(), product.size());
  cu.w[limbs + 1] = 0;
  cu.n = limbs / 2 + 1;
  lehmer::trim(cu);
}

// One round for u >= v > 0: Euclid's steps on the leading 64 bits of both,
// or 128 from kLehmerWordPairWords words on, applied to the values and the
// row (cv, cu); a division step when the leading parts make no progress.
// Returns whether the number of steps was odd, which flips the signs.
bool lehmerRoundWithRow(WorkingValue& u, WorkingValue& v, WorkingValue& cu, WorkingValue& cv) {
  lehmer::Cofactors m;
  if (u.n >= kLehmerWordPairWords) {
    int64_t h = lehmer::bitLength(u) - 128;
    auto pairFrom = [h](const WorkingValue& x) {
      return detail::joinWords(lehmer::bitsFrom(x, h + 64), lehmer::bitsFrom(x, h));
    };
    m = lehmer::leadingSteps<DoubleWord>(pairFrom(u), pairFrom(v), DoubleWord{1} << 64);
  } else {
    int64_t h = std::max<int64_t>(0, lehmer::bitLength(u) - 64);
    m = lehmer::leadingSteps<Word>(lehmer::bitsFrom(u, h), lehmer::bitsFrom(v, h), 1);
  }
  if (m.steps == 0) {
    divisionStepOnWords(u, v, cu, cv);
    return false;
  }
  lehmer::applyCofactors(u, v, m);
  multiplyRowWords(cv, cu, m);
  return (m.steps & 1) != 0;
}

// The reduction of (u, v) with the row (cv, cu) to the gcd, on word vectors
// in one scratch block; bLimbs bounds the cofactors (b / g, at most b).
[[gnu::noinline]] GcdCofactor reduceOnWords(const LimbVector& u0, const LimbVector& v0,
                                            const CofactorRow& row, std::size_t bLimbs) {
  std::size_t width = (std::max(u0.size(), v0.size()) + 1) / 2;
  std::size_t cofactorWidth = std::max({bLimbs, row.p.size(), row.q.size()}) / 2 + 2;
  Scratch<kGcdStackLimbs> block(4 * width + 4 * cofactorWidth);
  WorkingValue x{block.take(2 * width), 0}, y{block.take(2 * width), 0};
  WorkingValue cx{block.take(2 * cofactorWidth), 0}, cy{block.take(2 * cofactorWidth), 0};
  assignWords(x, u0.data(), u0.size());
  assignWords(y, v0.data(), v0.size());
  assignWords(cx, row.q.data(), row.q.size());
  assignWords(cy, row.p.data(), row.p.size());
  // x ≡ ±cx·a and y ≡ ∓cy·a modulo b; negativeX says which.
  WorkingValue *px = &x, *py = &y, *pcx = &cx, *pcy = &cy;
  bool negativeX = false;
  for (;;) {
    if (lehmer::compare(*px, *py) < 0) {
      std::swap(px, py);
      std::swap(pcx, pcy);
      negativeX = !negativeX;
    }
    if (py->n == 0) break;
    if (lehmerRoundWithRow(*px, *py, *pcx, *pcy)) negativeX = !negativeX;
  }
  auto toVector = [](const WorkingValue& w) {
    LimbVector out;
    out.resizeForOverwrite(std::max<std::size_t>(2 * w.n, 1));
    out.data()[0] = 0;
    kernels::copyToWords(out.data(), w.w, 2 * w.n);
    normalize(out);
    return out;
  };
  GcdCofactor result{toVector(*px), toVector(*pcx), false};
  result.negative = negativeX && !isZeroValue(result.cofactor);
  return result;
}

}  // namespace

GcdCofactor gcdWithCofactor(Magnitude a, Magnitude b, std::size_t gcdLimbs, std::size_t baseLimbs) {
  LimbVector u = significantCopy(a), v = significantCopy(b);
  CofactorRow row{LimbVector(0u), LimbVector(1u)};  // (cv, cu)
  while (std::min(u.size(), v.size()) >= gcdLimbs && !isZeroValue(u) && !isZeroValue(v)) {
    if (u.size() == v.size() && halfGcdWithRow(u, v, row, baseLimbs)) continue;
    divisionStep(u, v, row);
  }
  return reduceOnWords(u, v, row, kernels::significantLimbs(b.limbs, b.size));
}

}  // namespace bigints::magnitude
