// sqrtRem, root, rootRem, isPerfectSquare and isPerfectPower against GMP
// (mpz_sqrtrem, mpz_rootrem, mpz_perfect_square_p, mpz_perfect_power_p), on
// powers and their neighbours of every length up to past the square root's
// Newton threshold.
#include <gmp.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "bigints/magnitude/thresholds.h"
#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace {

using bigints::BigInt;
using bigints::oracle::Mpz;
using namespace bigints::literals;

std::string text(const BigInt& a) { return Mpz(a).str(); }

// x, and for x > 0 the n-th power of x's n-th root and its neighbours.
std::vector<BigInt> valuesNear(const BigInt& x, uint64_t n) {
  BigInt r = bigints::root(x, n);
  BigInt p = bigints::pow(r, n), q = bigints::pow(r + 1, n);
  return {x, p, p - 1, p + 1, q - 1, q, q + 1};
}

void expectRoot(const BigInt& x, uint64_t n) {
  Mpz mx(x), r, rem;
  // GMP truncates; the floor is one less for a negative x that is no power.
  mpz_rootrem(r.get(), rem.get(), mx.get(), n);
  if (mpz_sgn(rem.get()) < 0) mpz_sub_ui(r.get(), r.get(), 1);
  Mpz power;
  mpz_pow_ui(power.get(), r.get(), n);
  mpz_sub(rem.get(), mx.get(), power.get());
  std::string what = "root(" + mx.str() + ", " + std::to_string(n) + ")";
  EXPECT_EQ(text(bigints::root(x, n)), r.str()) << what;
  bigints::RootRemainder rr = bigints::rootRem(x, n);
  EXPECT_EQ(text(rr.root), r.str()) << what;
  EXPECT_EQ(text(rr.remainder), rem.str()) << what;
  EXPECT_TRUE(bigints::oracle::isNormalised(rr.remainder)) << what;
}

TEST(Root, EveryDegreeOnEdgeValues) {
  std::vector<BigInt> values = {0_big,
                                1_big,
                                2_big,
                                3_big,
                                7_big,
                                8_big,
                                9_big,
                                1_big << 31,
                                (1_big << 32) - 1,
                                1_big << 64,
                                (1_big << 64) - 1,
                                (1_big << 64) + 1,
                                1_big << 127};
  for (uint64_t n : {1u, 2u, 3u, 4u, 5u, 7u, 31u, 32u, 63u, 64u, 65u, 127u, 128u, 200u}) {
    for (const BigInt& v : values) {
      expectRoot(v, n);
      if (n % 2 == 1) expectRoot(-v, n);
    }
  }
}

TEST(Root, RandomValuesAndPowersOfEveryLength) {
  bigints::oracle::ValueGenerator gen(0x2007);
  std::size_t t = bigints::magnitude::kSqrtNewtonLimbs;
  for (std::size_t limbs :
       std::vector<std::size_t>{1, 2, 3, 5, 9, 20, 64, 130, t - 1, t + 1, 2 * t + 3}) {
    if (limbs > 20000) continue;
    for (uint64_t n : {2u, 3u, 4u, 5u, 6u, 7u, 13u, 100u}) {
      BigInt x = gen.magnitude(limbs);
      for (const BigInt& v : valuesNear(x, n)) {
        expectRoot(v, n);
        if (n % 2 == 1) expectRoot(-v, n);
      }
    }
  }
}

// Degrees so high that the root's few dozen bits cannot be split in halves
// with the margin the step needs, roots at the edge of the double's
// estimate (46 bits), and values at the edges of the two-word roots.
TEST(Root, HighDegreesAndTwoWordValues) {
  bigints::oracle::ValueGenerator gen(0x4d1f);
  for (uint64_t n : {300U, 1000U, 4099U}) {
    for (int64_t rootBits : {41, 46, 47, 60, 100, 150}) {
      BigInt r = (gen.magnitude(5) >> (160 - rootBits)) | (1_big << (rootBits - 1));
      BigInt x = bigints::pow(r, n);
      for (const BigInt& v : {x - 1, x, x + 1, (x << 1) + 5}) {
        expectRoot(v, n);
        expectRoot(-v, n | 1);
      }
    }
  }
  for (uint64_t n : {3U, 4U, 5U, 41U, 127U}) {
    for (const BigInt& v : {(1_big << 128) - 1, (1_big << 127) + 1, 1_big << 128}) {
      for (const BigInt& w : valuesNear(v, n)) expectRoot(w, n);
    }
  }
}

