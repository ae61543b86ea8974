// bigints/numeric.h: number-theoretic functions on BigInt values, on top of
// bigints/bigints.h.
//
// Powers and modular powers, the modular inverse, the integer square root,
// the least common multiple, bits on the two's-complement form, a primality
// test, random values, conversion to and from bytes and the digit count in
// a base.
//
// Integer operands: every operand is a const BigInt&, and BigInt converts
// implicitly from every built-in integer type, so mod(x, 4), gcd(x, 4),
// powMod(x, 3, 7) and isProbablePrime(97) need nothing more. A new function
// gets integer operands the same way: it takes const BigInt&. Only a
// parameter of a machine-integer type needs care: a negative argument of a
// signed type must not wrap into a huge unsigned value, so a count (an
// exponent, a degree, an n) is a Count below, which checks before it
// converts and refuses the floating-point types.
#ifndef BIGINTS_NUMERIC_H
#define BIGINTS_NUMERIC_H

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "bigints/bigints.h"

namespace bigints {

// A count argument: an exponent, a degree, the n of factorial(n). It takes
// any built-in integer type and holds its exact value as a uint64_t, so
// that a negative argument of a signed type raises the RangeDefect of
// power ("value out of range: -3 notin 0 .. 9223372036854775807") instead of
// wrapping into a huge count, and one beyond 64 bits raises OverflowDefect.
// A floating-point argument does not compile.
class Count {
 public:
  template <detail::ConvertibleInteger T>
  Count(T n) : value_(checked(n)) {}  // NOLINT(google-explicit-constructor): as an integer
  template <std::floating_point T>
  Count(T) = delete;
  operator uint64_t() const { return value_; }  // NOLINT(google-explicit-constructor)

