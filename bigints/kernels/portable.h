// The word kernels in portable C++: the reference implementation, built on
// every target and used wherever no hardware implementation applies (see
// kernels.h for the vocabulary and the contracts). Only 64-bit arithmetic
// and DoubleWord, so that these compile without __int128 as well.
#ifndef BIGINTS_KERNELS_PORTABLE_H
#define BIGINTS_KERNELS_PORTABLE_H

#include <bit>
#include <cstddef>
#include <cstring>

#include "bigints/detail/word.h"

namespace bigints::kernels::portable {

using detail::DoubleWord;
using detail::Limb;
using detail::loadPair;
using detail::storePair;
using detail::Word;

inline Word addWW(Word a, Word b, Word& carry) {
  DoubleWord t = DoubleWord{a} + b + carry;
  carry = detail::highWord(t);
  return detail::lowWord(t);
}

inline Word subWW(Word a, Word b, Word& borrow) {
  Word d = a - b;
  Word out = (a < b ? 1 : 0) | (d < borrow ? 1 : 0);
  d -= borrow;
  borrow = out;
  return d;
}

inline Word addVV(Limb* z, const Limb* x, const Limb* y, std::size_t n, Word carry) {
  for (std::size_t i = 0; i < n; ++i) {
    storePair(z + 2 * i, addWW(loadPair(x + 2 * i), loadPair(y + 2 * i), carry));
  }
  return carry;
}

inline Word subVV(Limb* z, const Limb* x, const Limb* y, std::size_t n, Word borrow) {
  for (std::size_t i = 0; i < n; ++i) {
    storePair(z + 2 * i, subWW(loadPair(x + 2 * i), loadPair(y + 2 * i), borrow));
  }
  return borrow;
}

inline Word mulAddVWW(Limb* z, const Limb* x, std::size_t n, Word y, Word r) {
  // Two words per step, so that the carries of neighbouring words overlap.
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    DoubleWord t0 = DoubleWord{loadPair(x + 2 * i)} * y + r;
    DoubleWord t1 = DoubleWord{loadPair(x + 2 * i + 2)} * y + detail::highWord(t0);
    storePair(z + 2 * i, detail::lowWord(t0));
    storePair(z + 2 * i + 2, detail::lowWord(t1));
    r = detail::highWord(t1);
  }
  if (i < n) {
    DoubleWord t = DoubleWord{loadPair(x + 2 * i)} * y + r;
    storePair(z + 2 * i, detail::lowWord(t));
    r = detail::highWord(t);
  }
  return r;
}

inline Word addMulVVW(Limb* z, const Limb* x, std::size_t n, Word y) {
  // Each step adds a product and two words, (2^64-1)^2 + 2·(2^64-1) =
  // 2^128 - 1 at most: one double word holds it.
  Word carry = 0;
  std::size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    DoubleWord p0 = DoubleWord{loadPair(x + 2 * i)} * y;
    DoubleWord p1 = DoubleWord{loadPair(x + 2 * i + 2)} * y;
    DoubleWord t0 = p0 + loadPair(z + 2 * i) + carry;
    DoubleWord t1 = p1 + loadPair(z + 2 * i + 2) + detail::highWord(t0);
    storePair(z + 2 * i, detail::lowWord(t0));
    storePair(z + 2 * i + 2, detail::lowWord(t1));
    carry = detail::highWord(t1);
  }
  if (i < n) {
    DoubleWord t = DoubleWord{loadPair(x + 2 * i)} * y + loadPair(z + 2 * i) + carry;
    storePair(z + 2 * i, detail::lowWord(t));
    carry = detail::highWord(t);
  }
  return carry;
}

inline Word doubleAddSquaresVV(Limb* z, const Limb* x, std::size_t n) {
  // Doubling shifts in the top bit of the word below; the squares come in
  // with a carry of at most 1 a word pair. The carry out is the bit shifted
  // out of the top plus the carry of the squares.
  Word shiftedIn = 0, carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word a = loadPair(z + 4 * i), b = loadPair(z + 4 * i + 2);
    Word xi = loadPair(x + 2 * i);
    DoubleWord square = DoubleWord{xi} * xi;
    DoubleWord low = DoubleWord{(a << 1) | shiftedIn} + detail::lowWord(square) + carry;
    DoubleWord high =
        DoubleWord{(b << 1) | (a >> 63)} + detail::highWord(square) + detail::highWord(low);
    shiftedIn = b >> 63;
    storePair(z + 4 * i, detail::lowWord(low));
    storePair(z + 4 * i + 2, detail::lowWord(high));
    carry = detail::highWord(high);
  }
  return shiftedIn + carry;
}

