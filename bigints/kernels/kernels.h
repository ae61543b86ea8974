// The word kernels: loops over limb arrays with no allocation, no signs and
// no normalisation. The magnitude algorithms (magnitude/magnitude.h) size
// their results and call in; nothing here knows about BigInt.
//
// Vocabulary. Limb is 32 bits, Word 64 bits, DoubleWord 128 (detail/word.h).
// A kernel's name says what it computes on which shapes, in one grammar:
//   V  a vector of words: n words held as 2n limbs at a Limb pointer, each
//      word the limb pair at an even offset from it (loadPair, storePair);
//   L  a vector of limbs: n limbs at a Limb pointer;
//   W  one word (in an L kernel: one limb);
//   D  one double word;
//   U  a shift count in bits.
// So addVV adds two word vectors, addVW adds a word to one, mulAddVWW is a
// vector times a word plus a word, addMulVVW adds a vector times a word to
// another, shlVU shifts a vector left, divWVW divides a word and a vector
// (a double-width dividend) by a word.
//
// Unless a kernel says otherwise: z may be the same array as x or y (every
// word is read before the word at its index is written), but must not
// overlap them otherwise; carries and borrows are 0 or 1; lengths may be 0.
//
// Two implementations: the portable C++ of kernels_portable.h, always
// built, and the x86-64 one of kernels_x86_64.h for the kernels where the
// hardware does better. The x86-64 one is used when the target is x86-64
// and the build is not configured with BIGINTS_PORTABLE (the CMake option);
// tests/kernels_test.cpp runs both over the same tables.
#ifndef BIGINTS_KERNELS_H
#define BIGINTS_KERNELS_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bigints/detail/word.h"
#include "bigints/kernels/portable.h"
#include "bigints/kernels/x86_64.h"

