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
// on request, up. Zero limbs on top of a non-normalised x are ignored by
// both, so every result is normalised.
//
// The right shift's result has n - w limbs, of which the top one is zero
// when the top limb of x has no bits above b; for a normalised x the limb
// below it then holds the top limb's bits and is not zero, so dropping that
// one limb normalises the result. The rounding's increment may carry into the
// dropped limb; it is then appended again, as the value 1, within the
// storage already there.
#include <cstring>
#include <limits>
#include <new>

#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/magnitude.h"
#include "bigints/magnitude/shift.h"

namespace bigints {

namespace {

using kernels::Word;
using magnitude::Magnitude;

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

}  // namespace

[[gnu::noinline]] void magnitude::shiftLeftLong(LimbVector& out, Magnitude x, uint64_t y) {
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

[[gnu::noinline]] void magnitude::shiftRightLong(LimbVector& out, Magnitude x, uint64_t y,
                                                 bool roundUp) {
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

void magnitude::shiftLeft(LimbVector& out, Magnitude x, uint64_t count) {
  shiftLeftBySize(out, x, count);
}

void magnitude::shiftRight(LimbVector& out, Magnitude x, uint64_t count, bool roundUp) {
  shiftRightBySize(out, x, count, roundUp);
}

}  // namespace bigints
