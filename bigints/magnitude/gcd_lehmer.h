// Lehmer's rounds on word vectors, which the gcd (gcd.cpp, whose opening
// comment explains and proves them), the gcd with a cofactor
// (gcd_cofactor.cpp) and the Jacobi symbol (jacobi.cpp) share: working
// values of significant words, Euclid's steps on their leading words
// collected in a cofactor matrix, and the pass that applies the matrix's
// inverse to the whole values. The half-gcd (gcd_halfgcd.cpp) uses the
// pass's word step.
#ifndef BIGINTS_MAGNITUDE_GCD_LEHMER_H
#define BIGINTS_MAGNITUDE_GCD_LEHMER_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude::lehmer {

using detail::DoubleWord;
using detail::Limb;
using detail::loadPair;
using detail::storePair;
using detail::Word;

// Internal linkage, as the sources' own helpers: each source that includes
// this inlines them as it would its own.
namespace {

// A working value of the rounds: n significant words (the top one not zero)
// at w, in the scratch block of the call.
struct WorkingValue {
  Limb* w;
  std::size_t n;
};

[[maybe_unused]] Word wordOf(const WorkingValue& x, std::size_t i) {
  return detail::loadPair(x.w + 2 * i);
}

[[maybe_unused]] void trim(WorkingValue& x) {
  while (x.n > 0 && wordOf(x, x.n - 1) == 0) --x.n;
}

[[maybe_unused]] int compare(const WorkingValue& x, const WorkingValue& y) {
  if (x.n != y.n) return x.n < y.n ? -1 : 1;
  for (std::size_t i = x.n; i-- > 0;) {
    Word a = wordOf(x, i), b = wordOf(y, i);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// x := x >> count, for a count below x's bit length.
[[maybe_unused]] void shiftRightInPlace(WorkingValue& x, int64_t count) {
  auto words = static_cast<std::size_t>(count / 64);
  x.n -= words;
  kernels::shrVU(x.w, x.w + 2 * words, x.n, static_cast<unsigned>(count % 64));
  trim(x);
}

[[maybe_unused]] int64_t bitLength(const WorkingValue& x) {
  return 64 * static_cast<int64_t>(x.n) - std::countl_zero(wordOf(x, x.n - 1));
}

// floor(x / 2^h) mod 2^64: the 64 bits of x from bit h up, zeros past its top.
[[maybe_unused]] Word bitsFrom(const WorkingValue& x, int64_t h) {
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
[[maybe_unused]] Word euclidQuotient(Word a, Word b, Word& r) {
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
[[maybe_unused]] Word euclidQuotient(DoubleWord a, DoubleWord b, DoubleWord& r) {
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
// every entry below 2^63, which m11, the largest, tells. Each step that
// meets these is offered to accept(q), which may refuse it and so end the
// run (the Jacobi symbol follows the steps this way); the gcd accepts all.
struct AcceptEveryStep {
  bool operator()(Word /*quotient*/) const { return true; }
};
template <typename T, typename Accept = AcceptEveryStep>
Cofactors leadingSteps(T a, T b, T least, Accept accept = {}) {
  Cofactors m;
  while (b >= least) {
    T r;
    Word q = euclidQuotient(a, b, r);
    // The candidate matrix M·[q 1; 1 0] and the pair (b, r) it leads to.
    Word n11 = m.m11 * q + m.m12, n21 = m.m21 * q + m.m22;
    bool evenAfter = (m.steps & 1) != 0;
    bool safe = evenAfter ? (b >= m.m11 && r >= n21) : (b >= m.m21 && r >= n11);
    // n11 is the largest entry; the pass over the arrays needs them below 2^63.
    if (!safe || (n11 >> 63) != 0 || !accept(q)) break;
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
[[maybe_unused]] Word mulSubWord(Word p, Word s, Word q, Word t, int64_t& carry) {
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
[[maybe_unused]] void applyCofactors(WorkingValue& u, WorkingValue& v, const Cofactors& m) {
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

[[maybe_unused]] Magnitude limbsOf(const WorkingValue& x) { return {x.w, 2 * x.n}; }

}  // namespace

}  // namespace bigints::magnitude::lehmer

#endif  // BIGINTS_MAGNITUDE_GCD_LEHMER_H
