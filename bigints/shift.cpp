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
// for the floor when the value is negative and the y low bits of v are not
// all zero; the quotient is then below 2^(64k - 1) for a v of k words, so
// the increment cannot carry out of the words. Longer counts and operands
// take the limb loops.
//
// shl multiplies by 2^y and keeps x's flag; for a normalised non-zero x the
// result is normalised. shr divides by 2^y with floor semantics, like an
// arithmetic shift of a two's-complement number: for a negative x that lost
// set bits, the truncated magnitude grows by one. A negative count raises
// RangeDefect before anything is done. Zero limbs on top of a
// non-normalised x are ignored by both, so every result is normalised.
//
// The right shift's result has n - w limbs, of which the top one is zero
// when the top limb of x has no bits above b; for a normalised x the limb
// below it then holds the top limb's bits and is not zero, so dropping that
// one limb normalises the result. The floor's increment may carry into the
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

namespace bigints {

namespace {

using kernels::Word;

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

// The magnitude grows by one: the floor of a negative quotient whose
// truncation dropped set bits. The carry stops at the first limb that does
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
void shlOneWord(LimbVector& out, Word v, unsigned y) {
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
void shlTwoWords(LimbVector& out, Word hi, Word lo, unsigned y) {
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

// out := floor(v / 2^y) for a one-word v of either sign and y < 64. The
// floor's increment cannot wrap: bits were lost only when y > 0.
void shrOneWord(LimbVector& out, Word v, unsigned y, bool negative) {
  Word quotient = v >> y;
  if (negative && lowBits(v, y) != 0) ++quotient;
  out.resizeForOverwrite(2);
  kernels::storePair(out.data(), quotient);
  out.resizeForOverwrite(detail::highLimb(quotient) != 0 ? 2 : 1);
}

// out := floor((hi·2^64 + lo) / 2^y) for y < 64, as shrOneWord; the
// quotient is below 2^127 when bits were lost, so the increment's carry
// stays within the two words.
void shrTwoWords(LimbVector& out, Word hi, Word lo, unsigned y, bool negative) {
  Word q0 = (lo >> y) | lowBits(hi, y), q1 = hi >> y;
  if (negative && lowBits(lo, y) != 0) {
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
[[gnu::noinline]] void shlLarge(LimbVector& out, const LimbVector& x, int64_t y) {
  const uint32_t* xs = x.data();
  std::size_t n = kernels::significantLimbs(xs, x.size());
  if (n == 0) {
    out.resize(1);
    return;
  }
  std::size_t w = static_cast<std::size_t>(y / 32);
  unsigned b = static_cast<unsigned>(y % 32);
  // A count near 2^63 asks for more limbs than any memory holds.
  if (w > std::numeric_limits<std::size_t>::max() / 8 - n) throw std::bad_alloc();
  uint32_t top = b == 0 ? 0 : xs[n - 1] >> (32 - b);
  out.resizeForOverwrite(n + w + (top != 0 ? 1 : 0));
  uint32_t* r = out.data();
  if (w != 0) std::memset(r, 0, w * sizeof(uint32_t));
  kernels::shlLU(r + w, xs, n, b);
  if (top != 0) r[n + w] = top;
}

[[gnu::noinline]] void shrLarge(LimbVector& out, const LimbVector& x, int64_t y, bool negative) {
  // Only the significant limbs count: a flagged zero of several zero limbs
  // is not below zero, and its floor is 0, not -1.
  const uint32_t* xs = x.data();
  std::size_t n = kernels::significantLimbs(xs, x.size());
  bool belowZero = negative && n != 0;
  if (static_cast<uint64_t>(y / 32) >= n) {
    out.resize(1);
    if (belowZero) out.data()[0] = 1;  // -1
    return;
  }
  std::size_t w = static_cast<std::size_t>(y / 32);
  unsigned b = static_cast<unsigned>(y % 32);
  std::size_t m = n - w;
  out.resizeForOverwrite(m);
  uint32_t* r = out.data();
  uint32_t lost = kernels::shrLU(r, xs + w, m, b);
  if (m > 1 && r[m - 1] == 0) out.resizeForOverwrite(m - 1);
  if (belowZero && (lost != 0 || anyLimbSet(xs, w))) incrementMagnitude(out);
}

}  // namespace

// Each shift builds its result in one variable, returned on every path, so
// that it is made in the caller's storage.
BigInt shl(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  const uint32_t* xs = x.limbs.data();
  std::size_t size = x.limbs.size();
  auto count = static_cast<unsigned>(y);
  if (size <= 2 && y < 64) {
    shlOneWord(result.limbs, detail::wordAt(xs, size, 0), count);
  } else if (size <= kSmallLimbs && y < kSmallShl) {
    shlTwoWords(result.limbs, detail::wordAt(xs, size, 1), detail::wordAt(xs, size, 0), count);
  } else {
    shlLarge(result.limbs, x.limbs, y);
  }
  return result;
}

BigInt shr(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  const uint32_t* xs = x.limbs.data();
  std::size_t size = x.limbs.size();
  auto count = static_cast<unsigned>(y);
  if (size <= 2 && y < kSmallShr) {
    shrOneWord(result.limbs, detail::wordAt(xs, size, 0), count, x.negative);
  } else if (size <= kSmallLimbs && y < kSmallShr) {
    shrTwoWords(result.limbs, detail::wordAt(xs, size, 1), detail::wordAt(xs, size, 0), count,
                x.negative);
  } else {
    shrLarge(result.limbs, x.limbs, y, x.negative);
  }
  return result;
}

}  // namespace bigints
