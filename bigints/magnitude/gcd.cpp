// Greatest common divisor of magnitudes: the binary method on machine
// words, Lehmer's method above them.
//
// The outline. With u and v the magnitudes of the two operands:
//   1. A zero operand gives the other's magnitude (so gcd(0, 0) = 0).
//   2. k = the smaller of the two trailing-zero counts is the shared power of
//      two. Both are shifted right by their own counts and are now odd; the
//      gcd g of what is left is odd, and the result is g·2^k.
//   3. Below 2^127 the binary loop finds g. Wider values go through Lehmer
//      rounds until they fit in 128 bits; from there the binary passes run
//      on double words until both are below 2^127, one or two passes as a
//      rule, and the binary loop finishes.
//   4. Long values (the shorter of kGcdLimbs limbs or more) go to the
//      half-gcd reductions of gcd_halfgcd.cpp, which make them short and
//      hand what is left back to the methods here.
//
// The binary loop. Order the two odd values so that u <= v, set v = v - u
// (even, or zero), stop at zero with g = u, else strip all of v's trailing
// zeros in one shift. Subtracting one odd value from another keeps the odd
// common divisors, and stripping twos from v while u is odd loses none. The
// larger value falls in every pass, so the loop ends, at the pass where
// u = v. It runs on machine words, on double words while either value has a
// high word, a handful of instructions a pass (the kernel binaryGcdDD).
//
// Lehmer rounds, for u >= v > 0 with u wider than 128 bits. Let h be u's
// bit length less p, where p = 64 (a word) or, for long values, 128 (a
// word pair), and û = floor(u / 2^h), v̂ = floor(v / 2^h): the leading p bits
// of both, at the same shift, so u = 2^h·û + u' and v = 2^h·v̂ + v' with
// 0 <= u', v' < 2^h. Euclid's steps a = q·b + r run on these from
// (a, b) = (û, v̂), each step moving to (b, r), while the matrix
// M = [q1 1; 1 0]·[q2 1; 1 0]··· collects them: (û, v̂) = M·(a, b). M has
// entries of at least zero and determinant ±1, so M⁻¹ is an integer matrix,
// and the new full values (x, y) = M⁻¹·(u, v) have the same gcd as (u, v).
//
// A round's conditions. (x, y) = 2^h·(a, b) + M⁻¹·(u', v'). With M = [m11
// m12; m21 m22] and an even number of steps, x = m22·u - m12·v >= 2^h·a -
// m12·(2^h - 1), which is not negative as long as a >= m12; likewise y >= 0
// while b >= m21. With an odd number of steps the signs of M⁻¹ flip and the
// conditions are a >= m22 and b >= m11. The steps go on while the pair they
// reach meets these conditions, and all of them are then applied to the
// full arrays in one pass, two multiply-accumulates per word and result.
// From (u, v) = M·(x, y) with m11, m12 >= 1 after a step, u >= x + y, so x
// and y fit in u's words: they are computed modulo 2^(64n) and every carry
// out of the top is dropped. The entries of M must fit in words: m11·a <= û
// and m21·a <= v̂, and the second column is the first of the step before,
// so they do as long as every a is at least 2^(p-64). For p = 64 that holds
// anyway; for p = 128 a step is taken only with a divisor b >= 2^64, which
// also keeps its quotient below 2^64. The pass over the arrays carries a
// signed word from one word to the next, which wants entries below 2^63;
// so a step whose largest entry (m11, as the columns only grow from step to
// step) would reach 2^63 is not taken either. The word-pair rounds go about
// twice as far as the word rounds, for one pass over the arrays each.
//
// Progress. When not even the first step meets the conditions (the
// quotient is large, or v̂ is zero because v is much shorter than u), the
// round is one full Euclid step, u = u mod v, by the long division. Either
// way the larger value falls strictly, or the smaller becomes zero:
// u >= x + y with both above zero leaves each below u. So the rounds end, at
// v = 0 (then g = u) or once u fits in 128 bits. Every round maps the pair
// by a matrix of determinant ±1, so the gcd stays the odd g; an odd gcd also
// survives the stripping of either value's own trailing zeros, which hands
// the binary loop the odd values it needs.
//
// The rounds run in place on two word vectors in one scratch block owned by
// the call, each with room for the longer operand; the operands are only
// read.
#include <algorithm>
#include <bit>
#include <utility>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/gcd_lehmer.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/scratch.h"
#include "bigints/magnitude/thresholds.h"