namespace bigints::kernels {

using detail::DoubleWord;
using detail::kLimbBits;
using detail::Limb;
using detail::loadPair;
using detail::storePair;
using detail::Word;

#if BIGINTS_X86_64
namespace chosen = x86_64;
#else
namespace chosen = portable;
#endif

// a + b + carry; carry becomes the carry out.
using chosen::addWW;
// a - b - borrow; borrow becomes the borrow out.
using chosen::subWW;
// z[0..n) = x[0..n) + y[0..n) + carry; returns the carry out.
using chosen::addVV;
// z[0..n) = x[0..n) - y[0..n) - borrow; returns the borrow out.
using chosen::subVV;
// z[0..n) = x[0..n)·y + r; returns the top word of the result.
using chosen::mulAddVWW;
// z[0..n) += x[0..n)·y; returns the carry word, which cannot overflow.
// z must not overlap x.
using chosen::addMulVVW;
// z[0..n) -= x[0..n)·y modulo 2^(64n); returns the amount still to be
// taken from the word above z, a word. z must not overlap x.
using chosen::subMulVVW;
// z[0..2n) = 2·z[0..2n) + the sum of x[i]^2·2^(128i) over i < n: the
// doubled cross products of a square and its diagonal; returns the carry
// out, 0 to 2. z must not overlap x.
using chosen::doubleAddSquaresVV;
// The gcd of odd u and v below 2^127 by the binary method ("The binary
// loop" in gcd.cpp).
using chosen::binaryGcdDD;
// z[0..8) = x[0..4)·y[0..4), all three arrays of words (not limbs) in
// local storage: the product of two four-word numbers. z must not overlap
// x or y.
using chosen::mulFourWords;
// z[0..8) = x[0..4)^2, as mulFourWords(z, x, x). z must not overlap x.
using chosen::squareFourWords;
// z[0..n) = x[0..n) << s in limbs, 0 <= s < 32, n >= 1; returns the bits
// shifted out of the top limb. z and x must not overlap.
using chosen::shlLU;
// z[0..n) = x[0..n) >> s in limbs, 0 <= s < 32, n >= 1; returns the bits
// shifted out at the bottom, in the low s bits. z and x must not overlap.
using chosen::shrLU;

// ---------------------------------------------------------------------------
// Kernels with one implementation
// ---------------------------------------------------------------------------

// z[0..n) = x[0..n) + y, y any word; returns the carry out. Once the carry
// is spent the rest is a copy (none when z is x).
inline Word addVW(Limb* z, const Limb* x, std::size_t n, Word y) {
  std::size_t i = 0;
  for (; i < n && y != 0; ++i) {
    Word sum = loadPair(x + 2 * i) + y;
    y = sum < y ? 1 : 0;
    storePair(z + 2 * i, sum);
  }
  if (z != x && i < n) std::memcpy(z + 2 * i, x + 2 * i, (n - i) * sizeof(Word));
  return y;
}

// z[0..n) = x[0..n) - y, y any word; returns the borrow out, as addVW.
inline Word subVW(Limb* z, const Limb* x, std::size_t n, Word y) {
  std::size_t i = 0;
  for (; i < n && y != 0; ++i) {
    Word w = loadPair(x + 2 * i);
    storePair(z + 2 * i, w - y);
    y = w < y ? 1 : 0;
  }
  if (z != x && i < n) std::memcpy(z + 2 * i, x + 2 * i, (n - i) * sizeof(Word));
  return y;
}

// z[0..n) = x[0..n) << s, 0 <= s < 64, n >= 1; returns the bits shifted out
// at the top. Walks down from the top, so z may be x.
inline Word shlVU(Limb* z, const Limb* x, std::size_t n, unsigned s) {
  if (s == 0) {
    if (z != x) std::memmove(z, x, n * sizeof(Word));
    return 0;
  }
  Word out = loadPair(x + 2 * (n - 1)) >> (64 - s);
  for (std::size_t i = n - 1; i > 0; --i) {
    storePair(z + 2 * i, (loadPair(x + 2 * i) << s) | (loadPair(x + 2 * i - 2) >> (64 - s)));
  }
  storePair(z, loadPair(x) << s);
  return out;
}

// z[0..n) = x[0..n) >> s, 0 <= s < 64, n >= 1; the low s bits go. Walks up
// from the bottom, so z may be x or start below it.
inline void shrVU(Limb* z, const Limb* x, std::size_t n, unsigned s) {
  if (s == 0) {
    if (z != x) std::memmove(z, x, n * sizeof(Word));
    return;
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    storePair(z + 2 * i, (loadPair(x + 2 * i) >> s) | (loadPair(x + 2 * i + 2) << (64 - s)));
  }
  storePair(z + 2 * (n - 1), loadPair(x + 2 * (n - 1)) >> s);
}

// q[0..n) = (r·2^(64n) + x[0..n)) div d, from the top down, one hardware
// division per word; returns the remainder. r < d. q may be x.
inline Word divWVW(Limb* q, Word r, const Limb* x, std::size_t n, Word d) {
  for (std::size_t i = n; i-- > 0;)
    storePair(q + 2 * i, detail::divWW(r, loadPair(x + 2 * i), d, r));
  return r;
}

// z[0..n) = x[0..n) + y in limbs, y any word below 2^32 or a carry; runs
// over every limb and returns the carry out of the top one.
inline Limb addLW(Limb* z, const Limb* x, std::size_t n, Word y) {
  for (std::size_t i = 0; i < n; ++i) {
    y += x[i];
    z[i] = detail::lowLimb(y);
    y >>= kLimbBits;
  }
  return detail::lowLimb(y);
}

// z[0..n) = x[0..n) - y in limbs, y any limb; runs over every limb and
// returns the borrow out of the top one.
inline Limb subLW(Limb* z, const Limb* x, std::size_t n, Limb y) {
  for (std::size_t i = 0; i < n; ++i) {
    Word t = Word{x[i]} - y;
    z[i] = detail::lowLimb(t);
    y = detail::highLimb(t) & 1;
  }
  return y;
}

// z[0..n) = x[0..n)·y + r in limbs; returns the top limb of the result.
// Each step stays below (2^32-1)^2 + 2·(2^32-1) < 2^64.
inline Limb mulAddLWW(Limb* z, const Limb* x, std::size_t n, Limb y, Limb r) {
  Word t = r;
  for (std::size_t i = 0; i < n; ++i) {
    t += Word{x[i]} * y;
    z[i] = detail::lowLimb(t);
    t >>= kLimbBits;
  }
  return detail::lowLimb(t);
}

// d⁻¹ modulo 2^64 for an odd d. x0 = 3d XOR 2 is its inverse modulo 2^5,
// so d·x0 = 1 - e with e = 0 modulo 2^5, and x0·(1 + e)(1 + e²)(1 + e⁴)(1 +
// e⁸) times d is 1 - e^16, which is 1 modulo 2^80. The powers of e and the
// partial products form side by side, so the latency is one product and
// an addition per factor where Newton's steps take two products each.
constexpr Word inverseModWord(Word d) noexcept {
  Word x = (3 * d) ^ 2;
  Word e = 1 - d * x;
  Word e2 = e * e;
  x += x * e;
  Word e4 = e2 * e2;
  x += x * e2;
  Word e8 = e4 * e4;
  x += x * e4;
  x += x * e8;
  return x;
}

// The reciprocal of a word d with its top bit set: floor((2^128 - 1) / d)
// - 2^64, which divPreinvWW multiplies by in place of dividing.
inline Word reciprocalW(Word d) {
  Word r;
  return detail::divWW(~d, ~Word{0}, d, r);
}

// (u1·2^64 + u0) div d for u1 < d, d with its top bit set and v its
// reciprocalW, with the remainder in rem: two products and two corrections
// (Möller and Granlund's division by an invariant word) instead of a
// hardware division.
inline Word divPreinvWW(Word u1, Word u0, Word d, Word v, Word& rem) {
  DoubleWord q = DoubleWord{v} * u1 + detail::joinWords(u1, u0);
  Word q1 = detail::highWord(q) + 1, q0 = detail::lowWord(q);
  Word r = u0 - q1 * d;
  if (r > q0) {
    --q1;
    r += d;
  }
  if (r >= d) [[unlikely]] {
    ++q1;
    r -= d;
  }
  rem = r;
  return q1;
}

// The limbs from which divLW runs the remainder chain (divLWChained) in place of the reciprocal's
// chain: below it the chain's constants cost more than its steps save. g++ compiles the
// reciprocal chain's first correction as a branch, which the predictor learns on a repeated
// operand, so its short form stays ahead for longer than clang++'s conditional move.
#if defined(__clang__)
inline constexpr std::size_t kChainedDivisionLimbs = 32;
#else
inline constexpr std::size_t kChainedDivisionLimbs = 192;
#endif
// The same for the remainder alone, which needs neither the digits nor the inverse.
inline constexpr std::size_t kChainedRemainderLimbs = 32;
// The words from which the remainder chain takes eight words a step, whose further constants
// cost more than the steps save on shorter operands.
inline constexpr std::size_t kEightWordRemainderWords = 24;
// The dividend limbs from which a remainder alone by a divisor of two limbs runs the chain of
// modLimbsByWord in place of the long division's digit steps.
inline constexpr std::size_t kChainedWordRemainderLimbs = 32;

// divLW's short form: the limbs are divided a word at a time by d shifted to a set top bit (the
// dividend shifted with it on the fly, so the quotient is the same and the remainder comes out
// shifted), with the divisor's reciprocal. Each word's remainder waits on the previous one's
// two products and corrections.
inline Limb divLWByReciprocal(Limb* q, const Limb* x, std::size_t n, Limb d) {
  if (n == 0) return 0;
  auto s = static_cast<unsigned>(std::countl_zero(Word{d}));  // 32 to 63
  Word dn = Word{d} << s, v = reciprocalW(dn);
  std::size_t words = (n + 1) / 2;
  Word high = detail::wordAt(x, n, words - 1);
  Word r = high >> (64 - s);  // below 2^s <= dn
  for (std::size_t i = words; i-- > 0;) {
    Word low = i > 0 ? loadPair(x + 2 * (i - 1)) : 0;
    Word digit = divPreinvWW(r, (high << s) | (low >> (64 - s)), dn, v, r);
    if (q == nullptr) {
      // the remainder alone
    } else if (2 * i + 1 < n) {
      storePair(q + 2 * i, digit);
    } else {
      q[2 * i] = detail::lowLimb(digit);  // the top half of an odd count's top word is 0
    }
    high = low;
  }
  return detail::lowLimb(r >> s);
}

// divLW's long form, for d < 2^32, d >= 9 and odd, or d >= 17 when q is null; words taken two
// at a time (four for the remainder alone). With B = 2^64, the words above a pair leave a value
// congruent to a·B + b modulo d, and taking in the pair w1·B + w0 makes it a·(B^3 mod d) +
// b·(B^2 mod d) + w1·(B mod d) + w0: three independent products and an addition per pair, the
// whole of the chain that runs along the operand. From a < 2^35 the sum stays below 2^97 + 2^68,
// so a stays below 2^35; four words a step, with B^4 and B^5 mod d, the sum stays below
// 2^98 + 2^68, and so does a; eight words a step (the remainder alone, on long operands), with
// B^8 and B^9 mod d, below 2^99 + 2^68, so a stays below 2^36 and is reduced modulo d once at
// the end. Each step sums its new words' products first and takes the state's two products
// last, so that from one step to the next the chain is one product and two additions. Off the
// chain, a state's true remainder r comes from a·(B mod d) + b, below 2^68, by the reciprocal of d
// shifted to a set top bit. And since the pair less r is the pair's two quotient digits times d
// modulo B^2, the digits are (w1·B + w0 - r) times the inverse of d modulo B^2: products that
// nothing waits on.
inline Limb divLWChained(Limb* q, const Limb* x, std::size_t n, Limb d) {
  auto s = static_cast<unsigned>(std::countl_zero(Word{d}));  // 32 to 60
  Word dn = Word{d} << s, v = reciprocalW(dn);
  auto reduce = [&](Word u1, Word u0) {  // (u1·B + u0) mod d for u1 < d: the remainder alone
    u1 = (u1 << s) | (u0 >> (64 - s));
    u0 <<= s;
    DoubleWord e = DoubleWord{v} * u1 + detail::joinWords(u1, u0);
    Word r = u0 - (detail::highWord(e) + 1) * dn;
    r += dn & (Word{0} - Word{r > detail::lowWord(e)});  // a mask: as likely as not
    if (r >= dn) [[unlikely]]
      r -= dn;
    return r >> s;
  };
  Word c1 = reduce(1, 0), c2 = reduce(c1, 0), c3 = reduce(c2, 0);  // B^k mod d
  Word inverse = q != nullptr ? inverseModWord(d) : 0;
  // The high word of the inverse modulo B^2: d·inverse = 1 + t·B, so it is -t·inverse.
  Word inverseHigh = Word{0} - detail::highWord(DoubleWord{d} * inverse) * inverse;
  // a·B + b with a < 2^35 to its true remainder: a·c1 + b is below 2^68, its top word below
  // 16 < d (below 8 < d when digits are formed: pairs alone keep a below 2^34).
  auto remainderOf = [&](Word a, Word b) {
    DoubleWord t = DoubleWord{a} * c1 + b;
    return reduce(detail::highWord(t), detail::lowWord(t));
  };
  std::size_t words = (n + 1) / 2;
  Word a = 0, b = 0;
  std::size_t i = words;
  if (words % 2 != 0) {  // the top word alone
    --i;
    Word w = detail::wordAt(x, n, i);
    b = w;
    Word digit = (w - remainderOf(0, w)) * inverse;
    if (q != nullptr) {
      if (2 * i + 1 < n) {
        storePair(q + 2 * i, digit);
      } else {
        q[2 * i] = detail::lowLimb(digit);  // the top half of an odd count's top word is 0
      }
    }
  }
  if (q == nullptr) {
    auto pair = [&](Word w1, Word w0) {
      DoubleWord state = DoubleWord{a} * c3 + DoubleWord{b} * c2 + DoubleWord{w1} * c1 + w0;
      a = detail::highWord(state);
      b = detail::lowWord(state);
    };
    if (n % 2 != 0 && words % 2 == 0) {  // the top pair, its top word the top limb alone
      i -= 2;
      pair(x[2 * i + 2], loadPair(x + 2 * i));
    }
    for (; i % 4 != 0; i -= 2) pair(loadPair(x + 2 * i - 2), loadPair(x + 2 * i - 4));
    // Products of two constants stay below d^2 < 2^64: the further powers come from a tree of
    // them, a few reductions deep, not from a chain of reductions.
    auto times = [&](Word u, Word w) { return reduce(0, u * w); };
    Word c4 = times(c2, c2), c5 = times(c2, c3);
    auto four = [&](const Limb* w) {  // the words w[0..8) in limbs
      // The new words' terms first, the state's last: the chain from one step to the next is
      // then one product and two additions.
      DoubleWord terms = DoubleWord{loadPair(w + 6)} * c3 + DoubleWord{loadPair(w + 4)} * c2 +
                         (DoubleWord{loadPair(w + 2)} * c1 + loadPair(w));
      DoubleWord state = DoubleWord{a} * c5 + (DoubleWord{b} * c4 + terms);
      a = detail::highWord(state);
      b = detail::lowWord(state);
    };
    bool eights = i >= kEightWordRemainderWords;
    for (; i % 8 != 0 || (!eights && i > 0); i -= 4) four(x + 2 * i - 8);
    if (eights) {
      Word c6 = times(c3, c3), c7 = times(c3, c4), c8 = times(c4, c4), c9 = times(c4, c5);
      for (; i > 0; i -= 8) {
        const Limb* w = x + 2 * i - 16;
        DoubleWord high = DoubleWord{loadPair(w + 14)} * c7 + DoubleWord{loadPair(w + 12)} * c6 +
                          (DoubleWord{loadPair(w + 10)} * c5 + DoubleWord{loadPair(w + 8)} * c4);
        DoubleWord low = DoubleWord{loadPair(w + 6)} * c3 + DoubleWord{loadPair(w + 4)} * c2 +
                         (DoubleWord{loadPair(w + 2)} * c1 + loadPair(w));
        DoubleWord state = DoubleWord{a} * c9 + (DoubleWord{b} * c8 + (high + low));
        a = detail::highWord(state);
        b = detail::lowWord(state);
      }
      a = reduce(0, a);
    }
    return detail::lowLimb(remainderOf(a, b));
  }
  while (i > 0) {
    i -= 2;
    Word w0 = loadPair(x + 2 * i);
    Word w1 = 2 * i + 3 < n ? loadPair(x + 2 * i + 2) : x[2 * i + 2];
    DoubleWord state = DoubleWord{a} * c3 + DoubleWord{b} * c2 + DoubleWord{w1} * c1 + w0;
    a = detail::highWord(state);
    b = detail::lowWord(state);
    if (q != nullptr) {
      Word r = remainderOf(a, b);
      DoubleWord y = detail::joinWords(w1, w0) - r;
      Word y0 = detail::lowWord(y), y1 = detail::highWord(y);
      DoubleWord digits = DoubleWord{y0} * inverse;
      Word high = detail::highWord(digits) + y0 * inverseHigh + y1 * inverse;
      storePair(q + 2 * i, detail::lowWord(digits));
      if (2 * i + 3 < n) {
        storePair(q + 2 * i + 2, high);
      } else {
        q[2 * i + 2] = detail::lowLimb(high);
      }
    }
  }
  return detail::lowLimb(remainderOf(a, b));
}

// q[0..n) = x[0..n) div d in limbs, from the top down; returns x mod d.
// d != 0; q may be x, or null for the remainder alone.
inline Limb divLW(Limb* q, const Limb* x, std::size_t n, Limb d) {
  bool chained = q == nullptr ? n >= kChainedRemainderLimbs && d >= 17
                              : n >= kChainedDivisionLimbs && d >= 9 && d % 2 != 0;
  if (!chained) return divLWByReciprocal(q, x, n, d);
  return divLWChained(q, x, n, d);
}

// x[0..n) mod d in limbs, n >= 1, for a divisor of two limbs, d >= 2^32, without the quotient. With
// B = 2^64 and c_k = B^k mod d, the words above the current ones leave a state t2·B^2 + t1·B +
// t0 congruent to them modulo d, t2 a small count. Taking in four words w3..w0 makes it
// t2·c6 + t1·c5 + t0·c4 + w3·c3 + w2·c2 + w1·c1 + w0, summed into three words: five products
// below B^2, one below 6·B and a word keep the sum below 5·B^2 + 8·B, so t2 stays at 5 or less.
// The products of the new words are summed first, the state's last: from one step to the next
// the chain is one product and a three-word addition, and no reduction runs along the operand.
// Out of line: inlined into the division's dispatcher, it slows the short remainders by one limb
// that share the dispatcher's frame.
[[gnu::noinline]] inline Word modLimbsByWord(const Limb* x, std::size_t n, Word d) {
  // (u1·B + u0) mod d for u1 < d, by the reciprocal of d shifted to a set top bit.
  auto s = static_cast<unsigned>(std::countl_zero(d));  // 0 to 31
  Word dn = d << s, v = reciprocalW(dn);
  auto reduce = [&](Word u1, Word u0) {
    Word r;
    static_cast<void>(divPreinvWW((u1 << s) | ((u0 >> 1) >> (63 - s)), u0 << s, dn, v, r));
    return r >> s;
  };
  auto times = [&](Word a, Word b) {  // a·b mod d for a, b < d
    DoubleWord p = DoubleWord{a} * b;
    return reduce(detail::highWord(p), detail::lowWord(p));
  };
  // The powers from a tree of products, a few reductions deep.
  Word c[7];
  c[1] = reduce(1, 0);
  c[2] = times(c[1], c[1]);
  c[3] = times(c[1], c[2]);
  c[4] = times(c[2], c[2]);
  c[5] = times(c[2], c[3]);
  c[6] = times(c[3], c[3]);
  Word t2 = 0, t1 = 0, t0 = 0;
  auto add = [](DoubleWord& sum, Word& top, DoubleWord term) {
    sum += term;
    top += Word{sum < term};
  };
  std::size_t i = (n + 1) / 2;
  auto one = [&](Word w) {  // t2·c3 + t1·c2 + t0·B + w: below 2·B^2 + 6·B
    DoubleWord sum = detail::joinWords(t0, w);
    Word top = 0;
    add(sum, top, DoubleWord{t1} * c[2]);
    add(sum, top, DoubleWord{t2} * c[3]);
    t2 = top;
    t1 = detail::highWord(sum);
    t0 = detail::lowWord(sum);
  };
  one(detail::wordAt(x, n, --i));  // the top word, the top limb alone for an odd count
  for (; i % 4 != 0;) one(loadPair(x + 2 * --i));
  for (; i > 0; i -= 4) {
    const Limb* w = x + 2 * i - 8;
    DoubleWord sum = DoubleWord{loadPair(w + 2)} * c[1] + loadPair(w);  // below B^2
    Word top = 0;
    add(sum, top, DoubleWord{loadPair(w + 4)} * c[2]);
    add(sum, top, DoubleWord{loadPair(w + 6)} * c[3]);
    add(sum, top, DoubleWord{t2} * c[6]);
    add(sum, top, DoubleWord{t0} * c[4]);
    add(sum, top, DoubleWord{t1} * c[5]);
    t2 = top;
    t1 = detail::highWord(sum);
    t0 = detail::lowWord(sum);
  }
  return reduce(reduce(t2, t1), t0);  // t2 <= 5 < d
}

// The order of two n-limb magnitudes, from the top: the difference of the
// first differing limbs, or 0.
inline int64_t cmpLL(const Limb* x, const Limb* y, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    if (x[i] != y[i]) return int64_t{x[i]} - int64_t{y[i]};
  }
  return 0;
}

