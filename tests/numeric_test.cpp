// The functions of bigints/numeric.h against GMP: powers, modular powers
// (odd and even moduli, of one word to 4096 bits, negative bases, exponents
// and moduli), inverses, square roots, lcm, the primality test on every
// value below 10^5, on pseudoprimes of each of its two tests and on random
// values, and random values from several generators. Bits and bytes have
// tests of their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::fromMpz;
using oracle::Mpz;
using oracle::Snapshot;

BigInt bigOf(const char* text) { return oracle::big(text); }

void expectSame(const BigInt& actual, const Mpz& expected, const std::string& what) {
  EXPECT_TRUE(oracle::sameValue(actual, expected))
      << what << ": got " << dump(actual) << ", GMP " << expected.str();
  EXPECT_TRUE(oracle::isNormalised(actual)) << what << ": " << dump(actual);
  if (isZero(actual)) {
    EXPECT_FALSE(actual.negative) << what;
  }
}

Mpz absolute(const Mpz& v) {
  Mpz m;
  mpz_abs(m.get(), v.get());
  return m;
}

TEST(Pow, MatchesGmp) {
  oracle::ValueGenerator gen(0xA1, 6);
  for (int i = 0; i < 400; ++i) {
    BigInt base = gen.value();
    uint64_t exponent = gen.below(i < 20 ? 3 : 60);
    Mpz expected;
    mpz_pow_ui(expected.get(), Mpz(base).get(), exponent);
    expectSame(pow(base, exponent), expected, dump(base) + " ^ " + std::to_string(exponent));
  }
  EXPECT_TRUE(pow(zero, 0) == 1 && pow(zero, 5) == 0 && pow(initBigInt(-2), 63) == INT64_MIN);
}

// The modulus sizes of the Montgomery path (odd) and the division path
// (even), from one limb to 4096 bits.
TEST(PowMod, MatchesGmpForOddAndEvenModuli) {
  oracle::ValueGenerator gen(0xA2, 128);
  const std::size_t sizes[] = {1, 2, 3, 4, 5, 8, 16, 17, 32, 33, 64, 128};
  for (std::size_t i = 0; i < 600; ++i) {
    std::size_t limbs = sizes[i % std::size(sizes)];
    BigInt modulus = gen.magnitude(limbs);
    if (gen.coin()) modulus.limbs.data()[0] |= 1;
    if (gen.chance(4)) negate(modulus);
    BigInt base = gen.coin() ? gen.value() : gen.magnitude(limbs);
    if (gen.coin()) negate(base);
    BigInt exponent = gen.chance(10) ? zero : gen.magnitude(1 + gen.below(limbs < 16 ? limbs : 4));
    if (isZero(modulus)) continue;
    Mpz expected;
    Mpz m = absolute(Mpz(modulus));
    mpz_powm(expected.get(), Mpz(base).get(), Mpz(exponent).get(), m.get());
    Snapshot sb(base), se(exponent), sm(modulus);
    std::string what = dump(base) + " ^ " + dump(exponent) + " mod " + dump(modulus);
    expectSame(powMod(base, exponent, modulus), expected, what);
    EXPECT_TRUE(sb.matches(base) && se.matches(exponent) && sm.matches(modulus)) << what;
  }
}

// Even moduli odd·2^k, whose powers are joined from the odd part's and
// 2^k's: k across limb boundaries and the word, a power of two alone, even
// bases (whose power modulo 2^k vanishes from the exponent k on) and odd
// ones, long exponents and short ones (below k and the word's 64).
TEST(PowMod, EvenModuliOfEveryPowerOfTwo) {
  oracle::ValueGenerator gen(0xA3, 128);
  for (int64_t k : {1, 2, 3, 31, 32, 33, 63, 64, 65, 66, 200, 700}) {
    for (std::size_t oddLimbs : {0u, 1u, 3u, 16u, 40u}) {
      BigInt odd = oddLimbs == 0 ? one : gen.magnitude(oddLimbs);
      odd.limbs.data()[0] |= 1;
      BigInt modulus = shl(odd, k);
      for (int i = 0; i < 6; ++i) {
        BigInt base = gen.magnitude(oddLimbs + 2);
        if (i % 2 == 0) base = shl(base, 1);
        BigInt exponent = i < 4 ? gen.magnitude(1 + gen.below(3)) : initBigInt(1 + gen.below(70));
        Mpz expected;
        mpz_powm(expected.get(), Mpz(base).get(), Mpz(exponent).get(), Mpz(modulus).get());
        std::string what = dump(base) + " ^ " + dump(exponent) + " mod " + dump(modulus);
        expectSame(powMod(base, exponent, modulus), expected, what);
      }
    }
  }
}