inline Word subMulVVW(Limb* z, const Limb* x, std::size_t n, Word y) {
  // With the running carry c below 2^64, z[i] - x[i]·y - c = z'[i] - c'·2^64
  // gives c' = ceil((x[i]·y + c - z[i]) / 2^64) <= 2^64 - 1.
  Word carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    DoubleWord p = DoubleWord{loadPair(x + 2 * i)} * y;
    Word zi = loadPair(z + 2 * i);
    Word lowProduct = detail::lowWord(p), rest = zi - lowProduct;
    Word next = detail::highWord(p) + (zi < lowProduct ? 1 : 0) + (rest < carry ? 1 : 0);
    storePair(z + 2 * i, rest - carry);
    carry = next;
  }
  return carry;
}

// The rows of the schoolbook product over fixed bounds, which the compiler
// unrolls in full.
inline void mulFourWords(Word* z, const Word* x, const Word* y) {
  Word r[8] = {};
#pragma GCC unroll 4
  for (std::size_t i = 0; i < 4; ++i) {
    Word carry = 0;
#pragma GCC unroll 4
    for (std::size_t j = 0; j < 4; ++j) {
      DoubleWord t = DoubleWord{x[i]} * y[j] + r[i + j] + carry;
      r[i + j] = detail::lowWord(t);
      carry = detail::highWord(t);
    }
    r[i + 4] = carry;
  }
  for (std::size_t i = 0; i < 8; ++i) z[i] = r[i];
}

// The top s bits of w at the bottom, and the low s bits of w at the top,
// for 0 <= s < 64: a shift by 64 - s split in two, so that s = 0 gives 0
// without the undefined shift by 64.
inline Word topBits(Word w, unsigned s) { return (w >> 1) >> (63 - s); }
inline Word lowBits(Word w, unsigned s) { return (w << 1) << (63 - s); }

// The words [i, words) of a limb shift left by s < 32, and the top limb;
// the shared tail of shlLU.
inline Limb shlLUFrom(Limb* z, const Limb* x, std::size_t n, unsigned s, std::size_t i) {
  std::size_t words = n / 2;
  for (; i < words; ++i) {
    storePair(z + 2 * i, (loadPair(x + 2 * i) << s) | topBits(loadPair(x + 2 * i - 2), s));
  }
  Word topPair = loadPair(x + 2 * words - 2);
  if (n % 2 == 0) return static_cast<Limb>(topBits(topPair, s));
  Word t = (Word{x[n - 1]} << s) | topBits(topPair, s);
  z[n - 1] = detail::lowLimb(t);
  return detail::highLimb(t);
}

// The first word of a limb shift left; false when n is a single limb,
// whose result is then in z[0] and out.
inline bool shlLUHead(Limb* z, const Limb* x, std::size_t n, unsigned s, Limb& out) {
  if (n / 2 == 0) {
    Word t = Word{x[0]} << s;
    z[0] = detail::lowLimb(t);
    out = detail::highLimb(t);
    return false;
  }
  storePair(z, loadPair(x) << s);
  return true;
}

inline Limb shlLU(Limb* z, const Limb* x, std::size_t n, unsigned s) {
  Limb out;
  if (!shlLUHead(z, x, n, s, out)) return out;
  return shlLUFrom(z, x, n, s, 1);
}

// z[0..n) = x[0..n) >> s for s < 32, n >= 1, without the bits shifted out:
// shrLU, and the tail of its vector twin.
inline void shrLUPairs(Limb* z, const Limb* x, std::size_t n, unsigned s) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 2) {
    storePair(z + i, (loadPair(x + i) >> s) | lowBits(loadPair(x + i + 2), s));
  }
  // One to three limbs remain; the top one has nothing above it.
  if (n - i == 1) {
    z[i] = x[i] >> s;
  } else if (n - i == 2) {
    storePair(z + i, loadPair(x + i) >> s);
  } else {
    Limb top = x[i + 2];
    storePair(z + i, (loadPair(x + i) >> s) | lowBits(top, s));
    z[i + 2] = top >> s;
  }
}

