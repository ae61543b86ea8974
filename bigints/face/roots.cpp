// Integer roots and the tests for perfect squares and powers.
//
// root(x, n) for n >= 3 halves the problem: the root of x has about
// b = ceil(bits(x) / n) bits; with k = floor(b / 2), the root rh of
// floor(x / 2^(n·k)) gives the overestimate r = (rh + 1)·2^k (as x <
// (floor(x / 2^(nk)) + 1)·2^(nk) <= ((rh + 1)·2^k)^n), right in its top
// half. Newton's step r := ((n - 1)·r + floor(x / r^(n-1))) / n falls
// from any r above the floor of the root to at least that floor, and from
// half the bits right (with a margin of log2(n) + 2 bits) one step leaves
// an error below a unit; a check of r^n against x settles the last unit. Roots of up to 40 bits
// come from a double estimate and a correction of at most a few units. n = 2 is isqrt's Karatsuba
// square root.
//
// isPerfectSquare rejects most non-squares by their residues modulo 256,
// 63, 65 and 11 (a square has one of 44, 16, 21 and 6 residues there)
// before it takes the square root; isPerfectPower tries each prime
// exponent p below the bit length that divides the count of trailing zero
// bits (when there are any), as a perfect power is a perfect p-th power for
// some prime p, and each small prime factor's multiplicity must be a
// multiple of p: one that divides once settles it. A root of the odd part of up to 40 bits comes
// from its logarithm and is checked on the low word first; a longer one must be the 2-adic root
// (the r < 2^k with r^p = y mod 2^k, k a bit more than the root's length, by Newton's iteration on
// the low bits), which its logarithm rules out unless it is the root.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "bigints/face/values.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"