// z[0..n) = x[0..n) + y[0..m) in limbs, m <= n, the carry run through every
// limb of x above y; returns the carry out of the top limb. The pairs
// common to both go through one carry chain; an odd top limb of y joins the
// next pair of x as a pair with a zero high half; above it the carry runs
// until it is spent and the rest of x is copied. Pairs stay at even limb
// offsets (see detail/word.h on store forwarding).
inline Limb addLL(Limb* z, const Limb* x, std::size_t n, const Limb* y, std::size_t m) {
  std::size_t i = m & ~std::size_t{1};
  Word carry = addVV(z, x, y, i / 2, 0);
  Word yPair = i < m ? y[i] : 0;
  std::size_t pairsEnd = n & ~std::size_t{1};
  if (i < pairsEnd) {
    storePair(z + i, addWW(loadPair(x + i), yPair, carry));
    yPair = 0;
    i += 2;
    carry = addVW(z + i, x + i, (pairsEnd - i) / 2, carry);
    i = pairsEnd;
  }
  if (i < n) {
    Word t = Word{x[i]} + yPair + carry;
    z[i] = detail::lowLimb(t);
    carry = t >> kLimbBits;
  }
  return detail::lowLimb(carry);
}

// z[0..n) = x[0..n) - y[0..m) in limbs, m <= n, as addLL; returns the
// borrow out of the top limb.
inline Limb subLL(Limb* z, const Limb* x, std::size_t n, const Limb* y, std::size_t m) {
  std::size_t i = m & ~std::size_t{1};
  Word borrow = subVV(z, x, y, i / 2, 0);
  Word yPair = i < m ? y[i] : 0;
  std::size_t pairsEnd = n & ~std::size_t{1};
  if (i < pairsEnd) {
    storePair(z + i, subWW(loadPair(x + i), yPair, borrow));
    yPair = 0;
    i += 2;
    borrow = subVW(z + i, x + i, (pairsEnd - i) / 2, borrow);
    i = pairsEnd;
  }
  if (i < n) {
    Word t = Word{x[i]} - yPair - borrow;
    z[i] = detail::lowLimb(t);
    borrow = detail::highLimb(t) & 1;
  }
  return detail::lowLimb(borrow);
}

