// Integer roots and the tests for perfect squares and powers.
//
// root(x, n) for n >= 3 halves the problem: the root of x has about
// b = ceil(bits(x) / n) bits; with k a little below b/2, an estimate of the
// root of floor(x / 2^(nk)) within 2 gives an overestimate r = (rh + 3)·2^k
// right in its top half, and one Newton step, r - (r^n - x) / (n·r^(n-1)),
// the rest. r^n is (rh + 3)^n shifted, of half x's length, and the
// correction needs only k bits, so the step's division is between operands
// of about b/2 and b bits. At the top the step keeps 32 fraction bits, which
// give the floor unless they lie near an integer; only then, and for the
// remainder, the n-th power is formed. Values of up to two words take a
// double's estimate and a correction on words. n = 2 is isqrt's Karatsuba
// square root.
//
// isPerfectSquare rejects most non-squares by their residues modulo 256,
// 255, 257 and 641 before it takes the square root; isPerfectPower tries each prime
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
#include "bigints/kernels/kernels.h"
#include "bigints/magnitude/assert.h"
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

// ----- Roots of values of up to two words --------------------------------------

using detail::DoubleWord;
using detail::Word;

// Whether p·r < 2^128, and then p := p·r.
bool multiplyFits(DoubleWord& p, Word r) {
  DoubleWord low = DoubleWord{detail::lowWord(p)} * r;
  DoubleWord high = DoubleWord{detail::highWord(p)} * r + detail::highWord(low);
  if (detail::highWord(high) != 0) return false;
  p = detail::joinWords(detail::lowWord(high), detail::lowWord(low));
  return true;
}

// Whether r^n <= x, and then power := r^n, for r >= 1.
bool powerAtMost(Word r, uint64_t n, DoubleWord x, DoubleWord& power) {
  DoubleWord p = 1;
  for (uint64_t i = 0; i < n; ++i) {
    if (!multiplyFits(p, r) || p > x) return false;
  }
  power = p;
  return true;
}

// floor(x^(1/n)) and x less its n-th power, for 2 <= x < 2^128 and 3 <= n <
// bits(x): a double's estimate, off by a unit at most, and a correction.
RootRemainder wordRoot(const BigInt& x, uint64_t n) {
  DoubleWord v = 0;
  for (std::size_t i = x.limbs.size(); i-- > 0;) v = (v << 32) | DoubleWord{x.limbs.data()[i]};
  double value =
      static_cast<double>(detail::highWord(v)) * 0x1p64 + static_cast<double>(detail::lowWord(v));
  auto r = std::max<Word>(1, static_cast<Word>(std::pow(value, 1 / static_cast<double>(n))));
  DoubleWord power;
  while (powerAtMost(r + 1, n, v, power)) ++r;
  while (!powerAtMost(r, n, v, power)) --r;
  BigInt rest;
  detail::assignSmall(rest, v - power, false, false);
  return {fromWord(r), std::move(rest)};
}

// ----- Longer roots ------------------------------------------------------------

// Bits kept beyond the quotient's length in the truncated division, and the
// fraction bits of the estimate at the top.
constexpr int64_t kRootGuardBits = 32;
constexpr uint64_t kRootFractionBits = 32;
// How close to an integer the estimate's fraction may come before a power
// decides the floor.
constexpr uint64_t kAmbiguousRootFraction = uint64_t{1} << 16;

// x / 2^shift, or x·2^-shift for a negative shift.
BigInt scaledDown(const BigInt& x, int64_t shift) {
  return shift >= 0 ? shr(x, shift) : shl(x, -shift);
}

// Roots of up to this many bits come from a double's estimate: log2(x) / n
// carries an absolute error below 2^-47, so 2^(log2(x) / n) one below
// 2^-47·ln 2 relative, under a third of a unit at 2^46; the conversion's
// floor takes one more.
constexpr uint64_t kDoubleRootBits = 46;

// The bits split off below the top part's root in scaledRoot, or 0 when the
// root is too short to split.
uint64_t splitBits(uint64_t rootBits, uint64_t n, uint64_t fraction) {
  auto margin = static_cast<uint64_t>(std::bit_width(n)) + 2;
  uint64_t half = rootBits > fraction ? (rootBits - fraction) / 2 : 0;
  return rootBits > kDoubleRootBits && half > margin + 8 ? half - margin : 0;
}

BigInt nearRoot(const BigInt& x, uint64_t n);

