// The word steps of the Toom splits (multiply_toom.cpp): sums, differences, halving and exact
// division of values held in two's complement over a fixed number of 64-bit words. Internal to the
// library.
//
// The Toom interpolations go through intermediate values that may be
// negative. Each is held modulo 2^(64·n) for an n wide enough for its
// magnitude, so that a subtraction is the plain word loop, a halving an
// arithmetic shift, and an exact division by an odd d a multiplication by
// the inverse of d modulo the word base, word by word from the bottom.
#ifndef BIGINTS_MAGNITUDE_TOOM_STEPS_H
#define BIGINTS_MAGNITUDE_TOOM_STEPS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bigints/kernels/kernels.h"

namespace bigints::magnitude::toom {

using kernels::Word;
using Limb = kernels::Limb;

inline Limb* words(Limb* p, std::size_t n) { return p + 2 * n; }
inline const Limb* words(const Limb* p, std::size_t n) { return p + 2 * n; }

inline void copyWords(Limb* r, const Limb* x, std::size_t n) {
  std::memcpy(r, x, n * sizeof(Word));
}

inline void zeroWords(Limb* r, std::size_t n) { std::memset(r, 0, n * sizeof(Word)); }

// r[0..rn) += a[0..an), an <= rn, modulo 2^(64·rn).
inline void addInto(Limb* r, std::size_t rn, const Limb* a, std::size_t an) {
  Word carry = kernels::addVV(r, r, a, an, 0);
  kernels::addVW(words(r, an), words(r, an), rn - an, carry);
}

// r[0..rn) -= a[0..an), an <= rn, modulo 2^(64·rn).
inline void subtractFrom(Limb* r, std::size_t rn, const Limb* a, std::size_t an) {
  Word borrow = kernels::subVV(r, r, a, an, 0);
  kernels::subVW(words(r, an), words(r, an), rn - an, borrow);
}

// r[0..rn) -= a[0..an) · m, an <= rn, modulo 2^(64·rn).
inline void subtractMultiple(Limb* r, std::size_t rn, const Limb* a, std::size_t an, Word m) {
  Word borrow = kernels::subMulVVW(r, a, an, m);
  kernels::subVW(words(r, an), words(r, an), rn - an, borrow);
}

// r[0..n) = -r[0..n) modulo 2^(64·n).
inline void negate(Limb* r, std::size_t n) {
  Word borrow = 0;
  for (std::size_t i = 0; i < n; ++i) {
    kernels::storePair(words(r, i), kernels::subWW(0, kernels::loadPair(words(r, i)), borrow));
  }
}

// r[0..n) /= 2^s, 1 <= s < 64, for a multiple of 2^s in two's complement:
// an arithmetic shift.
inline void divideExactlyByPowerOfTwo(Limb* r, std::size_t n, unsigned s) {
  for (std::size_t i = 0; i + 1 < n; ++i) {
    Word low = kernels::loadPair(words(r, i)), high = kernels::loadPair(words(r, i + 1));
    kernels::storePair(words(r, i), (low >> s) | (high << (64 - s)));
  }
  auto top = static_cast<int64_t>(kernels::loadPair(words(r, n - 1)));
  kernels::storePair(words(r, n - 1), static_cast<Word>(top >> s));
}

inline void halve(Limb* r, std::size_t n) { divideExactlyByPowerOfTwo(r, n, 1); }

// r[0..n) /= d for a multiple of the odd d in two's complement, with
// inverse · d = 1 modulo 2^64. Each quotient word is the word left after
// the borrows from below, times the inverse; d times it overshoots that
// word by its high part, which the words above must give up.
inline void divideExactly(Limb* r, std::size_t n, Word d, Word inverse) {
  Word borrow = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Word w = kernels::loadPair(words(r, i));
    Word t = w - borrow;
    Word q = t * inverse;
    kernels::storePair(words(r, i), q);
    borrow = static_cast<Word>((kernels::DoubleWord{q} * d) >> 64) + (w < borrow ? 1 : 0);
  }
}

inline void divideExactlyBy3(Limb* r, std::size_t n) {
  divideExactly(r, n, 3, 0xAAAAAAAAAAAAAAABULL);
}

// r[0..rn) += a[0..an) · 2^(64·offset), the sum known to fit in rn words;
// a is cut off at rn (its words above are zero).
inline void addAt(Limb* r, std::size_t rn, std::size_t offset, const Limb* a, std::size_t an) {
  addInto(words(r, offset), rn - offset, a, std::min(an, rn - offset));
}

// Whether a[0..n) < b[0..n).
inline bool isBelow(const Limb* a, const Limb* b, std::size_t n) {
  for (std::size_t i = n; i-- > 0;) {
    Word wa = kernels::loadPair(words(a, i)), wb = kernels::loadPair(words(b, i));
    if (wa != wb) return wa < wb;
  }
  return false;
}

}  // namespace bigints::magnitude::toom

#endif  // BIGINTS_MAGNITUDE_TOOM_STEPS_H