// ---------------------------------------------------------------------------
// Lengths and copies
// ---------------------------------------------------------------------------

// The length of x[0..n) without its zero limbs at the top: 0 when every
// limb is zero.
inline std::size_t significantLimbs(const Limb* x, std::size_t n) {
  while (n > 0 && x[n - 1] == 0) --n;
  return n;
}

// The number of significant limbs of the value w[0] + w[1]·2^64 + ... of
// `words` words in a local array, at least 1 (for zero).
inline std::size_t significantLimbsOfWords(const Word* w, std::size_t words) {
  std::size_t top = words;
  while (top > 1 && w[top - 1] == 0) --top;
  return 2 * (top - 1) + (detail::highLimb(w[top - 1]) != 0 ? 2 : 1);
}

// z[0..2·ceil(n/2)) = x[0..n) with a zero limb on top when n is odd: limbs
// as whole words, copied word by word (see detail/word.h). Returns the
// number of words.
inline std::size_t copyToWords(Limb* z, const Limb* x, std::size_t n) {
  for (std::size_t i = 0; i + 2 <= n; i += 2) {
    Word w = loadPair(x + i);
    detail::keepInRegister(w);
    storePair(z + i, w);
  }
  if (n % 2 != 0) storePair(z + n - 1, x[n - 1]);
  return (n + 1) / 2;
}

