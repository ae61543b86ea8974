// Tests of the bit shifts: counts around the limb boundary (0, 31, 32, 33),
// the floor of shr on negative values, the zero limb that shr drops on top,
// and the two settled cases: shl of zero stays the normalised zero, and shr
// past every limb gives 0 or -1.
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

struct ShiftCase {
  BigInt x;
  int64_t count;
  Limbs limbs;
  bool negative;
};

void expectShift(BigInt (*shift)(const BigInt&, int64_t), const char* name, const ShiftCase& c) {
  BigInt before = c.x;
  BigInt r = shift(c.x, c.count);
  EXPECT_EQ(limbsOf(r), c.limbs) << dump(c.x) << " " << name << " " << c.count;
  EXPECT_EQ(r.negative, c.negative) << dump(c.x) << " " << name << " " << c.count;
  EXPECT_EQ(limbsOf(c.x), limbsOf(before));
}

TEST(Shl, MovesBitsAcrossTheLimbBoundary) {
  const ShiftCase cases[] = {
      {i64(1), 0, {1}, false},
      {i64(-0x123456789), 0, {0x23456789, 1}, true},
      {i64(1), 31, {0x80000000}, false},
      {i64(1), 32, {0, 1}, false},
      {i64(1), 33, {0, 2}, false},
      {i64(0xFFFFFFFF), 4, {0xFFFFFFF0, 15}, false},
      {i64(0xFFFFFFFF), 31, {0x80000000, 0x7FFFFFFF}, false},
      {i64(0xFFFFFFFF), 32, {0, 0xFFFFFFFF}, false},
      {i64(0xFFFFFFFF), 33, {0, 0xFFFFFFFE, 1}, false},
      {i64(3), 36, {0, 48}, false},
      {i64(-5), 1, {10}, true},
      {big("0x80000001 00000001"), 31, {0x80000000, 0x80000000, 0x40000000}, false},
  };
  for (const auto& c : cases) expectShift(shl, "shl", c);
}

TEST(Shl, OfZeroIsTheNormalisedZeroForEveryCount) {
  for (int64_t count : {int64_t{0}, int64_t{1}, int64_t{31}, int64_t{32}, int64_t{33}, int64_t{64},
                        int64_t{1000}, INT64_MAX}) {
    expectShift(shl, "shl", {zero, count, {0}, false});
    expectShift(shl, "shl", {fromLimbs({0}, true), count, {0}, true});
  }
}

TEST(Shr, DividesWithFloorAndDropsAZeroTopLimb) {
  const ShiftCase cases[] = {
      {i64(0x123456789), 0, {0x23456789, 1}, false},
      {i64(-0x123456789), 0, {0x23456789, 1}, true},
      {i64(0x100000000), 1, {0x80000000}, false},
      {i64(5), 3, {0}, false},
      {i64(-1), 1, {1}, true},
      {i64(-2), 1, {1}, true},
      {i64(-3), 1, {2}, true},
      {i64(-5), 31, {1}, true},
      {i64(-0x100000000), 32, {1}, true},  // no bits lost
      {i64(-0x100000001), 32, {2}, true},
      {i64(-0x100000000), 31, {2}, true},
      {i64(-0x100000000), 33, {1}, true},
      {i64(-0x1FFFFFFFF), 1, {0, 1}, true},  // the floor carries into the top limb
      {big("0x80000000 00000000 00000000"), 31, {0, 0, 1}, false},
      {big("0x80000000 00000000 00000000"), 32, {0, 0x80000000}, false},
      {big("0x80000000 00000000 00000000"), 33, {0, 0x40000000}, false},
      {big("-0x80000000 00000000 00000001"), 33, {1, 0x40000000}, true},
  };
  for (const auto& c : cases) expectShift(shr, "shr", c);
}

TEST(Shr, PastEveryLimbGivesZeroOrMinusOne) {
  const ShiftCase cases[] = {
      {i64(-5), 40, {1}, true},  // word part equal to the limb count
      {i64(5), 32, {0}, false},
      {i64(5), 40, {0}, false},
      {i64(5), 1000, {0}, false},
      {i64(-5), 1000, {1}, true},
      {big("0xffffffff ffffffff"), 64, {0}, false},
      {big("-0x1 00000000"), 64, {1}, true},
      {big("-0x1 00000000"), INT64_MAX, {1}, true},
      {i64(7), INT64_MAX, {0}, false},
      {big("0x1 00000000 00000000"), 64, {1}, false},
  };
  for (const auto& c : cases) expectShift(shr, "shr", c);
}

TEST(Shr, OfAFlaggedZeroIsZeroNotMinusOne) {
  for (int64_t count : {0, 1, 32, 1000}) {
    BigInt r = shr(fromLimbs({0}, true), count);
    EXPECT_TRUE(isZero(r)) << count << ": " << dump(r);
  }
}

// Multi-limb values of both signs by the counts around each limb boundary,
// against GMP's multiply and floored divide by powers of two.
TEST(Shifts, AgreeWithGmpAroundLimbBoundaries) {
  const char* texts[] = {"0xffffffff ffffffff ffffffff", "0x80000000 00000000 00000001",
                         "0x1 00000000 00000000 00000000 00000000 00000000 00000000 00000000",
                         "0x12345678 9abcdef0 0fedcba9 87654321"};
  for (const char* text : texts) {
    for (bool negative : {false, true}) {
      BigInt x = big(text);
      x.negative = negative;
      for (int64_t count : {0, 1, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 129, 300}) {
        Mpz left, right;
        mpz_mul_2exp(left.get(), Mpz(x).get(), static_cast<mp_bitcnt_t>(count));
        mpz_fdiv_q_2exp(right.get(), Mpz(x).get(), static_cast<mp_bitcnt_t>(count));
        BigInt l = shl(x, count), r = shr(x, count);
        EXPECT_TRUE(oracle::sameValue(l, left) && oracle::isNormalised(l))
            << dump(x) << " shl " << count << " gave " << dump(l);
        EXPECT_TRUE(oracle::sameValue(r, right) && oracle::isNormalised(r))
            << dump(x) << " shr " << count << " gave " << dump(r);
      }
    }
  }
}