namespace bigints {

using face::fromWord;
using face::isBelowZero;
using face::magnitudeOf;
using face::remainderByLimb;

namespace {

// log2(x) for x > 0, from its top 64 bits.
double log2Of(const BigInt& x) {
  int64_t bits = bitLength(x);
  int64_t shift = bits > 64 ? bits - 64 : 0;
  BigInt top = shr(x, shift);
  uint64_t w = top.limbs.data()[0];
  if (top.limbs.size() > 1) w |= uint64_t{top.limbs.data()[1]} << 32;
  return std::log2(static_cast<double>(w)) + static_cast<double>(shift);
}

// floor(x^(1/n)) for x >= 2 and 3 <= n < bits(x).
BigInt rootOfMagnitude(const BigInt& x, uint64_t n) {
  auto bits = static_cast<uint64_t>(bitLength(x));
  uint64_t rootBits = (bits + n - 1) / n;
  if (rootBits <= 40) {
    BigInt r = fromWord(static_cast<uint64_t>(std::exp2(log2Of(x) / static_cast<double>(n))));
    while (pow(r + 1, n) <= x) r += 1;
    while (pow(r, n) > x) r -= 1;
    return r;
  }
  // The top part's root is left a few bits longer than half, so that one
  // step brings r within a unit of the root.
  auto margin = static_cast<uint64_t>(std::bit_width(n)) + 2;
  uint64_t k = rootBits / 2 > margin + 8 ? rootBits / 2 - margin : 0;
  BigInt r =
      shl(rootOfMagnitude(shr(x, static_cast<int64_t>(n * k)), n) + 1, static_cast<int64_t>(k));
  BigInt next = (fromWord(n - 1) * r + x / pow(r, n - 1)) / fromWord(n);
  if (next < r) r = std::move(next);
  while (pow(r, n) > x) r -= 1;
  return r;
}

// floor(|x|^(1/n)) for n >= 1.
BigInt rootOfAbsolute(const BigInt& x, uint64_t n) {
  BigInt m = magnitudeOf(x);
  if (n == 1 || m < 2) return m;
  if (n >= static_cast<uint64_t>(bitLength(m))) return one;
  if (n == 2) return isqrt(m);
  return rootOfMagnitude(m, n);
}

void checkRoot(const BigInt& x, uint64_t n) {
  if (n == 0) throw std::domain_error("root: the degree must be at least 1");
  if (isBelowZero(x) && n % 2 == 0)
    throw std::domain_error("root: an even root of a negative value");
}

// Bit r of the table is set when r is a square modulo m.
template <uint32_t m>
constexpr std::array<bool, m> squaresModulo() {
  std::array<bool, m> table{};
  for (uint32_t r = 0; r < m; ++r) table[r * r % m] = true;
  return table;
}

constexpr auto kSquares256 = squaresModulo<256>();
constexpr auto kSquares63 = squaresModulo<63>();
constexpr auto kSquares65 = squaresModulo<65>();
constexpr auto kSquares11 = squaresModulo<11>();

bool mayBeSquare(const BigInt& m) {
  if (!kSquares256[m.limbs.data()[0] % 256]) return false;
  uint32_t r = remainderByLimb(m, 63 * 65 * 11);
  return kSquares63[r % 63] && kSquares65[r % 65] && kSquares11[r % 11];
}

// The trial divisors of isPerfectPower: the primes below 2^7.
constexpr uint32_t kTrialLimit = 128;

bool isPrimeExponent(uint64_t p) {
  for (uint64_t d = 2; d * d <= p; ++d) {
    if (p % d == 0) return false;
  }
  return true;
}

// x mod 2^k, also for a negative x (two's complement).
BigInt lowBits(const BigInt& x, int64_t k) { return x & (shl(one, k) - 1); }

// x^e mod 2^k.
BigInt powerLowBits(const BigInt& x, uint64_t e, int64_t k) {
  BigInt result = one;
  for (int bit = 63 - std::countl_zero(e | 1); bit >= 0; --bit) {
    result = lowBits(result * result, k);
    if (((e >> bit) & 1) != 0) result = lowBits(result * x, k);
  }
  return result;
}

// The r < 2^k with r^p = y mod 2^k, for an odd y and an odd p: w = y^(-1/p)
// by Newton's iteration w := w + w·(1 - y·w^p)/p, doubling the correct low
// bits each step from w = 1, then r = y·w^(p-1).
BigInt twoAdicRoot(const BigInt& y, uint64_t p, int64_t k) {
  BigInt degree = fromWord(p), inverse = one;  // 1/p mod 2^k
  for (int64_t j = 1; j < k;) {
    j = std::min(2 * j, k);
    inverse = lowBits(inverse * (2 - degree * inverse), j);
  }
  BigInt w = one;
  for (int64_t j = 1; j < k;) {
    j = std::min(2 * j, k);
    BigInt error = lowBits(1 - lowBits(y, j) * powerLowBits(w, p, j), j);
    w = lowBits(w + lowBits(w * error, j) * inverse, j);
  }
  return lowBits(y * powerLowBits(w, p - 1, k), k);
}

// r^p mod 2^64.
uint64_t powerOfWord(uint64_t r, uint64_t p) {
  uint64_t result = 1;
  for (; p != 0; p >>= 1, r *= r) {
    if ((p & 1) != 0) result *= r;
  }
  return result;
}

// Whether the odd y > 1 is a p-th power, for a prime p. A short root (up to
// 40 bits) comes from the logarithm, a candidate or two checked on the low
// word first; a longer one is the 2-adic root of y, which the root must
// equal, checked by its logarithm first.
struct OddPart {
  explicit OddPart(BigInt odd)
      : y(std::move(odd)),
        bits(static_cast<uint64_t>(bitLength(y))),
        logY(log2Of(y)),
        low(y.limbs.data()[0] | (y.limbs.size() > 1 ? uint64_t{y.limbs.data()[1]} << 32 : 0)) {}
  BigInt y;
  uint64_t bits;
  double logY;
  uint64_t low;  // y mod 2^64
};

bool isPowerOfOdd(const OddPart& odd, uint64_t p) {
  const BigInt& y = odd.y;
  if (p == 2) return isPerfectSquare(y);
  uint64_t rootBits = (odd.bits + p - 1) / p;
  double logY = odd.logY;
  uint64_t low = odd.low;
  if (rootBits <= 40) {
    auto estimate = static_cast<uint64_t>(std::exp2(logY / static_cast<double>(p)));
    for (uint64_t r = estimate > 0 ? estimate - 1 : 0; r <= estimate + 1; ++r) {
      if (powerOfWord(r, p) == low && pow(fromWord(r), p) == y) return true;
    }
    return false;
  }
  BigInt r = twoAdicRoot(y, p, static_cast<int64_t>(rootBits) + 1);
  if (std::abs(log2Of(r) * static_cast<double>(p) - logY) > 1e-6 * logY) return false;
  return pow(r, p) == y;
}

}  // namespace

RootRemainder sqrtRem(const BigInt& a) {
  BigInt s = isqrt(a);
  BigInt r = a - s * s;
  return {std::move(s), std::move(r)};
}

BigInt root(const BigInt& x, Count degree) {
  uint64_t n = degree;
  checkRoot(x, n);
  BigInt r = rootOfAbsolute(x, n);
  if (!isBelowZero(x)) return r;
  // The floor of a negative root: -r when r^n = |x|, else -(r + 1).
  if (pow(r, n) != -x) r += 1;
  return -r;
}

RootRemainder rootRem(const BigInt& x, Count degree) {
  uint64_t n = degree;
  BigInt r = root(x, n);
  // A negative x of fewer than n bits has the root -1 or -2; (-2)^n is a
  // shift, which raises std::bad_alloc at once for an n no memory holds.
  BigInt power;
  if (r == -2) {
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) throw std::bad_alloc();
    power = -shl(one, static_cast<int64_t>(n));
  } else {
    power = pow(r, n);
  }
  BigInt remainder = x - power;
  normalize(remainder);
  if (isZero(remainder)) remainder.negative = false;
  return {std::move(r), std::move(remainder)};
}