// Moduli long enough for the reduction by long products, odd and even, one
// of them 2^k - 1 and one 2^k + 1 (whose inverses modulo the word powers
// are at the edges), against GMP.
TEST(PowMod, LongModuliMatchGmp) {
  oracle::ValueGenerator gen(0xA4, 128);
  BigInt random = gen.magnitude(700);
  for (const BigInt& modulus :
       {random, random + one, shl(one, 700 * 32) - one, shl(one, 650 * 32) + one}) {
    BigInt base = gen.magnitude(690);
    BigInt exponent = gen.magnitude(2);
    Mpz expected;
    mpz_powm(expected.get(), Mpz(base).get(), Mpz(exponent).get(), Mpz(modulus).get());
    expectSame(powMod(base, exponent, modulus), expected,
               "mod " + std::to_string(modulus.limbs.size()) + " limbs");
  }
}

TEST(PowMod, EdgeCases) {
  BigInt m = bigOf("1000000007");
  EXPECT_TRUE(powMod(initBigInt(5), zero, m) == 1);
  EXPECT_TRUE(powMod(zero, zero, m) == 1);
  EXPECT_TRUE(powMod(initBigInt(5), initBigInt(3), one) == 0);
  EXPECT_TRUE(powMod(initBigInt(5), zero, initBigInt(-1)) == 0);
  EXPECT_TRUE(powMod(initBigInt(-5), initBigInt(3), initBigInt(7)) == 1);   // -125 mod 7
  EXPECT_TRUE(powMod(initBigInt(-5), initBigInt(3), initBigInt(-7)) == 1);  // in [0, |m|)
  EXPECT_TRUE(powMod(initBigInt(2), initBigInt(10), initBigInt(1024)) == 0);
  // Fermat on 2^127 - 1, and on 2^521 - 1 (a window of every size).
  BigInt p127 = bigOf("0x7fffffffffffffffffffffffffffffff");
  EXPECT_TRUE(powMod(initBigInt(3), p127 - one, p127) == 1);
  BigInt p521 = shl(one, 521) - one;
  EXPECT_TRUE(powMod(bigOf("123456789123456789"), p521 - one, p521) == 1);
  try {
    powMod(initBigInt(2), initBigInt(3), zero);
    ADD_FAILURE() << "no defect";
  } catch (const DivByZeroDefect& e) {
    EXPECT_EQ(e.message(), "division by zero");
  }
}

TEST(PowMod, NegativeExponentUsesTheInverse) {
  oracle::ValueGenerator gen(0xA3, 20);
  for (int i = 0; i < 300; ++i) {
    BigInt modulus = gen.nonZeroValue();
    BigInt base = gen.value();
    BigInt exponent = -gen.magnitude(1 + gen.below(3));
    Mpz m = absolute(Mpz(modulus));
    if (mpz_cmp_ui(m.get(), 1) == 0) continue;
    Mpz inverse;
    std::string what = dump(base) + " ^ " + dump(exponent) + " mod " + dump(modulus);
    if (mpz_invert(inverse.get(), Mpz(base).get(), m.get()) == 0) {
      EXPECT_THROW(powMod(base, exponent, modulus), std::domain_error) << what;
      continue;
    }
    Mpz expected;
    mpz_powm(expected.get(), Mpz(base).get(), Mpz(exponent).get(), m.get());
    expectSame(powMod(base, exponent, modulus), expected, what);
  }
  EXPECT_THROW(powMod(initBigInt(6), initBigInt(-1), initBigInt(9)), std::domain_error);
}