namespace bigints {

namespace {

using detail::DoubleWord;
using detail::Limb;
using detail::loadPair;
using detail::storePair;
using detail::Word;
using magnitude::Magnitude;
using namespace magnitude::lehmer;  // NOLINT(google-build-using-namespace)

// The value of the limbs x[0..n), n <= 4.
DoubleWord load128(const Limb* x, std::size_t n) {
  return detail::joinWords(detail::wordAt(x, n, 1), detail::wordAt(x, n, 0));
}

int countTrailingZeros128(DoubleWord x) {
  Word low = detail::lowWord(x);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(detail::highWord(x));
}

// ----- Lehmer rounds on word vectors ----------------------------------------------

// u := u mod v, for u >= v > 0: the full Euclid step, for when the leading
// words admit none (a quotient too large for them, or v far shorter).
void reduceByDivision(WorkingValue& u, const WorkingValue& v) {
  LimbVector remainder;
  magnitude::divRem(nullptr, remainder, limbsOf(u), limbsOf(v));
  std::fill(u.w, u.w + 2 * u.n, Limb{0});
  std::size_t limbs = kernels::significantLimbs(remainder.data(), remainder.size());
  u.n = kernels::copyToWords(u.w, remainder.data(), limbs);
  trim(u);
}

// One round for u >= v > 0, u wider than 128 bits: Euclid's steps on the
// leading 64 bits of both, or 128 from pairWords words on, taken at u's
// top, applied to the full values at once; a division step when the leading
// parts make no progress.
void lehmerRound(WorkingValue& u, WorkingValue& v, std::size_t pairWords) {
  Cofactors m;
  if (u.n >= pairWords) {
    int64_t h = bitLength(u) - 128;
    auto pairFrom = [h](const WorkingValue& x) {
      return detail::joinWords(bitsFrom(x, h + 64), bitsFrom(x, h));
    };
    m = leadingSteps<DoubleWord>(pairFrom(u), pairFrom(v), DoubleWord{1} << 64);
  } else {
    int64_t h = bitLength(u) - 64;
    m = leadingSteps<Word>(bitsFrom(u, h), bitsFrom(v, h), 1);
  }
  if (m.steps == 0) {
    reduceByDivision(u, v);
  } else {
    applyCofactors(u, v, m);
  }
}

// The value of a working value below 2^128, stripped of its trailing zeros.
DoubleWord oddPartOf(const WorkingValue& x) {
  DoubleWord value = detail::joinWords(x.n > 1 ? wordOf(x, 1) : 0, wordOf(x, 0));
  return value >> countTrailingZeros128(value);
}

// ----- The binary loop ---------------------------------------------------------------

// The gcd of two odd values below 2^128: the binary passes on double words
// until both are below 2^127, then the binary loop. Each pass replaces the
// larger, x, by x - y stripped of its zeros: even and below 2^128 before,
// so odd and below 2^127 after.
DoubleWord oddGcd128(DoubleWord x, DoubleWord y) {
  const DoubleWord kWordLoopLimit = DoubleWord{1} << 127;
  while ((x | y) >= kWordLoopLimit) {
    if (x == y) return x;
    if (x < y) std::swap(x, y);
    x -= y;
    x >>= countTrailingZeros128(x);
  }
  return kernels::binaryGcdDD(x, y);
}

[[gnu::always_inline]] inline void assignDoubleWord(LimbVector& out, DoubleWord value) {
  out.resizeForOverwrite(4);
  out.resize(detail::storeDoubleWord(out.data(), value));
}

// The gcd of two working values whose gcd is odd, at least one of them
// wider than the binary loop, normalised. Lehmer rounds until v is zero
// (the gcd is then u) or both fit in 128 bits; there the odd parts go to the
// binary passes, which an odd gcd lets strip each value's own twos.
void oddGcdOfWords(LimbVector& out, WorkingValue u, WorkingValue v, std::size_t pairWords) {
  WorkingValue* pu = &u;
  WorkingValue* pv = &v;
  for (;;) {
    if (compare(*pu, *pv) < 0) std::swap(pu, pv);
    if (pv->n == 0) {
      out.resizeForOverwrite(2 * pu->n);
      kernels::copyToWords(out.data(), pu->w, 2 * pu->n);
      magnitude::normalize(out);
      return;
    }
    if (pu->n <= 2) break;
    lehmerRound(*pu, *pv, pairWords);
  }
  assignDoubleWord(out, oddGcd128(oddPartOf(*pu), oddPartOf(*pv)));
}

// out := odd·2^k: in the double word when it fits, else through the shift.
// Inlined: it ends every gcd of short values, whose whole cost is a few
// dozen instructions beside the binary loop.
[[gnu::always_inline]] inline void withPowerOfTwo(LimbVector& out, DoubleWord odd, int64_t k) {
  Word high = detail::highWord(odd);
  int leadingZeros =
      high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(detail::lowWord(odd));
  if (k <= leadingZeros) {
    assignDoubleWord(out, odd << static_cast<int>(k));
    return;
  }
  Limb limbs[4];
  std::size_t n = detail::storeDoubleWord(limbs, odd);
  magnitude::shiftLeft(out, {limbs, n}, static_cast<uint64_t>(k));
}

// Whether the n significant limbs at x hold a value below 2^127, the range of
// the binary loop.
bool fitsWordLoop(const Limb* x, std::size_t n) { return n < 4 || (n == 4 && x[3] < 0x80000000u); }

// The gcd of non-zero magnitudes, at least one of them wider than the
// binary loop, with word-pair Lehmer rounds from pairWords words on. Kept
// out of line: inlined, its working set would cost the binary loop's
// callers a longer prologue on every call.
[[gnu::noinline]] void gcdOfWideMagnitudes(LimbVector& out, Magnitude a, Magnitude b,
                                           std::size_t pairWords) {
  if (a.size <= 4 && b.size <= 4) {  // both below 2^128: no arrays needed
    DoubleWord u = load128(a.limbs, a.size), v = load128(b.limbs, b.size);
    int i = countTrailingZeros128(u), j = countTrailingZeros128(v);
    withPowerOfTwo(out, oddGcd128(u >> i, v >> j), std::min(i, j));
    return;
  }
  int64_t i = magnitude::trailingZeroBits(a), j = magnitude::trailingZeroBits(b);
  // Either value may come to hold the other's length, so each gets room for
  // the longer operand.
  std::size_t width = (std::max(a.size, b.size) + 1) / 2;
  magnitude::Scratch<magnitude::kGcdStackLimbs> block(4 * width);
  WorkingValue u{block.take(2 * width), 0}, v{block.take(2 * width), 0};
  u.n = kernels::copyToWords(u.w, a.limbs, a.size);
  v.n = kernels::copyToWords(v.w, b.limbs, b.size);
  trim(u);
  trim(v);
  shiftRightInPlace(u, i);
  shiftRightInPlace(v, j);
  int64_t k = std::min(i, j);
  if (k == 0) {
    oddGcdOfWords(out, u, v, pairWords);
    return;
  }
  LimbVector odd;
  oddGcdOfWords(odd, u, v, pairWords);
  magnitude::shiftLeft(out, {odd.data(), odd.size()}, static_cast<uint64_t>(k));
}

}  // namespace

void magnitude::gcd(LimbVector& out, Magnitude a, Magnitude b) {
  if (fitsWordLoop(a.limbs, a.size) && fitsWordLoop(b.limbs, b.size)) {
    DoubleWord u = load128(a.limbs, a.size), v = load128(b.limbs, b.size);
    int i = countTrailingZeros128(u), j = countTrailingZeros128(v);
    withPowerOfTwo(out, kernels::binaryGcdDD(u >> i, v >> j), std::min(i, j));
    return;
  }
  if (std::min(a.size, b.size) >= magnitude::kGcdLimbs) [[unlikely]] {
    magnitude::gcdByHalfGcd(out, a, b, magnitude::kGcdLimbs, magnitude::kBaseLimbs);
    return;
  }
  gcdOfWideMagnitudes(out, a, b, magnitude::kLehmerWordPairWords);
}

void magnitude::gcdLehmer(LimbVector& out, Magnitude a, Magnitude b, std::size_t pairWords) {
  gcdOfWideMagnitudes(out, a, b, pairWords);
}

}  // namespace bigints
