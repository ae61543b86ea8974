// Bit shifts. A count y splits into a word part w = y / 32, which moves whole
// limbs, and a bit part b = y % 32, which one pass of a shift kernel carries
// between neighbouring limbs, in 64-bit words (two limbs each) and, on
// x86-64, two words per step in vector registers. The result's exact limb
// count is known before the pass, so its storage is sized once, and the
// kernel writes every limb of it: nothing is zeroed but the w low limbs of
// a left shift.
//
// Magnitudes of up to four limbs are one or two 64-bit machine words v
// instead, shifted in registers and stored straight into the result's
// inline block. For a left shift by y < 128, v·2^y has fewer than 256 bits
// and so fits the eight limbs every value holds inline: the bit part turns
// the words into one more word, which holds the fewer than 32 bits leaving
// the top, and the word part stores them w limbs up; the length is the bit
// length of v plus y, in limbs. A right shift by y < 64 is v >> y, plus one
// when it rounds up and the y low bits of v are not all zero; the quotient
// is then below 2^(64k - 1) for a v of k words, so the increment cannot
// carry out of the words. Longer counts and operands take the limb loops.
//
// The magnitude shifts multiply by 2^y, and divide by 2^y rounding down or,
// on request, up. The signed shifts keep x's flag: shl multiplies by 2^y,
// and shr divides with floor semantics, like an arithmetic shift of a
// two's-complement number, which for a negative x is the magnitude's
// quotient rounded up. A negative count raises RangeDefect before anything
// is done. Zero limbs on top of a non-normalised x are ignored by both, so
// every result is normalised.
//
// The right shift's result has n - w limbs, of which the top one is zero
// when the top limb of x has no bits above b; for a normalised x the limb
// below it then holds the top limb's bits and is not zero, so dropping that
// one limb normalises the result. The rounding's increment may carry into the
// dropped limb; it is then appended again, as the value 1, within the
// storage already there.
//
// Two cases the basic procedure leaves open are settled here:
// - shl of a zero value returns the normalised zero [0] (with x's flag) for
//   every count, instead of w + 1 zero limbs.
// - shr by a count whose word part reaches or passes x's limb count returns
//   [0] for a value that is not below zero, and -1 for a negative one: the
//   floor of a value smaller in magnitude than 2^y.
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "bigints/bigints.h"
#include "bigints/internal/kernels.h"
#include "bigints/internal/magnitude.h"

namespace bigints {

// ---------------------------------------------------------------------------
// Magnitudes
// ---------------------------------------------------------------------------

namespace {

using kernels::Word;
using magnitude::Magnitude;

// Magnitudes of up to kSmallLimbs limbs take the word paths: shl by less
// than kSmallShl bits, shr by less than kSmallShr.
constexpr std::size_t kSmallLimbs = 4;
constexpr int64_t kSmallShl = 128;
constexpr int64_t kSmallShr = 64;
static_assert(LimbVector::kInlineLimbs >= 8, "a small left shift writes eight limbs");

void checkCount(int64_t y) {
  if (y < 0) raiseRangeDefect(y, 0, std::numeric_limits<int64_t>::max());
}

bool anyLimbSet(const uint32_t* x, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (x[i] != 0) return true;
  }
  return false;
}

// The magnitude grows by one: the ceiling of a quotient whose truncation
// dropped set bits. The carry stops at the first limb that does
// not wrap, since the limbs above it stay as they are.
void incrementMagnitude(LimbVector& limbs) {
  uint32_t* r = limbs.data();
  std::size_t n = limbs.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (++r[i] != 0) return;
  }
  limbs.push_back(1);
}

// The top s bits of w, moved to the bottom, and the low s bits of w, moved
// to the top, for 0 <= s < 64: a shift by 64 - s, split in two so that
// s = 0 gives 0 without the undefined shift by 64.
[[gnu::always_inline]] inline Word topBits(Word w, unsigned s) { return (w >> 1) >> (63 - s); }
[[gnu::always_inline]] inline Word lowBits(Word w, unsigned s) { return (w << 1) << (63 - s); }