// The limbs of a test value: n limbs from a pattern of the index, with the
// top limb forced non-zero so the value is normalised.
BigInt patterned(std::size_t n, uint32_t (*limb)(std::size_t i, std::size_t n), bool negative) {
  LimbVector limbs;
  for (std::size_t i = 0; i < n; ++i) limbs.push_back(limb(i, n));
  if (limbs.data()[n - 1] == 0) limbs.data()[n - 1] = 1;
  return BigInt(std::move(limbs), negative);
}

void expectShiftsAgreeWithGmp(const BigInt& x, int64_t count) {
  Mpz left, right;
  mpz_mul_2exp(left.get(), Mpz(x).get(), static_cast<mp_bitcnt_t>(count));
  mpz_fdiv_q_2exp(right.get(), Mpz(x).get(), static_cast<mp_bitcnt_t>(count));
  BigInt l = shl(x, count), r = shr(x, count);
  EXPECT_TRUE(oracle::sameValue(l, left) && oracle::isNormalised(l))
      << dump(x) << " shl " << count << " gave " << dump(l);
  EXPECT_TRUE(oracle::sameValue(r, right) && oracle::isNormalised(r))
      << dump(x) << " shr " << count << " gave " << dump(r);
  EXPECT_EQ(l.negative, x.negative);
  EXPECT_EQ(r.negative, x.negative);
}

// Every limb count from 1 to 12, odd and even, on both sides of the one-
// and two-word forms (two and four limbs) and of the vector steps of two
// words, by counts at every word boundary: bit parts with and without a
// carry out of the top limb, word parts that move whole limbs, counts at
// and past the 64- and 128-bit limits of the word forms. The patterns
// carry set bits across every limb boundary (all ones), leave the bits a
// right shift drops only in the limbs below the word part (a lone low bit
// under zeros), or vary from limb to limb.
TEST(Shifts, AgreeWithGmpAtEveryLimbCountAndWordBoundary) {
  uint32_t (*patterns[])(std::size_t, std::size_t) = {
      [](std::size_t i, std::size_t) { return 0xFFFFFFFFu ^ static_cast<uint32_t>(i); },
      [](std::size_t i, std::size_t) { return 0x00012345u ^ static_cast<uint32_t>(i); },
      [](std::size_t i, std::size_t) { return 0x80000001u ^ static_cast<uint32_t>(i); },
      [](std::size_t, std::size_t) { return 0xFFFFFFFFu; },
      [](std::size_t i, std::size_t n) { return i == 0 || i + 1 == n ? 1u : 0u; },
  };
  const int64_t counts[] = {0,  1,  13, 31,  32,  33,  45,  63,  64,  65,
                            77, 95, 96, 127, 128, 129, 160, 191, 383, 1000};
  for (std::size_t n = 1; n <= 12; ++n) {
    for (auto pattern : patterns) {
      for (bool negative : {false, true}) {
        BigInt x = patterned(n, pattern, negative);
        for (int64_t count : counts) expectShiftsAgreeWithGmp(x, count);
      }
    }
  }
}

// The floor of a negative value carries through every limb of the
// truncated magnitude, into the limb a right shift drops or past the top,
// on the word forms and on the limb loops.
TEST(Shr, TheFloorCarriesThroughEveryLimb) {
  const ShiftCase cases[] = {
      {big("-0x1 ffffffff ffffffff"), 1, {0, 0, 1}, true},
      {big("-0xffffffff ffffffff ffffffff ffffffff"), 1, {0, 0, 0, 0x80000000}, true},
      {big("-0x1 ffffffff ffffffff ffffffff ffffffff ffffffff"), 1, {0, 0, 0, 0, 0, 1}, true},
      {big("-0x1 ffffffff ffffffff ffffffff ffffffff 00000001"), 33, {0, 0, 0, 0, 1}, true},
      {big("-0xffffffff ffffffff ffffffff ffffffff ffffffff ffffffff"), 64, {0, 0, 0, 0, 1}, true},
  };
  for (const auto& c : cases) expectShift(shr, "shr", c);
}

// Zero limbs on top of an operand are not part of its value: both shifts
// give the normalised result of the value itself, for operands on the word
// forms and on the limb loops.
TEST(Shifts, IgnoreZeroLimbsOnTopOfTheOperand) {
  const BigInt operands[] = {
      fromLimbs({5, 0}),          fromLimbs({5, 0, 0, 0}, true),
      fromLimbs({0, 7, 0, 0, 0}), fromLimbs({1, 2, 3, 4, 5, 0, 0}, true),
      fromLimbs({0, 0, 0, 0, 0}), fromLimbs({0, 0, 0}, true),
  };
  for (const BigInt& x : operands) {
    for (int64_t count : {0, 1, 31, 32, 33, 64, 100}) expectShiftsAgreeWithGmp(x, count);
  }
}

}  // namespace
}  // namespace bigints