 private:
  template <typename T>
  static uint64_t checked(T n) {
    constexpr bool kWide = sizeof(T) > sizeof(uint64_t);
    if constexpr (detail::kSignedInteger<T>) {
      if (n < 0) {
        if constexpr (kWide) {
          if (n < std::numeric_limits<int64_t>::min()) raiseOverflowDefect();
        }
        raiseRangeDefect(static_cast<int64_t>(n), 0, std::numeric_limits<int64_t>::max());
      }
    }
    if constexpr (kWide) {
      if (n > std::numeric_limits<uint64_t>::max()) raiseOverflowDefect();
    }
    return static_cast<uint64_t>(n);
  }
  uint64_t value_;
};

// base^exponent; pow(0, 0) is 1.
BigInt pow(const BigInt& base, Count exponent);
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

// ----- Bits ------------------------------------------------------------------
// Bit i has the value 2^i. testBit, setBit, clearBit, flipBit and the scans
// read a on the infinite two's-complement form, as & | ^ ~ do: a negative
// value has infinitely many one bits above its magnitude's, so
// testBit(-1, 1000) is true and testBit(-2, 0) false. A negative bit index
// raises RangeDefect "value out of range: i notin 0 .. 2^63-1". A zero with
// the flag set is zero.

// The bit length of the magnitude |a|: 0 for zero, else the position of its
// top bit plus one.
int64_t bitLength(const BigInt& a) noexcept;
// Bit i of a.
bool testBit(const BigInt& a, int64_t i);
// a := a with bit i set, cleared or inverted: a | 2^i, a & ~2^i, a ^ 2^i.
// On a failed allocation a keeps its value.
void setBit(BigInt& a, int64_t i);
void clearBit(BigInt& a, int64_t i);
void flipBit(BigInt& a, int64_t i);
// The position of the lowest one bit (the same for a and -a); -1 for zero.
int64_t lowestSetBit(const BigInt& a) noexcept;
// The position of the first one (zero) bit at or above from, or -1 when
// there is none: beyond its top a non-negative value has only zeros, a
// negative one only ones.
int64_t scanOne(const BigInt& a, int64_t from);
int64_t scanZero(const BigInt& a, int64_t from);
// The number of one bits of the magnitude |a|, as Python's int.bit_count:
// popCount(-5) is 2. (On the two's-complement form a negative value has
// infinitely many.)
int64_t popCount(const BigInt& a) noexcept;

// A Baillie-PSW test: trial division by small primes, a strong probable-
// prime test to base 2 and a strong Lucas test with Selfridge's parameters.
// Exact for every value below 2^64; no composite passing it is known. A
// value below 2 is not prime.
bool isProbablePrime(const BigInt& a);

// ----- Bytes -----------------------------------------------------------------
// In the given order, most significant byte first by default.

// The magnitude |a| in bytes: as few as hold it (none for zero), or exactly
// length bytes, zero-filled at the top; OverflowDefect "over- or underflow"
// when |a| needs more.
std::vector<std::byte> toBytes(const BigInt& a, std::endian order = std::endian::big);
std::vector<std::byte> toBytes(const BigInt& a, std::size_t length,
                               std::endian order = std::endian::big);
// a in two's complement, as Python's to_bytes(..., signed=True): as few
// bytes as hold it with its sign bit (none for zero; -128 is one byte, 128
// two), or exactly length bytes, sign-extended; OverflowDefect when a needs
// more.
std::vector<std::byte> toSignedBytes(const BigInt& a, std::endian order = std::endian::big);
std::vector<std::byte> toSignedBytes(const BigInt& a, std::size_t length,
                                     std::endian order = std::endian::big);
// The non-negative value of bytes; and the two's-complement value, negative
// when the top bit of the most significant byte is set (zero for no bytes).
BigInt fromBytes(std::span<const std::byte> bytes, std::endian order = std::endian::big);
BigInt fromBytes(std::span<const unsigned char> bytes, std::endian order = std::endian::big);
BigInt fromSignedBytes(std::span<const std::byte> bytes, std::endian order = std::endian::big);
BigInt fromSignedBytes(std::span<const unsigned char> bytes, std::endian order = std::endian::big);

// ----- Digits ----------------------------------------------------------------

// The number of base-b digits of |a|, without sign, for b in 2..36: exact
// for the powers of two, otherwise exact or one too large; 1 for zero. A
// base outside 2..36 raises IndexDefect "index b not in 2 .. 36", as
// toString does.
int64_t sizeInBase(const BigInt& a, int64_t base);

// ----- Number theory -----------------------------------------------------------
// Divisibility, the extended gcd, residue symbols, roots, primes and
// combinatorial numbers. Raises, unless a function says otherwise: nothing
// but std::bad_alloc for a result no memory can hold.

// -1, 0 or 1 as a is negative, zero or positive (a zero is 0 whatever its
// flag).
int sign(const BigInt& a) noexcept;

// The quotient a / d for a d that divides a, faster than a general
// division (Hensel's method). When d does not divide a the result is some
// value, not a quotient. d = 0 raises DivByZeroDefect.
BigInt divExact(const BigInt& a, const BigInt& d);
// Division rounding up: q = ceil(n / d), r = n - q·d, so r is zero or has
// the sign opposite to d's (7 by 2 gives q = 4, r = -1). A zero r has a
// clear flag. Outputs may be the inputs. d = 0 raises DivByZeroDefect
// before the outputs are touched.
void ceilDivision(BigInt& q, BigInt& r, const BigInt& n, const BigInt& d);
// The remainder of ceilDivision: ceilMod(7, 2) is -1, ceilMod(-7, 2) is -1,
// ceilMod(7, -2) is 1. d = 0 raises DivByZeroDefect.
BigInt ceilMod(const BigInt& n, const BigInt& d);
// Whether d divides a; only 0 is divisible by 0.
bool isDivisible(const BigInt& a, const BigInt& d);
// Whether a and c are congruent modulo |d|, that is d divides a - c; modulo
// 0 only equal values are.
bool isCongruent(const BigInt& a, const BigInt& c, const BigInt& d);
// a = quotient·f^multiplicity with the largest multiplicity, for a != 0;
// a = 0 gives (0, 0), and so does f = ±1 for any a (a quotient of a
// itself and multiplicity 0). f = 0 raises DivByZeroDefect.
struct FactorRemoval {
  BigInt quotient;
  uint64_t multiplicity;
};
FactorRemoval removeFactor(const BigInt& a, const BigInt& f);

// g = gcd(a, b) >= 0 and s, t with g = s·a + t·b: the smallest, |s| <
// |b| / (2g) and |t| < |a| / (2g), except that |a| = |b| gives s = 0,
// t = sign(b); b = 0 or |b| = 2g gives s = sign(a); and a = 0 or |a| = 2g
// gives t = sign(b). gcdExt(0, 0) is (0, 0, 0). Subquadratic for long
// operands, by the half-gcd.
struct ExtendedGcd {
  BigInt g, s, t;
};
ExtendedGcd gcdExt(const BigInt& a, const BigInt& b);

// The Jacobi symbol (a/n), -1, 0 or 1, for an odd n > 0; any other n
// throws std::domain_error.
int jacobi(const BigInt& a, const BigInt& n);
// The Legendre symbol (a/p) for an odd prime p: the Jacobi symbol, which it
// equals; p is not tested for primality. An n that is not odd and positive
// throws std::domain_error.
int legendre(const BigInt& a, const BigInt& p);
// The Kronecker symbol (a/n), the Jacobi symbol extended to every n: (a/2)
// is 0 for an even a, 1 for a = ±1 mod 8 and -1 for a = ±3 mod 8; (a/-1)
// is -1 for a < 0 and 1 otherwise; (a/0) is 1 for a = ±1 and 0 otherwise.
int kronecker(const BigInt& a, const BigInt& n);
// A square root of a modulo a prime p (Tonelli-Shanks): the smaller x in
// [0, p) with x² = a mod p, or nothing when a is not a square modulo p. A p
// that isProbablePrime rejects throws std::domain_error.
std::optional<BigInt> modSqrt(const BigInt& a, const BigInt& p);

// floor(sqrt(a)) and a - root², for a >= 0; a < 0 throws std::domain_error.
struct RootRemainder {
  BigInt root, remainder;
};
RootRemainder sqrtRem(const BigInt& a);
// The floor of the n-th root of x, r with r^n <= x < (r + 1)^n, for n >= 1
// (for a negative x and an odd n it rounds down too: root(-9, 3) is -3). n =
// 0, and a negative x with an even n, throw std::domain_error.
BigInt root(const BigInt& x, Count n);
// The root and x - root^n, which is never negative.
RootRemainder rootRem(const BigInt& x, Count n);
// Whether a = r² for an integer r (0 and 1 are; no negative value is).
bool isPerfectSquare(const BigInt& a);
// Whether a = r^k for integers r and k >= 2: 0, 1 and -1 are; a negative a
// only as an odd power.
bool isPerfectPower(const BigInt& a);

// The least prime above x (2 for every x below 2), and the greatest prime
// below x, each by isProbablePrime's test. prevPrime of x <= 2 throws
// std::domain_error.
BigInt nextPrime(const BigInt& x);
BigInt prevPrime(const BigInt& x);

// n! = 1·2···n, by its prime factorisation; 0! = 1.
BigInt factorial(Count n);
// n!! = n·(n - 2)·(n - 4)··· down to 1 or 2; 0!! = 1.
BigInt doubleFactorial(Count n);
// The product of the primes up to n; 1 for n < 2.
BigInt primorial(Count n);
// The binomial coefficient n choose k; 0 for k > n.
BigInt binomial(Count n, Count k);
// The Fibonacci number F(n) (F(0) = 0, F(1) = 1) and the Lucas number L(n)
// (L(0) = 2, L(1) = 1), by doubling.
BigInt fibonacci(Count n);
BigInt lucas(Count n);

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