// The limb count of (hi·2^64 + lo)·2^y: its significant bits in limbs, and
// the one limb of zero for a zero value, whatever y is.
std::size_t shiftedLimbs(Word hi, Word lo, unsigned y) {
  std::size_t bits = hi != 0 ? 128 - std::countl_zero(hi) : lo != 0 ? 64 - std::countl_zero(lo) : 0;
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
[[gnu::noinline]] void shlLarge(LimbVector& out, Magnitude x, uint64_t y) {
  std::size_t n = kernels::significantLimbs(x.limbs, x.size);
  if (n == 0) {
    out.resizeForOverwrite(1);
    out.data()[0] = 0;
    return;
  }
  auto w = static_cast<std::size_t>(y / 32);
  auto b = static_cast<unsigned>(y % 32);
  // A count near 2^63 asks for more limbs than any memory holds.
  if (w > std::numeric_limits<std::size_t>::max() / 8 - n) throw std::bad_alloc();
  uint32_t top = b == 0 ? 0 : x.limbs[n - 1] >> (32 - b);
  out.resizeForOverwrite(n + w + (top != 0 ? 1 : 0));
  uint32_t* r = out.data();
  if (w != 0) std::memset(r, 0, w * sizeof(uint32_t));
  kernels::shlLU(r + w, x.limbs, n, b);
  if (top != 0) r[n + w] = top;
}

[[gnu::noinline]] void shrLarge(LimbVector& out, Magnitude x, uint64_t y, bool roundUp) {
  // Only the significant limbs count: a zero of several zero limbs rounds
  // to 0 either way.
  std::size_t n = kernels::significantLimbs(x.limbs, x.size);
  roundUp = roundUp && n != 0;
  if (y / 32 >= n) {
    out.resizeForOverwrite(1);
    out.data()[0] = roundUp ? 1 : 0;
    return;
  }
  auto w = static_cast<std::size_t>(y / 32);
  auto b = static_cast<unsigned>(y % 32);
  std::size_t m = n - w;
  out.resizeForOverwrite(m);
  uint32_t* r = out.data();
  uint32_t lost = kernels::shrLU(r, x.limbs + w, m, b);
  if (m > 1 && r[m - 1] == 0) out.resizeForOverwrite(m - 1);
  if (roundUp && (lost != 0 || anyLimbSet(x.limbs, w))) incrementMagnitude(out);
}

// The dispatchers, inline here so that the signed shifts below take the
// word paths without a call.
[[gnu::always_inline]] inline void shiftLeftBySize(LimbVector& out, Magnitude x, uint64_t y) {
  if (x.size <= 2 && y < 64) {
    shlOneWord(out, detail::wordAt(x.limbs, x.size, 0), static_cast<unsigned>(y));
  } else if (x.size <= kSmallLimbs && y < kSmallShl) {
    shlTwoWords(out, detail::wordAt(x.limbs, x.size, 1), detail::wordAt(x.limbs, x.size, 0),
                static_cast<unsigned>(y));
  } else {
    shlLarge(out, x, y);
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
    shrLarge(out, x, y, roundUp);
  }
}

}  // namespace

void magnitude::shiftLeft(LimbVector& out, Magnitude x, uint64_t count) {
  shiftLeftBySize(out, x, count);
}

void magnitude::shiftRight(LimbVector& out, Magnitude x, uint64_t count, bool roundUp) {
  shiftRightBySize(out, x, count, roundUp);
}

// ---------------------------------------------------------------------------
// Signed values
// ---------------------------------------------------------------------------

// Each shift builds its result in one variable, returned on every path, so
// that it is made in the caller's storage. The floor of a negative value is
// the ceiling of its magnitude.
BigInt shl(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  shiftLeftBySize(result.limbs, magnitude::of(x), static_cast<uint64_t>(y));
  return result;
}

BigInt shr(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  shiftRightBySize(result.limbs, magnitude::of(x), static_cast<uint64_t>(y), x.negative);
  return result;
}

}  // namespace bigints
