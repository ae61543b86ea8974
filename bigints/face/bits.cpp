// The bits of a value on the infinite two's-complement form, the form the
// bitwise operators use.
//
// A negative value x = -m (m > 0) is ~(m - 1): with t the position of the
// lowest one bit of m, bit i of x is 0 below t, 1 at t, and the inverse of
// bit i of m above t; beyond the top of m every bit is 1. Reading a bit or
// scanning therefore looks at the magnitude only, with no temporary value.
// Changing a bit of a non-negative value sets or clears it in the limbs;
// changing a bit of a negative value adds or subtracts 2^i, which is what
// a changed bit of the two's-complement form means.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

namespace {

void checkIndex(int64_t i) {
  if (i < 0) raiseRangeDefect(i, 0, std::numeric_limits<int64_t>::max());
}

bool isBelowZero(const BigInt& a) { return a.negative && !isZero(a); }

// The limb count without top zero limbs.
std::size_t significantSize(const BigInt& a) {
  std::size_t n = a.limbs.size();
  while (n > 0 && a.limbs.data()[n - 1] == 0) --n;
  return n;
}

// Bit i of the magnitude.
bool magnitudeBit(const BigInt& a, int64_t i) {
  auto limb = static_cast<std::size_t>(i / 32);
  if (limb >= a.limbs.size()) return false;
  return ((a.limbs.data()[limb] >> (i % 32)) & 1) != 0;
}

// The first position at or above from where the magnitude's bit is one
// (wanted true) or zero (wanted false); -1 when a one is wanted and there
// is none. A zero is always found: above the top every bit is zero.
int64_t scanMagnitude(const BigInt& a, int64_t from, bool wanted) {
  std::size_t n = significantSize(a);
  auto limb = static_cast<std::size_t>(from / 32);
  if (limb >= n) return wanted ? -1 : from;
  const uint32_t* w = a.limbs.data();
  uint32_t flip = wanted ? 0 : 0xFFFFFFFFu;
  // The bits below from masked off, then whole limbs.
  uint32_t word = (w[limb] ^ flip) & (0xFFFFFFFFu << (from % 32));
  while (word == 0) {
    if (++limb == n) return wanted ? -1 : 32 * static_cast<int64_t>(n);
    word = w[limb] ^ flip;
  }
  return 32 * static_cast<int64_t>(limb) + std::countr_zero(word);
}

BigInt powerOfTwo(int64_t i) { return shl(BigInt(1), i); }

// a := a + 2^i or a - 2^i, with a's old value kept when that fails.
void addPowerOfTwo(BigInt& a, int64_t i, bool subtract) {
  BigInt result = subtract ? a - powerOfTwo(i) : a + powerOfTwo(i);
  a = std::move(result);
}

// Sets or clears bit i in the limbs of a non-negative a.
void changeMagnitudeBit(BigInt& a, int64_t i, bool value) {
  auto limb = static_cast<std::size_t>(i / 32);
  uint32_t mask = uint32_t{1} << (i % 32);
  if (value) {
    if (limb >= a.limbs.size()) a.limbs.resize(limb + 1);
    a.limbs.data()[limb] |= mask;
  } else if (limb < a.limbs.size()) {
    a.limbs.data()[limb] &= ~mask;
  }
  a.negative = false;
  normalize(a);
}

void changeBit(BigInt& a, int64_t i, bool value) {
  checkIndex(i);
  if (testBit(a, i) == value) return;
  if (isBelowZero(a)) {
    addPowerOfTwo(a, i, !value);
  } else {
    changeMagnitudeBit(a, i, value);
  }
}

}  // namespace

int64_t bitLength(const BigInt& a) noexcept {
  std::size_t n = significantSize(a);
  if (n == 0) return 0;
  return 32 * static_cast<int64_t>(n) - std::countl_zero(a.limbs.data()[n - 1]);
}

bool testBit(const BigInt& a, int64_t i) {
  checkIndex(i);
  if (!isBelowZero(a)) return magnitudeBit(a, i);
  int64_t lowest = lowestSetBit(a);
  return i == lowest || (i > lowest && !magnitudeBit(a, i));
}

void setBit(BigInt& a, int64_t i) { changeBit(a, i, true); }
void clearBit(BigInt& a, int64_t i) { changeBit(a, i, false); }
void flipBit(BigInt& a, int64_t i) {
  checkIndex(i);
  changeBit(a, i, !testBit(a, i));
}

int64_t lowestSetBit(const BigInt& a) noexcept {
  if (isZero(a)) return -1;
  return scanMagnitude(a, 0, true);
}

int64_t scanOne(const BigInt& a, int64_t from) {
  checkIndex(from);
  if (!isBelowZero(a)) return scanMagnitude(a, from, true);
  int64_t lowest = lowestSetBit(a);
  return from <= lowest ? lowest : scanMagnitude(a, from, false);
}

int64_t scanZero(const BigInt& a, int64_t from) {
  checkIndex(from);
  if (!isBelowZero(a)) return scanMagnitude(a, from, false);
  int64_t lowest = lowestSetBit(a);
  if (from < lowest) return from;
  return scanMagnitude(a, from == lowest ? from + 1 : from, true);
}

int64_t popCount(const BigInt& a) noexcept {
  int64_t count = 0;
  for (uint32_t limb : a.limbs) count += std::popcount(limb);
  return count;
}

}  // namespace bigints