// An r with x^(1/n)·2^F - 2^-16 < r < x^(1/n)·2^F + 2, F = fraction, for
// x >= 2, 3 <= n < bits(x) and k = splitBits(...) > 0.
//
// The root rh of y = floor(x / 2^(nk)) within 2 gives the overestimate
// b·2^k, b = rh + 3: x < (y + 1)·2^(nk) and (y + 1)^(1/n) <= y^(1/n) + 1, so
// e = b·2^k - x^(1/n) is below 5·2^k. Newton's step from there, b·2^k - d
// with d = (b^n·2^(nk) - x) / (n·b^(n-1)·2^((n-1)k)), stays above the root
// by at most (n - 1)/2·e² / x^(1/n) < 25(n - 1)·2^(2k - rootBits) <
// 0.53·2^-F, as 2k <= rootBits - F - 2·margin and 2^(2·margin) >= 16n². b^n
// has half x's length, and d needs only k + F bits: the division takes the
// divisor's top k + F + kRootGuardBits bits and the matching bits of the
// dividend, which moves the quotient by less than 10·2^-guard; its floor
// takes at most a unit more.
BigInt scaledRoot(const BigInt& x, uint64_t n, uint64_t rootBits, uint64_t fraction) {
  uint64_t k = splitBits(rootBits, n, fraction);
  auto nk = static_cast<int64_t>(n * k);
  BigInt b = nearRoot(shr(x, nk), n) + 3;
  BigInt below = pow(b, n - 1);
  BigInt excess = shl(below * b, nk) - x;  // positive
  BigInt divisor = fromWord(n) * below;
  auto quotientBits = static_cast<int64_t>(k + fraction) + kRootGuardBits;
  int64_t dropped = std::max<int64_t>(0, bitLength(divisor) - quotientBits);
  auto shift = static_cast<int64_t>((n - 1) * k) + dropped - static_cast<int64_t>(fraction);
  BigInt d = scaledDown(excess, shift) / shr(divisor, dropped);
  return shl(b, static_cast<int64_t>(k + fraction)) - d;
}

// An r with |r - x^(1/n)| < 2, for x >= 2 and 3 <= n < bits(x).
BigInt nearRoot(const BigInt& x, uint64_t n) {
  auto rootBits = (static_cast<uint64_t>(bitLength(x)) + n - 1) / n;
  if (rootBits <= kDoubleRootBits)
    return fromWord(static_cast<uint64_t>(std::exp2(log2Of(x) / static_cast<double>(n))));
  if (splitBits(rootBits, n, 0) != 0) return scaledRoot(x, n, rootBits, 0);
  // Too few bits to split for so high a degree (rootBits < 2·bit_width(n) +
  // 20): exact steps from the logarithm's estimate, whose relative error is
  // below 2^-44 (log2(x) / n has fewer than 2^-44 of absolute error at these
  // lengths). The first step lands at or above the floor of the root, and
  // from there the steps fall to it and stop.
  double logRoot = log2Of(x) / static_cast<double>(n);
  double whole = std::floor(logRoot);
  auto top = static_cast<uint64_t>(std::exp2(logRoot - whole + 52));
  BigInt r = scaledDown(fromWord(top), 52 - static_cast<int64_t>(whole));
  for (bool first = true;; first = false) {
    BigInt next = (fromWord(n - 1) * r + x / pow(r, n - 1)) / fromWord(n);
    if (!first && next >= r) return r;
    r = std::move(next);
  }
}

// floor(x^(1/n)) and, when asked, x less its n-th power, for x >= 2 and
// 3 <= n < bits(x). The estimate with fraction bits gives the floor unless
// its fraction lies near an integer (perfect powers and their neighbours,
// or one operand in 2^15 at random); then powers settle it: r^n <= x <
// (r + 1)^n holds when 0 <= x - r^n < n·r^(n-1), a bound below
// (r + 1)^n - r^n.
RootRemainder rootOfMagnitude(const BigInt& x, uint64_t n, [[maybe_unused]] bool needRemainder) {
  if (bitLength(x) <= 128) return wordRoot(x, n);
  auto rootBits = (static_cast<uint64_t>(bitLength(x)) + n - 1) / n;
  BigInt r;
  bool plain = false;
  if (splitBits(rootBits, n, kRootFractionBits) != 0) {
    BigInt scaled = scaledRoot(x, n, rootBits, kRootFractionBits);
    uint64_t fraction = face::lowWord(scaled) & ((uint64_t{1} << kRootFractionBits) - 1);
    r = shr(scaled, static_cast<int64_t>(kRootFractionBits));
    plain = fraction >= kAmbiguousRootFraction &&
            fraction < (uint64_t{1} << kRootFractionBits) - kAmbiguousRootFraction;
  } else {
    r = nearRoot(x, n);
  }
#if defined(NDEBUG)
  if (plain && !needRemainder) return {std::move(r), BigInt()};
#endif
  BigInt estimate = r;
  for (;;) {
    BigInt below = pow(r, n - 1);
    BigInt rest = x - below * r;
    if (rest < 0) {
      r -= 1;
      continue;
    }
    if (rest >= fromWord(n) * below && pow(r + 1, n) <= x) {
      r += 1;
      continue;
    }
    // The error bound that lets a plain fraction stand, checked where it
    // costs nothing that matters.
    BIGINTS_ASSERT(!plain || r == estimate);
    return {std::move(r), std::move(rest)};
  }
}