TEST(Root, DomainErrors) {
  EXPECT_THROW((void)bigints::root(5_big, 0), std::domain_error);
  EXPECT_THROW((void)bigints::root(-5_big, 2), std::domain_error);
  EXPECT_THROW((void)bigints::rootRem(-1_big, 4), std::domain_error);
  EXPECT_THROW((void)bigints::sqrtRem(-1_big), std::domain_error);
  EXPECT_EQ(bigints::root(-8_big, 3), -2);
  EXPECT_EQ(bigints::root(-9_big, 3), -3);  // the floor
}

TEST(Root, HugeDegrees) {
  uint64_t huge = (uint64_t{1} << 63) + 1;  // odd
  EXPECT_EQ(bigints::root(12345_big, huge), 1);
  EXPECT_EQ(bigints::root(-12345_big, huge), -2);
  EXPECT_EQ(bigints::root(-1_big, huge), -1);
  EXPECT_EQ(bigints::rootRem(-1_big, huge).remainder, 0);
  // 2^huge - 12345 would need more memory than there is.
  EXPECT_THROW((void)bigints::rootRem(-12345_big, huge), std::bad_alloc);
  EXPECT_EQ(bigints::rootRem(-12345_big, 65).remainder, (1_big << 65) - 12345);
}

TEST(SqrtRem, AgainstGmp) {
  bigints::oracle::ValueGenerator gen(0x5194);
  std::size_t t = bigints::magnitude::kSqrtNewtonLimbs;
  // 512 and 513 limbs: the last root in the stack buffer and the first on
  // the heap; 1000 and 4096: the recursive division and long squares.
  for (std::size_t limbs : std::vector<std::size_t>{1, 2, 3, 4, 7, 16, 33, 512, 513, 1000, 4096,
                                                    t - 1, t, t + 1, 2 * t}) {
    if (limbs > 40000) continue;
    BigInt x = gen.magnitude(limbs);
    for (const BigInt& v : valuesNear(x, 2)) {
      Mpz s, r, mv(v);
      mpz_sqrtrem(s.get(), r.get(), mv.get());
      bigints::RootRemainder sr = bigints::sqrtRem(v);
      EXPECT_EQ(text(sr.root), s.str());
      EXPECT_EQ(text(sr.remainder), r.str());
    }
  }
}

TEST(PerfectPowers, AgainstGmp) {
  bigints::oracle::ValueGenerator gen(0x9e7f);
  std::vector<BigInt> values;
  for (int v = -70; v <= 1100; ++v) values.push_back(bigints::initBigInt(v));
  for (uint64_t e : {2u, 3u, 4u, 5u, 6u, 7u, 9u, 11u, 15u, 31u, 64u}) {
    for (std::size_t limbs : {1u, 2u, 3u, 8u}) {
      BigInt base = gen.magnitude(limbs);
      BigInt p = bigints::pow(base, e);
      for (const BigInt& v : {p, p + 1, p - 1, -p, 2 * p, bigints::pow(2_big, e * 3 + 1)}) {
        values.push_back(v);
      }
    }
  }
  for (int i = 0; i < 50; ++i) values.push_back(gen.value());
  for (const BigInt& v : values) {
    Mpz mv(v);
    EXPECT_EQ(bigints::isPerfectSquare(v), mpz_perfect_square_p(mv.get()) != 0) << mv.str();
    EXPECT_EQ(bigints::isPerfectPower(v), mpz_perfect_power_p(mv.get()) != 0) << mv.str();
  }
}

}  // namespace
