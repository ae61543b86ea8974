// The dispatchers of the shifts of magnitudes, inline so that the signed
// shifts (value/shift.cpp) take the word paths without a call; the
// algorithm is described in magnitude/shift.cpp.
#ifndef BIGINTS_MAGNITUDE_SHIFT_H
#define BIGINTS_MAGNITUDE_SHIFT_H

#include <bit>
#include <cstddef>
#include <cstdint>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"

namespace bigints::magnitude {

// Magnitudes of up to kSmallLimbs limbs take the word paths: shl by less
// than kSmallShl bits, shr by less than kSmallShr.
constexpr std::size_t kSmallLimbs = 4;
constexpr int64_t kSmallShl = 128;
constexpr int64_t kSmallShr = 64;
static_assert(LimbVector::kInlineLimbs >= 8, "a small left shift writes eight limbs");

// The top s bits of w, moved to the bottom, and the low s bits of w, moved
// to the top, for 0 <= s < 64: a shift by 64 - s, split in two so that
// s = 0 gives 0 without the undefined shift by 64.
[[gnu::always_inline]] inline Word topBits(Word w, unsigned s) { return (w >> 1) >> (63 - s); }
[[gnu::always_inline]] inline Word lowBits(Word w, unsigned s) { return (w << 1) << (63 - s); }

// The limb count of (hi·2^64 + lo)·2^y: its significant bits in limbs, and
// the one limb of zero for a zero value, whatever y is.
inline std::size_t shiftedLimbs(Word hi, Word lo, unsigned y) {
  int significant = hi != 0 ? 128 - std::countl_zero(hi) : lo != 0 ? 64 - std::countl_zero(lo) : 0;
  auto bits = static_cast<std::size_t>(significant);
  return bits == 0 ? 1 : (bits + y + 31) / 32;
}

// The word paths. Every shift is a plain one by a variable count: the
// double-word shifts a 128-bit shift compiles to take several times as long
// on some x86-64 cores. The result is fresh, so its storage is the inline
// block of eight limbs.

// out := v·2^y for a one-word v and y < 64: at most 127 bits, two words.
[[gnu::always_inline]] inline void shlOneWord(LimbVector& out, Word v, unsigned y) {
  out.resizeForOverwrite(4);
  uint32_t* r = out.data();
  kernels::storePair(r, v << y);
  kernels::storePair(r + 2, topBits(v, y));
  out.resizeForOverwrite(shiftedLimbs(0, v, y));
}

// out := (hi·2^64 + lo)·2^y for y < 128. The bit part b shifts the two
// words into three, of which the top one holds the b < 32 bits that leave
// the top and so is one limb; the word part w places them at limb w, above
// w zero limbs. The highest limb written is w + 4 <= 7.
[[gnu::always_inline]] inline void shlTwoWords(LimbVector& out, Word hi, Word lo, unsigned y) {
  unsigned w = y / 32, b = y % 32;
  out.resizeForOverwrite(LimbVector::kInlineLimbs);
  uint32_t* r = out.data();
  kernels::storePair(r, 0);
  kernels::storePair(r + 2, 0);
  kernels::storePair(r + w, lo << b);
  kernels::storePair(r + w + 2, (hi << b) | topBits(lo, b));
  r[w + 4] = static_cast<uint32_t>(topBits(hi, b));
  out.resizeForOverwrite(shiftedLimbs(hi, lo, y));
}

// out := v / 2^y for a one-word v and y < 64, rounded down, or up when
// roundUp. The increment cannot wrap: bits were lost only when y > 0.
[[gnu::always_inline]] inline void shrOneWord(LimbVector& out, Word v, unsigned y, bool roundUp) {
  Word quotient = v >> y;
  if (roundUp && lowBits(v, y) != 0) ++quotient;
  out.resizeForOverwrite(2);
  kernels::storePair(out.data(), quotient);
  out.resizeForOverwrite(detail::highLimb(quotient) != 0 ? 2 : 1);
}

// out := (hi·2^64 + lo) / 2^y for y < 64, rounded as in shrOneWord; the
// quotient is below 2^127 when bits were lost, so the increment's carry
// stays within the two words.
[[gnu::always_inline]] inline void shrTwoWords(LimbVector& out, Word hi, Word lo, unsigned y,
                                               bool roundUp) {
  Word q0 = (lo >> y) | lowBits(hi, y), q1 = hi >> y;
  if (roundUp && lowBits(lo, y) != 0) {
    q0 += 1;
    q1 += q0 == 0 ? 1 : 0;
  }
  out.resizeForOverwrite(4);
  uint32_t* r = out.data();
  kernels::storePair(r, q0);
  kernels::storePair(r + 2, q1);
  std::size_t limbs =
      q1 != 0 ? (detail::highLimb(q1) != 0 ? 4 : 3) : (detail::highLimb(q0) != 0 ? 2 : 1);
  out.resizeForOverwrite(limbs);
}

// The shifts past the single-word range, out of line, so that the small
// shifts run without the register saves the loops need.
void shiftLeftLong(LimbVector& out, Magnitude x, uint64_t y);
void shiftRightLong(LimbVector& out, Magnitude x, uint64_t y, bool roundUp);

// The dispatchers of shiftLeft and shiftRight.
[[gnu::always_inline]] inline void shiftLeftBySize(LimbVector& out, Magnitude x, uint64_t y) {
  if (x.size <= 2 && y < 64) {
    shlOneWord(out, detail::wordAt(x.limbs, x.size, 0), static_cast<unsigned>(y));
  } else if (x.size <= kSmallLimbs && y < kSmallShl) {
    shlTwoWords(out, detail::wordAt(x.limbs, x.size, 1), detail::wordAt(x.limbs, x.size, 0),
                static_cast<unsigned>(y));
  } else {
    shiftLeftLong(out, x, y);
  }
}

[[gnu::always_inline]] inline void shiftRightBySize(LimbVector& out, Magnitude x, uint64_t y,
                                                    bool roundUp) {
  if (x.size <= 2 && y < kSmallShr) {
    shrOneWord(out, detail::wordAt(x.limbs, x.size, 0), static_cast<unsigned>(y), roundUp);
  } else if (x.size <= kSmallLimbs && y < kSmallShr) {
    shrTwoWords(out, detail::wordAt(x.limbs, x.size, 1), detail::wordAt(x.limbs, x.size, 0),
                static_cast<unsigned>(y), roundUp);
  } else {
    shiftRightLong(out, x, y, roundUp);
  }
}

}  // namespace bigints::magnitude

#endif  // BIGINTS_MAGNITUDE_SHIFT_H