TEST(InvMod, MatchesGmp) {
  oracle::ValueGenerator gen(0xA4, 20);
  for (int i = 0; i < 2000; ++i) {
    BigInt a = gen.value(), m = gen.nonZeroValue();
    Mpz ma = absolute(Mpz(m)), expected;
    std::string what = dump(a) + " mod " + dump(m);
    std::optional<BigInt> inverse = invMod(a, m);
    if (mpz_cmp_ui(ma.get(), 1) == 0) {
      ASSERT_TRUE(inverse.has_value()) << what;
      EXPECT_TRUE(*inverse == 0);
      continue;
    }
    bool exists = mpz_invert(expected.get(), Mpz(a).get(), ma.get()) != 0;
    ASSERT_EQ(inverse.has_value(), exists) << what;
    if (exists) expectSame(*inverse, expected, what);
  }
  EXPECT_THROW(invMod(one, zero), DivByZeroDefect);
}

TEST(Isqrt, MatchesGmpOnRandomValuesAndSquaresNearby) {
  oracle::ValueGenerator gen(0xA5, 300);
  for (int i = 0; i < 1500; ++i) {
    BigInt a = abs(gen.value());
    Mpz ma(a), expected;
    if (i % 3 == 1) {  // a square, or one off it
      mpz_mul(ma.get(), ma.get(), ma.get());
      if (gen.coin() && mpz_sgn(ma.get()) != 0) mpz_sub_ui(ma.get(), ma.get(), 1);
    }
    mpz_sqrt(expected.get(), ma.get());
    BigInt value = fromMpz(ma);
    expectSame(isqrt(value), expected, dump(value));
  }
  for (std::size_t k = 0; k < 300; ++k) {
    for (int delta : {-1, 0, 1}) {
      Mpz m = Mpz::fromText("1");
      mpz_mul_2exp(m.get(), m.get(), k);
      if (delta < 0) mpz_sub_ui(m.get(), m.get(), 1);
      if (delta > 0) mpz_add_ui(m.get(), m.get(), 1);
      Mpz expected;
      mpz_sqrt(expected.get(), m.get());
      expectSame(isqrt(fromMpz(m)), expected,
                 "2^" + std::to_string(k) + "+" + std::to_string(delta));
    }
  }
  EXPECT_TRUE(isqrt(zero) == 0 && isqrt(-zero) == 0);
  EXPECT_THROW(isqrt(initBigInt(-1)), std::domain_error);
}

TEST(Lcm, MatchesGmp) {
  oracle::ValueGenerator gen(0xA6, 12);
  for (int i = 0; i < 2000; ++i) {
    BigInt a = gen.value(), b = gen.coin() ? gen.value() : a * gen.value();
    Mpz expected;
    mpz_lcm(expected.get(), Mpz(a).get(), Mpz(b).get());
    expectSame(lcm(a, b), expected, dump(a) + ", " + dump(b));
  }
}

// ----- Primality ---------------------------------------------------------------

bool gmpSaysPrime(const BigInt& a) { return mpz_probab_prime_p(Mpz(a).get(), 30) != 0; }

TEST(IsProbablePrime, EveryValueBelowAHundredThousand) {
  for (int64_t n = -10; n < 100000; ++n) {
    BigInt a = initBigInt(n);
    EXPECT_EQ(isProbablePrime(a), n > 1 && gmpSaysPrime(a)) << n;
  }
}