bool isPerfectSquare(const BigInt& a) {
  if (isBelowZero(a)) return false;
  BigInt m = magnitudeOf(a);
  if (isZero(m)) return true;
  if (!mayBeSquare(m)) return false;
  BigInt s = isqrt(m);
  return s * s == m;
}

bool isPerfectPower(const BigInt& a) {
  if (bitLength(a) <= 1) return true;  // 0, 1 and -1
  bool negative = isBelowZero(a);
  // |a| = q1^k1···qj^kj·y, with the primes q below kTrialLimit and y free of
  // them, is a p-th power when p divides every k and y is a p-th power; a
  // root of y > 1 is at least kTrialLimit, so p <= log(y) / log(kTrialLimit).
  uint64_t common = static_cast<uint64_t>(countTrailingZeroBits(a));
  if (common == 1) return false;
  BigInt y = shr(magnitudeOf(a), static_cast<int64_t>(common));
  // One remainder by a product of primes that fits a limb, then each prime.
  for (uint32_t q = 3; q < kTrialLimit;) {
    uint64_t product = 1;
    uint32_t first = q;
    for (; q < kTrialLimit && product * q <= 0xFFFFFFFFu; q += 2) {
      if (isPrimeExponent(q)) product *= q;
    }
    uint32_t r = remainderByLimb(y, static_cast<uint32_t>(product));
    for (uint32_t d = first; d < q; d += 2) {
      if (!isPrimeExponent(d) || r % d != 0) continue;
      FactorRemoval removed = removeFactor(y, initBigInt(d));
      common = std::gcd(common, removed.multiplicity);
      if (common == 1) return false;
      y = std::move(removed.quotient);
    }
  }
  OddPart odd(std::move(y));
  uint64_t limit = common != 0 ? common : odd.bits / 7;
  for (uint64_t p = negative ? 3 : 2; p <= limit; p += p == 2 ? 1 : 2) {
    if (common != 0 && common % p != 0) continue;
    if (!isPrimeExponent(p)) continue;
    if (odd.y == 1 || isPowerOfOdd(odd, p)) return true;
  }
  return false;
}

}  // namespace bigints
