// Tests of the greatest common divisor and the trailing-zero counts: the
// zero rules, a result that is never negative, shared powers of two, values
// wide enough to run the rounds on word arrays rather than the machine-word
// loop, and operands that are left as they were. tests/gcd_lehmer_test.cpp
// holds the wide operand shapes against GMP.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::big;
using oracle::dump;
using oracle::fromLimbs;
using oracle::limbsOf;
using oracle::Mpz;
using oracle::powerOfTwo;

using oracle::i64;

struct GcdCase {
  BigInt a, b, expected;
};

void expectGcd(const GcdCase& c) {
  BigInt a = c.a, b = c.b;
  BigInt g = gcd(a, b);
  EXPECT_TRUE(g == c.expected) << "gcd(" << dump(c.a) << ", " << dump(c.b) << ") = " << dump(g);
  EXPECT_FALSE(g.negative) << dump(g);
  EXPECT_TRUE(oracle::isNormalised(g)) << dump(g);
  EXPECT_TRUE(oracle::Snapshot(c.a).matches(a) && oracle::Snapshot(c.b).matches(b));
}

TEST(Gcd, ZeroRulesAndSigns) {
  const GcdCase cases[] = {
      {zero, zero, zero},
      {fromLimbs({0}, true), fromLimbs({0}, true), zero},
      {zero, i64(54), i64(54)},
      {i64(54), zero, i64(54)},
      {zero, i64(-54), i64(54)},
      {i64(-54), zero, i64(54)},
      {fromLimbs({0}, true), i64(-54), i64(54)},
      {i64(54), i64(24), i64(6)},
      {i64(-54), i64(24), i64(6)},
      {i64(54), i64(-24), i64(6)},
      {i64(-54), i64(-24), i64(6)},
  };
  for (const auto& c : cases) expectGcd(c);
}

TEST(Gcd, OfAValueWithItselfAndWithOne) {
  const BigInt values[] = {i64(1),           i64(-7),
                           i64(0x100000000), big("-0xffffffff ffffffff ffffffff"),
                           -powerOfTwo(300), big("0x1234567 89abcdef 13579bdf 2468ace0 11111111")};
  for (const BigInt& n : values) {
    expectGcd({n, n, abs(n)});
    expectGcd({one, n, one});
    expectGcd({n, one, one});
    BigInt g = gcd(n, n);  // one variable as both operands
    EXPECT_TRUE(g == abs(n));
  }
}

TEST(Gcd, SharedPowersOfTwo) {
  const GcdCase cases[] = {
      {powerOfTwo(100), powerOfTwo(60), powerOfTwo(60)},
      {powerOfTwo(60), powerOfTwo(100), powerOfTwo(60)},
      {i64(3) * powerOfTwo(40), i64(9) * powerOfTwo(35), i64(3) * powerOfTwo(35)},
      {i64(-3) * powerOfTwo(200), i64(9) * powerOfTwo(150), i64(3) * powerOfTwo(150)},
      {powerOfTwo(31), powerOfTwo(32), powerOfTwo(31)},
      {powerOfTwo(500), i64(7), one},
  };
  for (const auto& c : cases) expectGcd(c);
}

TEST(Gcd, TheBenchmarkNumbers) {
  BigInt n = big("263874509189222622136769101");
  BigInt p = i64(976043389537);
  expectGcd({n, p, p});
  expectGcd({n, i64(5) * p, p});
  expectGcd({n, n, n});
  expectGcd({zero, n, n});
}

// Below 2^127 the passes run on word pairs while either value has a high
// word. A difference that is a multiple of 2^64 has a zero low word and
// takes a pass of its own: after it the loop goes on in word pairs (u still
// wide), drops to single words (u narrow), or ends (u = v). The cases also
// cross from word pairs to words after an exchange, and start at the top of
// the range.
TEST(Gcd, WordPairPassesAgreeWithGmp) {
  const BigInt pairs[][2] = {
      {big("0x3 00000000 00000005"), big("0x7 00000000 00000005")},
      {big("0x5"), big("0x9 00000000 00000005")},
      {big("0x40000000 00000001 00000000 00000001"), big("0x1 00000000 00000001")},
      {big("0x7fffffff ffffffff ffffffff ffffffff"), big("0x7fffffff ffffffff 00000000 00000001")},
      {big("0x7fffffff ffffffff ffffffff ffffffff"), big("0xffffffff ffffffff")},
      {big("0x1 00000000 00000001"), big("0x1 00000000 00000001")},
      {big("0x5deece66d 12345678 9abcdef1"), big("0x3 00000000 00000001")},
  };
  for (const auto& pair : pairs) {
    Mpz expected;
    mpz_gcd(expected.get(), Mpz(pair[0]).get(), Mpz(pair[1]).get());
    expectGcd({pair[0], pair[1], oracle::fromMpz(expected)});
    expectGcd({pair[1], pair[0], oracle::fromMpz(expected)});
    // The same odd parts under a shared power of two.
    BigInt shifted = oracle::fromMpz(expected) * powerOfTwo(9);
    expectGcd({pair[0] * powerOfTwo(9), pair[1] * powerOfTwo(12), shifted});
  }
}

// Operands of five limbs and more run the rounds on word arrays until both
// fit in machine words; equal wide values end them after one round.
TEST(Gcd, WideOperandsAgreeWithGmp) {
  BigInt common = big("0xfedcba98 76543210 0f0f0f0f f0f0f0f0 12345678");
  const BigInt pairs[][2] = {
      {common * big("0x9 87654321 00000001"), common * big("0x7 00000000 00000003")},
      {common * powerOfTwo(77), -(common * common)},
      {common, common * powerOfTwo(1)},
      {big("0xffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"),
       big("0xffffffff ffffffff ffffffff")},
      {powerOfTwo(800) - one, powerOfTwo(600) - one},
  };
  for (const auto& pair : pairs) {
    Mpz expected;
    mpz_gcd(expected.get(), Mpz(pair[0]).get(), Mpz(pair[1]).get());
    expectGcd({pair[0], pair[1], oracle::fromMpz(expected)});
    expectGcd({pair[1], pair[0], oracle::fromMpz(expected)});
  }
}

TEST(CountTrailingZeroBits, OfAValueIgnoresTheSignAndCounts32PerZeroLimb) {
  const std::pair<BigInt, int64_t> cases[] = {
      {i64(1), 0},
      {powerOfTwo(32), 32},
      {powerOfTwo(95), 95},
      {i64(-8), 3},
      {zero, 32},
      {BigInt(), 0},
      {fromLimbs({0, 0}), 64},
      {i64(0x80000000), 31},
      {i64(-0x600000000), 33},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(countTrailingZeroBits(value), expected) << dump(value);
  }
}

TEST(CountTrailingZeroBits, OfAWordIsThePositionOfTheLowestSetBit) {
  EXPECT_EQ(countTrailingZeroBits(uint32_t{1}), 0);
  EXPECT_EQ(countTrailingZeroBits(uint32_t{0x80000000}), 31);
  EXPECT_EQ(countTrailingZeroBits(uint32_t{0xFFFFFFF0}), 4);
  EXPECT_EQ(countTrailingZeroBits(uint64_t{1}), 0);
  EXPECT_EQ(countTrailingZeroBits(uint64_t{1} << 63), 63);
  EXPECT_EQ(countTrailingZeroBits(uint64_t{36}), 2);
}

}  // namespace
}  // namespace bigints
