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
using oracle::Limbs;
using oracle::limbsOf;
using oracle::Mpz;

using oracle::i64;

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

TEST(Multiply, AZeroWithZeroLimbsOnTopGivesZeroWithTheFlagClearOnEveryPath) {
  // Such a zero is not normalised, so it passes the zero test; each length
  // reaches another product path, and each must clear the flag all the same.
  for (std::size_t length = 2; length <= 40; ++length) {
    BigInt z;
    z.limbs.resize(length);
    for (const BigInt& other : {i64(-5), big("-0x1 00000000 00000000 00000000 00000000")}) {
      BigInt product = z * other;
      EXPECT_TRUE(isZero(product)) << length;
      EXPECT_FALSE(product.negative) << length;
      BigInt inPlace;
      multiplication(inPlace, other, z);
      EXPECT_FALSE(inPlace.negative) << length;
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

// Products of up to eight limbs take the four-word kernels (a square its
// own); long products switch from the rows to Karatsuba's split at 48 limbs
// (squares at 80) and to Toom-3 at 320 (squares at 448), split odd word
// counts unevenly, treat operands of less than half the other's length in
// slices and of half to two thirds by Toom-3 by 2 (from 192 limbs of the
// shorter), and uneven products of 600 limbs or more in the shorter and
// 1600 in all by the transform. Sizes on both sides of each switch, odd limb counts (a padded
// top word), and all-ones operands, whose middle terms carry the furthest.
TEST(Multiply, LongProductsAtTheSplitPointsMatchTheReference) {
  struct Shape {
    std::size_t x, y;
  };
  const Shape shapes[] = {{5, 5},     {6, 6},     {7, 7},     {8, 8},      {8, 3},      {9, 9},
                          {16, 16},   {31, 31},   {32, 32},   {33, 33},    {34, 31},    {35, 33},
                          {47, 47},   {48, 48},   {49, 49},   {63, 32},    {64, 32},    {65, 32},
                          {79, 79},   {80, 80},   {81, 81},   {97, 33},    {100, 64},   {129, 65},
                          {128, 128}, {255, 254}, {257, 33},  {319, 319},  {320, 320},  {321, 320},
                          {447, 447}, {448, 448}, {384, 256}, {400, 202},  {401, 203},  {469, 256},
                          {512, 512}, {513, 511}, {700, 300}, {1000, 620}, {1100, 1100}};
  oracle::ValueGenerator gen(0x6b61726174737562ULL);
  for (const Shape& shape : shapes) {
    for (int round = 0; round < 4; ++round) {
      BigInt x = gen.magnitude(shape.x), y = gen.magnitude(shape.y);
      if (round == 0) {
        x = oracle::powerOfTwo(32 * shape.x) - one;
        y = oracle::powerOfTwo(32 * shape.y) - one;
      }
      if (round == 1) y = -y;
      BigInt p = x * y, q = y * x;
      EXPECT_TRUE(oracle::sameValue(p, product(x, y))) << shape.x << "x" << shape.y;
      EXPECT_EQ(limbsOf(p), limbsOf(q)) << shape.x << "x" << shape.y;
      EXPECT_TRUE(oracle::isNormalised(p));
      BigInt square = x * x;
      EXPECT_TRUE(oracle::sameValue(square, product(x, x))) << shape.x << " squared";
      EXPECT_TRUE(oracle::isNormalised(square));
    }
  }
}

// The in-place form with its result the same variable as an operand, or
// as both, on products long enough for the word rows and the split.
TEST(Multiply, ResultMayBeAnOperandOfALongProduct) {
  oracle::ValueGenerator gen(0x616c696173ULL);
  for (std::size_t n : {std::size_t{9}, std::size_t{40}, std::size_t{97}}) {
    const BigInt x = gen.magnitude(n), y = -gen.magnitude(n + 3);
    const Mpz xy = product(x, y), xx = product(x, x);
    BigInt a = x, b = y;
    multiplication(a, a, b);
    EXPECT_TRUE(oracle::sameValue(a, xy)) << n;
    a = x;
    multiplication(b, a, b);
    EXPECT_TRUE(oracle::sameValue(b, xy)) << n;
    a = x;
    multiplication(a, a, a);
    EXPECT_TRUE(oracle::sameValue(a, xx)) << n;
  }
}

}  // namespace
}  // namespace bigints
