// bigints/numeric.h: number-theoretic functions on BigInt values, on top of
// bigints/bigints.h.
//
// Powers and modular powers, the modular inverse, the integer square root,
// the least common multiple, bit queries, a primality test, random values
// and conversion of the magnitude to and from bytes.
#ifndef BIGINTS_NUMERIC_H
#define BIGINTS_NUMERIC_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <type_traits>
#include <vector>

#include "bigints/bigints.h"

namespace bigints {

// base^exponent; pow(0, 0) is 1.
BigInt pow(const BigInt& base, uint64_t exponent);
// base^exponent mod |modulus|, in [0, |modulus|). A negative exponent takes
// the power of the inverse of base, and throws std::domain_error when base
// has none; a zero modulus raises DivByZeroDefect.
BigInt powMod(const BigInt& base, const BigInt& exponent, const BigInt& modulus);
// The x in [0, |m|) with a·x = 1 mod |m|, or nothing when gcd(a, m) is not
// 1 (modulo 1 every value is 0, the inverse of itself). A zero m raises
// DivByZeroDefect.
std::optional<BigInt> invMod(const BigInt& a, const BigInt& m);
// floor(sqrt(a)); a < 0 throws std::domain_error.
BigInt isqrt(const BigInt& a);
// The least common multiple, never negative; lcm(0, b) is 0.
BigInt lcm(const BigInt& a, const BigInt& b);

// Bits of the magnitude |a|: its length (0 for zero), bit i (a negative i
// raises the RangeDefect of shl) and the number of ones.
int64_t bitLength(const BigInt& a) noexcept;
bool testBit(const BigInt& a, int64_t i);
int64_t popCount(const BigInt& a) noexcept;

// A Baillie-PSW test: trial division by small primes, a strong probable-
// prime test to base 2 and a strong Lucas test with Selfridge's parameters.
// Exact for every value below 2^64; no composite passing it is known. A
// value below 2 is not prime.
bool isProbablePrime(const BigInt& a);

// The magnitude |a| in bytes, as few as hold it (none for zero), in the
// given order; and the non-negative value of bytes.
std::vector<std::byte> toBytes(const BigInt& a, std::endian order = std::endian::big);
BigInt fromBytes(std::span<const std::byte> bytes, std::endian order = std::endian::big);
BigInt fromBytes(std::span<const unsigned char> bytes, std::endian order = std::endian::big);

namespace detail {
// Room for a value of the given number of bits (RangeDefect for a negative
// count), and the value from those limbs filled with random words.
LimbVector limbsForBits(int64_t bits);
BigInt keepBits(LimbVector limbs, int64_t bits);
void checkRandomBound(const BigInt& n);
}  // namespace detail

// A uniformly distributed value in [0, 2^bits), from any uniform random bit
// generator.
template <class Generator>
requires std::uniform_random_bit_generator<std::remove_reference_t<Generator>> BigInt
randomBits(Generator&& urbg, int64_t bits) {
  LimbVector limbs = detail::limbsForBits(bits);
  std::uniform_int_distribution<uint32_t> word;
  for (uint32_t& limb : limbs) limb = word(urbg);
  return detail::keepBits(std::move(limbs), bits);
}

// A uniformly distributed value in [0, n), for n > 0 (else
// std::domain_error), by rejection: on average fewer than two draws.
template <class Generator>
requires std::uniform_random_bit_generator<std::remove_reference_t<Generator>> BigInt
randomBelow(Generator&& urbg, const BigInt& n) {
  detail::checkRandomBound(n);
  int64_t bits = bitLength(n);
  for (;;) {
    BigInt r = randomBits(urbg, bits);
    if (r < n) return r;
  }
}

}  // namespace bigints

#endif  // BIGINTS_NUMERIC_H
