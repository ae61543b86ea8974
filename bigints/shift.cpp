// Bit shifts. A count y splits into a word part w = y / 32, which moves whole
// limbs, and a bit part b = y % 32, which one pass of a shift kernel carries
// between neighbouring limbs, two limbs per step. The result's exact limb
// count is known before the pass, so its storage is sized once.
//
// shl multiplies by 2^y and keeps x's flag; for a normalised non-zero x the
// result is normalised. shr divides by 2^y with floor semantics, like an
// arithmetic shift of a two's-complement number: for a negative x that lost
// set bits, the truncated magnitude grows by one. A negative count raises
// RangeDefect before anything is done.
//
// Two cases the basic procedure leaves open are settled here:
// - shl of a zero value returns the normalised zero [0] (with x's flag) for
//   every count, instead of w + 1 zero limbs.
// - shr by a count whose word part reaches or passes x's limb count returns
//   [0] for a value that is not below zero, and -1 for a negative one: the
//   floor of a value smaller in magnitude than 2^y.
#include <cstring>
#include <limits>
#include <new>

#include "bigints/arith.h"
#include "bigints/bigints.h"

namespace bigints {

namespace {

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
void incrementMagnitude(BigInt& a) {
  uint32_t* r = a.limbs.data();
  std::size_t n = a.limbs.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (++r[i] != 0) return;
  }
  a.limbs.push_back(1);
}

}  // namespace

// Each shift builds its result in one variable, returned on every path, so
// that it is made in the caller's storage. The exact limb count is known
// before any limb is written: the result is sized once and never regrown.
BigInt shl(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  // Zero limbs on top of a non-normalised x are left out of the result, so
  // it is normalised whatever x is, and a zero x of several limbs is zero.
  std::size_t n = arith::significantLimbs(x.limbs.data(), x.limbs.size());
  if (n == 0) {
    result.limbs.resize(1);
    return result;
  }
  std::size_t w = static_cast<std::size_t>(y / 32);
  unsigned b = static_cast<unsigned>(y % 32);
  // A count near 2^63 asks for more limbs than any memory holds.
  if (w > std::numeric_limits<std::size_t>::max() / 8 - n) throw std::bad_alloc();
  const uint32_t* xs = x.limbs.data();
  uint32_t top = b == 0 ? 0 : xs[n - 1] >> (32 - b);
  result.limbs.resizeForOverwrite(n + w + (top != 0 ? 1 : 0));
  uint32_t* r = result.limbs.data();
  std::memset(r, 0, w * sizeof(uint32_t));
  if (arith::shlBitsUp(r + w, xs, n, b) != 0) r[n + w] = top;
  return result;
}

BigInt shr(const BigInt& x, int64_t y) {
  checkCount(y);
  BigInt result;
  result.negative = x.negative;
  // Only the significant limbs count: a flagged zero of several zero limbs
  // is not below zero, and its floor is 0, not -1.
  std::size_t n = arith::significantLimbs(x.limbs.data(), x.limbs.size());
  bool belowZero = x.negative && n != 0;
  if (static_cast<uint64_t>(y / 32) >= n) {
    result.limbs.resize(1);
    if (belowZero) result.limbs.data()[0] = 1;  // -1
    return result;
  }
  std::size_t w = static_cast<std::size_t>(y / 32);
  unsigned b = static_cast<unsigned>(y % 32);
  result.limbs.resizeForOverwrite(n - w);
  uint32_t lost = arith::shrBitsUp(result.limbs.data(), x.limbs.data() + w, n - w, b);
  if (result.negative && (lost != 0 || anyLimbSet(x.limbs.data(), w))) incrementMagnitude(result);
  std::size_t m = result.limbs.size();
  if (m > 1 && result.limbs.data()[m - 1] == 0) result.limbs.resize(m - 1);
  return result;
}

}  // namespace bigints
