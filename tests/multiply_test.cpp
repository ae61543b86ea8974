// Tests of multiplication: the zero rule and its flag, the sign rule, the
// carry through every row, the normalisation of the product's top limb, the
// operand order, and one value passed as both operands.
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
using Limbs = std::vector<uint32_t>;

BigInt i64(int64_t v) { return initBigInt(v); }

Mpz product(const BigInt& x, const BigInt& y) {
  Mpz p;
  mpz_mul(p.get(), Mpz(x).get(), Mpz(y).get());
  return p;
}

TEST(Multiply, AZeroFactorGivesZeroWithTheFlagClear) {
  const BigInt flagged = fromLimbs({0}, true);
  const BigInt others[] = {i64(-5), i64(5), big("-0x1 00000000 00000000"), flagged, zero};
  for (const BigInt& other : others) {
    for (const BigInt& z : {zero, flagged}) {
      for (const BigInt& p : {z * other, other * z}) {
        EXPECT_EQ(limbsOf(p), Limbs{0}) << dump(other);
        EXPECT_FALSE(p.negative) << dump(other);
      }
    }
  }
}

TEST(Multiply, FollowsTheSignRule) {
  EXPECT_TRUE(i64(-3) * i64(4) == i64(-12));
  EXPECT_TRUE(i64(3) * i64(-4) == i64(-12));
  EXPECT_TRUE(i64(-3) * i64(-4) == i64(12));
  EXPECT_FALSE((i64(-3) * i64(-4)).negative);
  EXPECT_TRUE((i64(3) * i64(-4)).negative);
}

TEST(Multiply, KeepsOrDropsTheTopLimbAsTheProductNeeds) {
  struct Case {
    BigInt x, y;
    Limbs expected;
  };
  const Case cases[] = {
      {i64(0xFFFFFFFF), i64(0xFFFFFFFF), {1, 0xFFFFFFFE}},
      {i64(2), i64(3), {6}},
      {i64(976043389537), i64(270351207761773), {788666957, 3463139799, 14304665}},
      {i64(0x100000000), i64(0x100000000), {0, 0, 1}},
  };
  for (const auto& c : cases) {
    BigInt p = c.x * c.y;
    EXPECT_EQ(limbsOf(p), c.expected) << dump(c.x) << " * " << dump(c.y);
  }
}

// All-ones operands carry out of every limb of every row.
TEST(Multiply, CarriesThroughEveryRow) {
  const char* texts[] = {
      "0xffffffff",
      "0xffffffff ffffffff ffffffff",
      "0xffffffff ffffffff ffffffff ffffffff ffffffff",
      "0xffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff ffffffff",
      "0x80000000 00000000 00000000 00000001",
  };
  for (const char* a : texts) {
    for (const char* b : texts) {
      BigInt x = big(a), y = big(b);
      BigInt p = x * y;
      EXPECT_TRUE(oracle::sameValue(p, product(x, y))) << a << " * " << b << " gave " << dump(p);
      EXPECT_TRUE(oracle::isNormalised(p));
    }
  }
}

TEST(Multiply, GivesTheSameProductWhicheverSideTheShortOperandStands) {
  BigInt longer = big("-0x1 23456789 abcdef01 23456789 abcdef01 23456789 abcdef01 fedcba98");
  for (const BigInt& shorter : {i64(7), i64(-0xFFFFFFFFll), big("0xffffffff ffffffff")}) {
    BigInt left = shorter * longer, right = longer * shorter;
    EXPECT_EQ(limbsOf(left), limbsOf(right));
    EXPECT_EQ(left.negative, right.negative);
    EXPECT_TRUE(oracle::sameValue(left, product(shorter, longer))) << dump(shorter);
  }
}

TEST(Multiply, SquaresAValuePassedAsBothOperands) {
  for (const char* text : {"-3", "0xffffffff ffffffff", "0x1 00000000 00000000 00000001",
                           "-0xfedcba98 76543210 ffffffff 00000001 80000000 7fffffff 12345678 "
                           "9abcdef0 11111111 22222222 33333333"}) {
    BigInt x = big(text);
    BigInt copy = x;
    BigInt square = x * x;
    BigInt reference = x * copy;
    EXPECT_EQ(limbsOf(square), limbsOf(reference)) << text;
    EXPECT_FALSE(square.negative);
    EXPECT_TRUE(oracle::sameValue(square, product(copy, copy))) << text;
    EXPECT_EQ(limbsOf(x), limbsOf(copy));  // the operand is untouched
  }
}

}  // namespace
}  // namespace bigints