// floor(|x|^(1/n)) for n >= 1, and, when asked, |x| less its n-th power.
RootRemainder rootOfAbsolute(const BigInt& x, uint64_t n, bool needRemainder) {
  BigInt m = magnitudeOf(x);
  if (n == 1 || m < 2) return {std::move(m), zero};
  if (n >= static_cast<uint64_t>(bitLength(m))) return {one, m - 1};
  if (n == 2) return sqrtRem(m);
  return rootOfMagnitude(m, n, needRemainder);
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
constexpr auto kSquares255 = squaresModulo<255>();
constexpr auto kSquares257 = squaresModulo<257>();
constexpr auto kSquares641 = squaresModulo<641>();

// A value congruent to |m| modulo 2^64 - 1 = 3·5·17·257·641·65537·6700417:
// as 2^64 = 1 there, the sum of the words with their carries brought round.
uint64_t residueByWordsLessOne(const BigInt& m) {
  const uint32_t* w = m.limbs.data();
  std::size_t n = m.limbs.size();
  uint64_t sum = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    uint64_t word = w[i] | (i + 1 < n ? uint64_t{w[i + 1]} << 32 : 0);
    sum += word;
    sum += sum < word ? 1 : 0;
  }
  return sum;
}

// False for all but about one non-square in a hundred, by the residues
// modulo 256, 255, 257 and 641 (a square has one of 44, 54, 129 and 321
// there); the odd moduli from one pass of additions.
bool mayBeSquare(const BigInt& m) {
  if (!kSquares256[m.limbs.data()[0] % 256]) return false;
  uint64_t r = residueByWordsLessOne(m);
  return kSquares255[r % 255] && kSquares257[r % 257] && kSquares641[r % 641];
}

// The trial divisors of isPerfectPower: the primes below 2^7.
constexpr uint32_t kTrialLimit = 128;

constexpr std::array<bool, kTrialLimit> kTrialPrimes = [] {
  std::array<bool, kTrialLimit> prime{};
  for (uint32_t q = 2; q < kTrialLimit; ++q) {
    prime[q] = true;
    for (uint32_t d = 2; d * d <= q; ++d) prime[q] = prime[q] && q % d != 0;
  }
  return prime;
}();

// The multiplicity of the limb d > 1 in y > 0, which d divides, and y
// divided by that power of d: one pass of the limb division each time.
uint64_t removeLimbFactor(BigInt& y, uint32_t d) {
  uint64_t multiplicity = 0;
  BigInt quotient;
  for (;;) {
    std::size_t n = y.limbs.size();
    quotient.limbs.resizeForOverwrite(n);
    if (kernels::divLW(quotient.limbs.data(), y.limbs.data(), n, d) != 0) return multiplicity;
    normalize(quotient);
    std::swap(y, quotient);
    ++multiplicity;
  }
}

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

BigInt root(const BigInt& x, Count degree) {
  uint64_t n = degree;
  checkRoot(x, n);
  bool negative = isBelowZero(x);
  RootRemainder r = rootOfAbsolute(x, n, negative);
  if (!negative) return std::move(r.root);
  // The floor of a negative root: -r when r^n = |x|, else -(r + 1).
  if (!isZero(r.remainder)) r.root += 1;
  return -r.root;
}

RootRemainder rootRem(const BigInt& x, Count degree) {
  uint64_t n = degree;
  checkRoot(x, n);
  if (!isBelowZero(x)) return rootOfAbsolute(x, n, true);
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
  if (isZero(a)) return true;
  if (!mayBeSquare(a)) return false;
  BigInt s = isqrt(a);
  return s * s == a;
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
      if (kTrialPrimes[q]) product *= q;
    }
    uint32_t r = remainderByLimb(y, static_cast<uint32_t>(product));
    for (uint32_t d = first; d < q; d += 2) {
      if (!kTrialPrimes[d] || r % d != 0) continue;
      common = std::gcd(common, removeLimbFactor(y, d));
      if (common == 1) return false;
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