// The words of x[0..n) into a local array, the top word zero-extended when
// n is odd, word by word; returns the word count.
inline std::size_t loadWords(Word* w, const Limb* x, std::size_t n) {
  for (std::size_t i = 0; i < n / 2; ++i) {
    Word v = loadPair(x + 2 * i);
    detail::keepInRegister(v);
    w[i] = v;
  }
  if (n % 2 != 0) w[n / 2] = x[n - 1];
  return (n + 1) / 2;
}

// x[0..n) from the words of a local array, low limb first; n may be odd,
// the top limb of the last word then dropped.
inline void storeWords(Limb* x, const Word* w, std::size_t n) {
  for (std::size_t i = 0; i < n / 2; ++i) storePair(x + 2 * i, w[i]);
  if (n % 2 != 0) x[n - 1] = detail::lowLimb(w[n / 2]);
}

}  // namespace bigints::kernels

// ---------------------------------------------------------------------------
// Montgomery's reduction by rows (kernels/montgomery.h)
// ---------------------------------------------------------------------------

#include "bigints/kernels/montgomery.h"

namespace bigints::kernels {

// For t[0..2n), an odd m[0..n) and inverse = -1/m mod 2^64: n rows that
// make the low n words of t zero by adding multiples of m, leaving t/2^(64n)
// in t[n..2n) plus the returned carry bit, 0 or 1. t must not overlap m.
using chosen::montgomeryRedcVVW;

}  // namespace bigints::kernels

#endif  // BIGINTS_KERNELS_H