inline Limb shrLU(Limb* z, const Limb* x, std::size_t n, unsigned s) {
  Limb out = x[0] & ((Limb{1} << s) - 1);
  shrLUPairs(z, x, n, s);
  return out;
}

// The binary gcd of odd words: each pass forms t = v - u and b = u - v,
// and u, t := v, b when v < u; then u is the smaller value, t the
// magnitude of the difference and v that magnitude stripped of its zeros
// (those of b and t are the same). Both selects hang on the one comparison
// of u and v, which leaves the pass three dependent steps: subtract, select,
// shift. They compile to conditional moves, which the exchange wants: it is
// as likely as not, and a mispredicted branch costs more than the pass.
// g++'s path splitting, at -O3, would duplicate the end of the pass into
// both arms and restore the branch, so it is off for this function.
#if defined(__GNUC__) && !defined(__clang__)
#define BIGINTS_WITHOUT_PATH_SPLITTING [[gnu::optimize("no-split-paths")]]
#else
#define BIGINTS_WITHOUT_PATH_SPLITTING
#endif
BIGINTS_WITHOUT_PATH_SPLITTING inline Word binaryGcdW(Word u, Word v) {
  Word t = v - u;
  while (t != 0) {
    int zeros = std::countr_zero(t);
    Word b = u - v;
    bool vBelow = v < u;
    u = vBelow ? v : u;
    t = vBelow ? b : t;
    v = t >> zeros;
    t = v - u;
  }
  return u;
}

// The passes on double words while either value has a high word. The
// smaller value and the magnitude of the difference are two minima, since
// of v - u and u - v taken modulo 2^128 the magnitude is the smaller: both
// compilers render minima of double words without a branch, where they
// branch on a select of four words.
inline DoubleWord binaryGcdDD(DoubleWord u, DoubleWord v) {
  while (detail::highWord(u | v) != 0) {
    DoubleWord t = v - u, b = u - v;
    u = u < v ? u : v;
    t = t < b ? t : b;
    Word low = detail::lowWord(t), high = detail::highWord(t);
    if (low != 0) [[likely]] {
      int zeros = std::countr_zero(low);
      v = detail::joinWords(high >> zeros, (low >> zeros) | ((high << 1) << (63 - zeros)));
    } else if (high != 0) {
      v = high >> std::countr_zero(high);
    } else {
      return u;  // u = v, both wide
    }
  }
  return binaryGcdW(detail::lowWord(u), detail::lowWord(v));
}

#undef BIGINTS_WITHOUT_PATH_SPLITTING

// ----- Squares (kept apart from the kernels above) ----------------------------

// z[0..8) = x[0..4)^2: the six cross products x[i]·x[j], i < j, once, the
// sum doubled, and the four squares on the diagonal.
inline void squareFourWords(Word* z, const Word* x) {
  Word t[8] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    Word carry = 0;
    for (std::size_t j = i + 1; j < 4; ++j) {
      DoubleWord p = DoubleWord{x[i]} * x[j] + t[i + j] + carry;
      t[i + j] = detail::lowWord(p);
      carry = detail::highWord(p);
    }
    t[i + 4] = carry;
  }
  Word carry = 0;  // the doubling's bit and the diagonal's word, below 2^65 together
  for (std::size_t i = 0; i < 4; ++i) {
    DoubleWord square = DoubleWord{x[i]} * x[i];
    DoubleWord low = (DoubleWord{t[2 * i]} << 1) + detail::lowWord(square) + carry;
    DoubleWord high =
        (DoubleWord{t[2 * i + 1]} << 1) + detail::highWord(square) + detail::highWord(low);
    z[2 * i] = detail::lowWord(low);
    z[2 * i + 1] = detail::lowWord(high);
    carry = detail::highWord(high);
  }
}

}  // namespace bigints::kernels::portable

#endif  // BIGINTS_KERNELS_PORTABLE_H
