// Bit shifts. A count y splits into a word part w = y / 32, which moves whole
// limbs, and a bit part b = y % 32, which one pass of a shift kernel carries
// between neighbouring limbs.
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
// truncation dropped set bits.
void incrementMagnitude(BigInt& a) {
  uint32_t carry = arith::addWord(a.limbs.data(), a.limbs.data(), a.limbs.size(), 1);
  if (carry != 0) a.limbs.push_back(carry);
}

}  // namespace

BigInt shl(const BigInt& x, int64_t y) {
  checkCount(y);
  // Zero limbs on top of a non-normalised x are left out of the result, so
  // it is normalised whatever x is, and a zero x of several limbs is zero.
  std::size_t n = arith::significantLimbs(x.limbs.data(), x.limbs.size());
  if (n == 0) return BigInt(LimbVector(0), x.negative);
  std::size_t w = static_cast<std::size_t>(y / 32);
  unsigned b = static_cast<unsigned>(y % 32);
  // A count near 2^63 asks for more limbs than any memory holds.
  if (w > std::numeric_limits<std::size_t>::max() / 8 - n) throw std::bad_alloc();
  BigInt result;
  result.limbs.resizeForOverwrite(n + w);
  uint32_t* r = result.limbs.data();
  for (std::size_t i = 0; i < w; ++i) r[i] = 0;
  uint32_t carry = arith::shlBits(r + w, x.limbs.data(), n, b);
  if (carry != 0) result.limbs.push_back(carry);
  result.negative = x.negative;
  return result;
}

BigInt shr(const BigInt& x, int64_t y) {
  checkCount(y);
  // Only the significant limbs count: a flagged zero of several zero limbs
  // is not below zero, and its floor is 0, not -1.
  std::size_t n = arith::significantLimbs(x.limbs.data(), x.limbs.size());
  bool belowZero = x.negative && n != 0;
  if (static_cast<uint64_t>(y / 32) >= n) {
    return belowZero ? initBigInt(int32_t{-1}) : BigInt(LimbVector(0), x.negative);
  }
  std::size_t w = static_cast<std::size_t>(y / 32);
  unsigned b = static_cast<unsigned>(y % 32);
  BigInt result;
  result.limbs.resizeForOverwrite(n - w);
  uint32_t lost = arith::shrBits(result.limbs.data(), x.limbs.data() + w, n - w, b);
  result.negative = x.negative;
  if (result.negative && (lost != 0 || anyLimbSet(x.limbs.data(), w))) incrementMagnitude(result);
  std::size_t m = result.limbs.size();
  if (m > 1 && result.limbs.data()[m - 1] == 0) result.limbs.resize(m - 1);
  return result;
}

}  // namespace bigints