// Composites that pass one of the two tests, and primes next to them.
TEST(IsProbablePrime, PseudoprimesOfEitherTestAreComposite) {
  const char* composites[] = {
      // strong pseudoprimes to base 2
      "2047", "3277", "4033", "4681", "8321", "15841", "29341", "42799", "49141", "52633", "65281",
      "74665", "80581", "85489", "88357", "90751", "3215031751", "2152302898747", "3474749660383",
      "341550071728321", "3825123056546413051", "318665857834031151167461",
      "3317044064679887385961981",
      // strong Lucas pseudoprimes with Selfridge's parameters
      "5459", "5777", "10877", "16109", "18971", "22499", "24569", "25199", "40309", "58519",
      "75077", "97439", "100127", "113573", "115639", "130139",
      // Carmichael numbers, squares of primes, a product of two large primes
      "561", "41041", "825265", "321197185", "5394826801", "232250619601", "9746347772161",
      "1194649", "12327121", "0xfffffffb00000019", "340282366920938463463374607431768211457",
      "0x7fffffffffffffffffffffffffffffff0000000000000000000000000000000000000000000000000001"};
  for (const char* text : composites) {
    BigInt a = bigOf(text);
    EXPECT_FALSE(isProbablePrime(a)) << text;
    EXPECT_FALSE(gmpSaysPrime(a)) << text << " (the table itself)";
  }
  const char* primes[] = {"2147483647", "4294967291", "18446744073709551557", "0xffffffffffffffc5",
                          "0x7fffffffffffffffffffffffffffffff"};
  for (const char* text : primes) EXPECT_TRUE(isProbablePrime(bigOf(text))) << text;
  EXPECT_TRUE(isProbablePrime(shl(one, 521) - one));
  EXPECT_TRUE(isProbablePrime(shl(one, 4423) - one));
  EXPECT_FALSE(isProbablePrime(shl(one, 4421) - one));
}

TEST(IsProbablePrime, MatchesGmpOnRandomValues) {
  std::mt19937_64 engine(0xA8);
  for (int i = 0; i < 20000; ++i) {
    uint64_t v = engine() >> (engine() % 64);
    BigInt a = initBigInt(v | 1);
    EXPECT_EQ(isProbablePrime(a), gmpSaysPrime(a)) << (v | 1);
  }
  oracle::ValueGenerator gen(0xA9, 32);
  for (int i = 0; i < 600; ++i) {
    BigInt a = abs(gen.nonZeroValue());
    a.limbs.data()[0] |= 1;
    if (i % 4 == 0) {  // the next prime, which the test must find prime
      Mpz next;
      mpz_nextprime(next.get(), Mpz(a).get());
      a = fromMpz(next);
    }
    EXPECT_EQ(isProbablePrime(a), gmpSaysPrime(a)) << dump(a);
  }
}

// ----- Random values and bytes -----------------------------------------------------

template <class Generator>
void expectRandomValuesInRange(Generator generator) {
  for (int64_t bits : {0, 1, 31, 32, 33, 64, 100, 1000}) {
    bool topBitSeen = false;
    for (int i = 0; i < 64; ++i) {
      BigInt r = randomBits(generator, bits);
      EXPECT_TRUE(oracle::isNormalised(r) && !r.negative);
      EXPECT_LE(bitLength(r), bits);
      topBitSeen = topBitSeen || (bits > 0 && testBit(r, bits - 1));
    }
    EXPECT_TRUE(topBitSeen || bits == 0) << bits;
  }
  BigInt n = bigOf("1000000000000000000000000000007");
  BigInt small = initBigInt(3);
  int counts[3] = {};
  for (int i = 0; i < 3000; ++i) {
    BigInt r = randomBelow(generator, n);
    EXPECT_TRUE(!(r < 0) && r < n);
    ++counts[toString(randomBelow(generator, small))[0] - '0'];
  }
  for (int c : counts) EXPECT_GT(c, 850);  // about 1000 each
}

TEST(Random, ValuesInRangeFromAnyGenerator) {
  expectRandomValuesInRange(std::mt19937(1));
  expectRandomValuesInRange(std::mt19937_64(2));
  expectRandomValuesInRange(std::minstd_rand(3));  // a range of 2^31 - 2 values
  std::mt19937 generator(4);
  EXPECT_THROW(randomBelow(generator, zero), std::domain_error);
  EXPECT_THROW(randomBelow(generator, initBigInt(-5)), std::domain_error);
  // A zero with a zero limb on top is zero too; it must not draw for ever.
  BigInt spareZero;
  spareZero.limbs.resize(2);
  EXPECT_THROW(randomBelow(generator, spareZero), std::domain_error);
  EXPECT_THROW(randomBits(generator, -1), RangeDefect);
}

}  // namespace
}  // namespace bigints
