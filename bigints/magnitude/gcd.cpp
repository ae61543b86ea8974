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

// The value of the limbs x[0..n), n <= 4.
DoubleWord load128(const Limb* x, std::size_t n) {
  return detail::joinWords(detail::wordAt(x, n, 1), detail::wordAt(x, n, 0));
}

int countTrailingZeros128(DoubleWord x) {
  Word low = detail::lowWord(x);
  return low != 0 ? std::countr_zero(low) : 64 + std::countr_zero(detail::highWord(x));
}

// ----- Lehmer rounds on word vectors ----------------------------------------------

// A working value of the rounds: n significant words (the top one not zero)
// at w, in the scratch block of the call.
struct WorkingValue {
  Limb* w;
  std::size_t n;
};

Word wordOf(const WorkingValue& x, std::size_t i) { return loadPair(x.w + 2 * i); }

void trim(WorkingValue& x) {
  while (x.n > 0 && wordOf(x, x.n - 1) == 0) --x.n;
}

int compare(const WorkingValue& x, const WorkingValue& y) {
  if (x.n != y.n) return x.n < y.n ? -1 : 1;
  for (std::size_t i = x.n; i-- > 0;) {
    Word a = wordOf(x, i), b = wordOf(y, i);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// x := x >> count, for a count below x's bit length.
void shiftRightInPlace(WorkingValue& x, int64_t count) {
  auto words = static_cast<std::size_t>(count / 64);
  x.n -= words;
  kernels::shrVU(x.w, x.w + 2 * words, x.n, static_cast<unsigned>(count % 64));
  trim(x);
}

int64_t bitLength(const WorkingValue& x) {
  return 64 * static_cast<int64_t>(x.n) - std::countl_zero(wordOf(x, x.n - 1));
}

// floor(x / 2^h) mod 2^64: the 64 bits of x from bit h up, zeros past its top.
Word bitsFrom(const WorkingValue& x, int64_t h) {
  auto k = static_cast<std::size_t>(h / 64);
  int s = static_cast<int>(h % 64);
  Word low = k < x.n ? wordOf(x, k) : 0;
  Word high = k + 1 < x.n ? wordOf(x, k + 1) : 0;
  return s == 0 ? low : (low >> s) | (high << (64 - s));
}

// The cofactor matrix M of a run of Euclid steps on the leading words: with
// (a, b) the pair the steps reached, (û, v̂) = M·(a, b). Its entries are
// never negative and its determinant is (-1)^steps.
struct Cofactors {
  Word m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  int steps = 0;
};

// a = q·b + r for a >= b > 0. Most quotients are 1 or 2, which a
// subtraction finds in a fraction of the time of a divide.
Word euclidQuotient(Word a, Word b, Word& r) {
  r = a - b;
  if (r < b) return 1;
  r -= b;
  if (r < b) return 2;
  r = a % b;
  return a / b;
}

// The same for word pairs with b >= 2^64, so that q < 2^64. With d the
// leading 63 bits of b, b = d·2^k + (less than 2^k), the hardware divide of
// a / 2^k by d + 1 gives a q̂ <= q (as q̂·b < q̂·(d + 1)·2^k <= a), and
// q̂ < 2^64 (a < 2^64·b). It falls short of q by a few units at most, since
// d >= 2^62; the subtractions make it exact.
Word euclidQuotient(DoubleWord a, DoubleWord b, DoubleWord& r) {
  r = a - b;
  if (r < b) return 1;
  r -= b;
  if (r < b) return 2;
  int k = 65 - std::countl_zero(detail::highWord(b));
  Word d = static_cast<Word>(b >> k) + 1;
  DoubleWord top = a >> k;
  Word ignored;
  Word q = detail::divWW(detail::highWord(top), detail::lowWord(top), d, ignored);
  r = a - DoubleWord{q} * b;
  while (r >= b) {
    r -= b;
    ++q;
  }
  return q;
}

// Euclid's steps on leading parts û >= v̂ (one word, or a word pair), for as
// long as each new pair (a, b) keeps the cofactors below it ("A round's
// conditions" above): a >= m12 and b >= m21 at an even step count, a >= m22
// and b >= m11 at an odd one. Steps need a divisor of at least `least`, so
// that the new a is: then m11·a <= û and m21·a <= v̂ keep every entry below
// 2^64, and so does every quotient. The pass over the arrays also needs
// every entry below 2^63, which m11, the largest, tells.
template <typename T>
Cofactors leadingSteps(T a, T b, T least) {
  Cofactors m;
  while (b >= least) {
    T r;
    Word q = euclidQuotient(a, b, r);
    // The candidate matrix M·[q 1; 1 0] and the pair (b, r) it leads to.
    Word n11 = m.m11 * q + m.m12, n21 = m.m21 * q + m.m22;
    bool evenAfter = (m.steps & 1) != 0;
    bool safe = evenAfter ? (b >= m.m11 && r >= n21) : (b >= m.m21 && r >= n11);
    // n11 is the largest entry; the pass over the arrays needs them below 2^63.
    if (!safe || (n11 >> 63) != 0) break;
    m = {n11, m.m11, n21, m.m21, m.steps + 1};
    a = b;
    b = r;
  }
  return m;
}

// One word of p·s - q·t + carry, over words s and t of two arrays, for
// p, q < 2^63: the low word, with the carry into the next word left in
// carry. The carry out of a prefix of the arrays is the floor of its partial
// value over 2^64 per word, whose magnitude is below max(p, q) times that
// power, so it stays in [-2^63, 2^63); and |p·s - q·t + carry| < 2^127, so
// the double word taken modulo 2^128 holds it, its high word read as signed.
inline Word mulSubWord(Word p, Word s, Word q, Word t, int64_t& carry) {
  DoubleWord signedCarry =
      detail::joinWords(static_cast<Word>(carry >> 63), static_cast<Word>(carry));
  DoubleWord value = DoubleWord{p} * s - DoubleWord{q} * t + signedCarry;
  carry = static_cast<int64_t>(detail::highWord(value));
  return detail::lowWord(value);
}

// (u, v) := (a·u - b·v, d·v - c·u), or the negatives of both, over the n
// words of u and v, in place, for a, b, c, d < 2^63. The caller knows both
// results lie in [0, 2^(64n)), so they are computed modulo 2^(64n) and the
// carries out of the top word are dropped. Both chains run side by side, so
// each word is read once and written once.
template <bool kNegated>
void applyInverse(Limb* u, Limb* v, std::size_t n, Word a, Word b, Word c, Word d) {
  int64_t carryU = 0, carryV = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word ui = loadPair(u + 2 * i), vi = loadPair(v + 2 * i);
    storePair(u + 2 * i,
              kNegated ? mulSubWord(b, vi, a, ui, carryU) : mulSubWord(a, ui, b, vi, carryU));
    storePair(v + 2 * i,
              kNegated ? mulSubWord(c, ui, d, vi, carryV) : mulSubWord(d, vi, c, ui, carryV));
  }
}

// (u, v) := M⁻¹·(u, v) for u >= v: the full values after the steps M took on
// their leading words.
void applyCofactors(WorkingValue& u, WorkingValue& v, const Cofactors& m) {
  std::fill(v.w + 2 * v.n, v.w + 2 * u.n, Limb{0});  // v's words up to u's length
  // M⁻¹ = det·[m22 -m12; -m21 m11], det = (-1)^steps.
  if (m.steps % 2 == 0) {
    applyInverse<false>(u.w, v.w, u.n, m.m22, m.m12, m.m21, m.m11);
  } else {
    applyInverse<true>(u.w, v.w, u.n, m.m22, m.m12, m.m21, m.m11);
  }
  v.n = u.n;
  trim(u);
  trim(v);
}

Magnitude limbsOf(const WorkingValue& x) { return {x.w, 2 * x.n}; }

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

void assignDoubleWord(LimbVector& out, DoubleWord value) {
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
void withPowerOfTwo(LimbVector& out, DoubleWord odd, int64_t k) {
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
