// Tests of addition and subtraction: carries and borrows across limbs, the
// sign table of the signed forms, the zero results and their flags, the
// word forms, dec on both of its paths, and in-place forms that overwrite
// whatever their result held.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

using oracle::i64;

// A result variable full of unrelated content, heap storage and a set flag,
// so that an in-place form that forgets to overwrite something shows it.
BigInt staleResult() {
  BigInt r = big("-0x1234 5678 9abc def0 1111 2222 3333 4444 5555 6666 7777 8888 9999");
  return r;
}

TEST(Addition, CarriesIntoANewTopLimb) {
  struct Case {
    BigInt x, y;
    Limbs expected;
  };
  const Case cases[] = {
      {i64(4294967295), i64(1), {0, 1}},
      {big("18446744073709551615"), i64(1), {0, 0, 1}},
      {i64(1), big("18446744073709551615"), {0, 0, 1}},
      // the carry dies after limb 0, but limb 1 of the longer operand is kept
      {i64(0x100000005), i64(3), {8, 1}},
      {i64(3), i64(0x100000005), {8, 1}},
      {big("0xffffffff ffffffff ffffffff"),
       big("0xffffffff ffffffff ffffffff"),
       {0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF, 1}},
  };
  for (const auto& c : cases) {
    BigInt sum = c.x + c.y;
    EXPECT_EQ(limbsOf(sum), c.expected) << dump(c.x) << " + " << dump(c.y);
    EXPECT_FALSE(sum.negative);
  }
}

TEST(Subtraction, NormalisesTheBorrowedTopLimbAway) {
  BigInt d = i64(4294967296) - i64(1);
  EXPECT_EQ(limbsOf(d), Limbs{0xFFFFFFFF});
  BigInt e = big("0x1 00000000 00000000") - i64(1);
  EXPECT_EQ(limbsOf(e), (Limbs{0xFFFFFFFF, 0xFFFFFFFF}));
  BigInt f = i64(1) - big("0x1 00000000 00000000");
  EXPECT_EQ(limbsOf(f), (Limbs{0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_TRUE(f.negative);
}

struct SignedCase {
  int64_t x, y;
};

// Every sign combination of both operators, against machine arithmetic.
TEST(SignedAddSub, FollowTheSignTable) {
  const SignedCase cases[] = {
      {5, 7},  {-5, -7}, {-3, -4}, {3, -4}, {-3, 4},           {-7, 5},
      {7, 5},  {7, -5},  {-7, -5}, {0, 5},  {0, -5},           {5, 0},
      {-5, 0}, {0, 0},   {1, -1},  {-1, 1}, {0x100000000, -1}, {-0x100000000, 1},
  };
  for (const auto& c : cases) {
    BigInt x = i64(c.x), y = i64(c.y);
    BigInt sum = x + y, difference = x - y;
    EXPECT_TRUE(sum == i64(c.x + c.y)) << c.x << " + " << c.y << " gave " << dump(sum);
    EXPECT_TRUE(difference == i64(c.x - c.y))
        << c.x << " - " << c.y << " gave " << dump(difference);
    EXPECT_TRUE(oracle::isNormalised(sum) && oracle::isNormalised(difference));
  }
}

TEST(SignedAddSub, EqualMagnitudesGiveACopyOfZeroWithTheFlagClear) {
  for (const char* text : {"5", "-5", "0xffffffff", "-0x1 00000000 00000000 00000000"}) {
    BigInt x = big(text);
    BigInt minusX = -x;
    for (const BigInt& r : {x + minusX, minusX + x, x - x, minusX - minusX}) {
      EXPECT_EQ(limbsOf(r), Limbs{0}) << text;
      EXPECT_FALSE(r.negative) << text;
    }
    BigInt same;
    subtraction(same, x, x);  // one value as both operands
    EXPECT_EQ(limbsOf(same), Limbs{0});
    EXPECT_FALSE(same.negative);
  }
}

TEST(SignedAddSub, TheSumOfTwoFlaggedZerosIsAFlaggedZero) {
  BigInt flagged = fromLimbs({0}, true);
  BigInt sum = flagged + flagged;
  EXPECT_TRUE(isZero(sum));
  EXPECT_TRUE(sum.negative);
  EXPECT_TRUE(sum == zero);
}

TEST(UnaryMinus, InvertsTheFlagWithoutAZeroTest) {
  BigInt negZero = -zero;
  EXPECT_EQ(limbsOf(negZero), Limbs{0});
  EXPECT_TRUE(negZero.negative);
  BigInt eight = -i64(-8);
  EXPECT_EQ(limbsOf(eight), Limbs{8});
  EXPECT_FALSE(eight.negative);
}

TEST(UnsignedForms, IgnoreTheOperandsSigns) {
  BigInt r = staleResult();
  unsignedAddition(r, i64(-5), i64(-0xFFFFFFFFll));
  EXPECT_EQ(limbsOf(r), (Limbs{4, 1}));
  EXPECT_FALSE(r.negative);

  r = staleResult();
  unsignedSubtraction(r, i64(-5), i64(7));
  EXPECT_EQ(limbsOf(r), Limbs{2});
  EXPECT_TRUE(r.negative);

  r = staleResult();
  unsignedSubtraction(r, i64(-7), i64(-7));
  EXPECT_EQ(limbsOf(r), Limbs{0});
  EXPECT_FALSE(r.negative);
}

TEST(UnsignedWordForms, CoverTheThreeComparisonOutcomes) {
  struct Case {
    std::function<void(BigInt&)> run;
    Limbs limbs;
    bool negative;
  };
  const Case cases[] = {
      {[](BigInt& r) { unsignedAdditionInt(r, i64(-5), 0xFFFFFFFF); }, {4, 1}, false},
      {[](BigInt& r) { unsignedAdditionInt(r, big("0xffffffff ffffffff"), 1); }, {0, 0, 1}, false},
      {[](BigInt& r) { unsignedAdditionInt(r, zero, 0); }, {0}, false},
      {[](BigInt& r) { unsignedSubtractionInt(r, i64(3), 5); }, {2}, true},
      {[](BigInt& r) { unsignedSubtractionInt(r, i64(-5), 5); }, {0}, false},
      {[](BigInt& r) { unsignedSubtractionInt(r, i64(9), 5); }, {4}, false},
      {[](BigInt& r) { unsignedSubtractionInt(r, i64(0x100000000), 1); }, {0xFFFFFFFF}, false},
      {[](BigInt& r) { unsignedSubtractionInt(r, i64(0x100000000), 0xFFFFFFFF); }, {1}, false},
      {[](BigInt& r) { unsignedSubtractionInt(r, zero, 0xFFFFFFFF); }, {0xFFFFFFFF}, true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    BigInt r = staleResult();
    cases[i].run(r);
    EXPECT_EQ(limbsOf(r), cases[i].limbs) << "case " << i;
    EXPECT_EQ(r.negative, cases[i].negative) << "case " << i;
  }
}

struct IntCase {
  int64_t x;
  int32_t k;
};

TEST(SubtractionInt, CoversEveryRowIncludingTheMostNegativeWord) {
  const IntCase cases[] = {
      {0, 5},
      {0, -5},
      {0, INT32_MIN},
      {0, INT32_MAX},
      {-5, -7},
      {-7, -5},
      {-5, 7},
      {-5, INT32_MIN},
      {5, -7},
      {5, INT32_MIN},
      {5, 7},
      {7, 5},
      {0xFFFFFFFF, -1},
      {0x100000000, 1},
      {-0xFFFFFFFFll, 1},
      {-0x100000000, INT32_MIN},
  };
  for (const auto& c : cases) {
    BigInt r = staleResult();
    subtractionInt(r, i64(c.x), c.k);
    EXPECT_TRUE(r == i64(c.x - c.k)) << c.x << " - " << c.k << " gave " << dump(r);
    EXPECT_TRUE(oracle::isNormalised(r)) << dump(r);
  }
}

TEST(SubtractionInt, GivesAFlaggedZeroWhereTheNegationsLeaveOne) {
  BigInt r = staleResult();
  subtractionInt(r, zero, 0);  // minus of initBigInt(0)
  EXPECT_EQ(limbsOf(r), Limbs{0});
  EXPECT_TRUE(r.negative);

  r = staleResult();
  subtractionInt(r, i64(-5), -5);  // the closing negate of a zero magnitude
  EXPECT_EQ(limbsOf(r), Limbs{0});
  EXPECT_TRUE(r.negative);

  r = staleResult();
  subtractionInt(r, i64(5), 5);
  EXPECT_EQ(limbsOf(r), Limbs{0});
  EXPECT_FALSE(r.negative);
}

TEST(Dec, TakesTheWordPathAndTheGeneralPath) {
  struct Case {
    BigInt value;
    int64_t amount;
    BigInt expected;
  };
  const Case cases[] = {
      {zero, 1, i64(-1)},
      {i64(0x100000000), 1, i64(0xFFFFFFFF)},
      {i64(5), INT32_MIN, i64(5 + 2147483648ll)},  // still the word path
      {i64(5), 2147483648ll, i64(5 - 2147483648ll)},
      {i64(5), -2147483649ll, i64(5 + 2147483649ll)},
      {zero, INT64_MIN, big("0x80000000 00000000")},
      {zero, INT64_MAX, big("-0x7fffffff ffffffff")},
      {i64(INT64_MIN), INT64_MIN, zero},
      {i64(INT64_MAX), INT64_MIN, big("0xffffffff ffffffff")},
      {i64(INT64_MIN), INT64_MAX, big("-0xffffffff ffffffff")},
      {big("0x1 00000000 00000000"), INT64_MAX, big("0x80000000 00000001")},
      {big("-0x1 00000000 00000000"), INT64_MIN, big("-0x80000000 00000000")},
  };
  for (const auto& c : cases) {
    BigInt value = c.value;
    dec(value, c.amount);
    EXPECT_TRUE(value == c.expected)
        << dump(c.value) << " dec " << c.amount << " gave " << dump(value);
    EXPECT_TRUE(oracle::isNormalised(value)) << dump(value);
  }
}

TEST(Dec, ZeroResultsCarryTheFlagOfTheirPath) {
  BigInt a = i64(5);
  dec(a, 5);
  EXPECT_EQ(limbsOf(a), Limbs{0});
  EXPECT_FALSE(a.negative);

  BigInt b = i64(-5);
  dec(b, -5);
  EXPECT_EQ(limbsOf(b), Limbs{0});
  EXPECT_TRUE(b.negative);
  EXPECT_TRUE(isZero(b));
}

TEST(InPlaceForms, OverwriteEveryLimbAndTheFlagOfTheResult) {
  BigInt x = i64(3), y = i64(4);
  BigInt r = staleResult();
  addition(r, x, y);
  EXPECT_EQ(limbsOf(r), Limbs{7});
  EXPECT_FALSE(r.negative);
  r = staleResult();
  subtraction(r, y, x);
  EXPECT_EQ(limbsOf(r), Limbs{1});
  EXPECT_FALSE(r.negative);
  r = staleResult();
  addition(r, x, x);  // one value as both operands
  EXPECT_EQ(limbsOf(r), Limbs{6});
  EXPECT_FALSE(r.negative);
}

// n limbs of one repeated word, or no limbs for n = 0.
BigInt repeatedLimbs(std::size_t n, uint32_t word) {
  LimbVector limbs;
  for (std::size_t i = 0; i < n; ++i) limbs.push_back(word);
  return BigInt(std::move(limbs), false);
}

// Every pair of lengths through the one-word sums, the double-word
// differences and the loops over limb pairs, odd and even, and on both sides
// of a full inline block: all-ones limbs carry or borrow through every limb,
// the others through none. The in-place forms also write into a copy of the
// longer operand, whose storage has no room left for a carry limb at 16.
TEST(AddSub, AgreeWithGmpAtEveryPairOfLengths) {
  const std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 17};
  for (std::size_t lx : lengths) {
    for (std::size_t ly : lengths) {
      for (uint32_t word : {0xFFFFFFFFu, 0x12345678u}) {
        BigInt x = repeatedLimbs(lx, word), y = repeatedLimbs(ly, 0xFFFFFFFFu);
        oracle::Mpz sum, difference;
        mpz_add(sum.get(), oracle::Mpz(x).get(), oracle::Mpz(y).get());
        mpz_sub(difference.get(), oracle::Mpz(x).get(), oracle::Mpz(y).get());
        BigInt s = x + y, d = x - y;
        EXPECT_TRUE(oracle::sameValue(s, sum)) << dump(x) << " + " << dump(y) << " = " << dump(s);
        EXPECT_TRUE(oracle::sameValue(d, difference))
            << dump(x) << " - " << dump(y) << " = " << dump(d);
        if (lx == 0 && ly == 0) continue;  // no limbs stay no limbs
        EXPECT_TRUE(oracle::isNormalised(s) && oracle::isNormalised(d)) << dump(s) << dump(d);
        BigInt r = lx >= ly ? x : y;
        addition(r, x, y);
        EXPECT_EQ(limbsOf(r), limbsOf(s)) << dump(x) << " + " << dump(y);
        r = lx >= ly ? x : y;
        subtraction(r, x, y);
        EXPECT_EQ(limbsOf(r), limbsOf(d)) << dump(x) << " - " << dump(y);
      }
    }
  }
}

void expectSumAndDifferenceAgreeWithGmp(const BigInt& x, const BigInt& y) {
  oracle::Mpz sum, difference;
  mpz_add(sum.get(), oracle::Mpz(x).get(), oracle::Mpz(y).get());
  mpz_sub(difference.get(), oracle::Mpz(x).get(), oracle::Mpz(y).get());
  BigInt s = x + y, d = x - y;
  EXPECT_TRUE(oracle::sameValue(s, sum) && oracle::isNormalised(s))
      << dump(x) << " + " << dump(y) << " = " << dump(s);
  EXPECT_TRUE(oracle::sameValue(d, difference) && oracle::isNormalised(d))
      << dump(x) << " - " << dump(y) << " = " << dump(d);
}

// A long operand and a short one: the carry or borrow out of the short part
// runs through every word of the long one's remaining limbs (all ones, or
// 2^(32n), whose difference loses its top limb), or dies after a few of
// them and leaves the rest to be copied, at odd and even lengths on both
// sides and in both operand orders.
TEST(AddSub, AgreeWithGmpOnOperandsOfVeryDifferentLengths) {
  BigInt longOnes = repeatedLimbs(41, 0xFFFFFFFFu);
  BigInt powerOfTwo = repeatedLimbs(41, 0);  // 2^(32·40)
  powerOfTwo.limbs.data()[40] = 1;
  BigInt carryDies = repeatedLimbs(40, 0xFFFFFFFFu);
  carryDies.limbs.data()[7] = 5;  // the carry stops at the fourth word
  const BigInt* longs[] = {&longOnes, &powerOfTwo, &carryDies};
  for (const BigInt* x : longs) {
    for (std::size_t m : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u}) {
      BigInt y = repeatedLimbs(m, 0xFFFFFFFFu);
      for (bool xNegative : {false, true}) {
        for (bool yNegative : {false, true}) {
          BigInt a = *x, b = y;
          a.negative = xNegative;
          b.negative = yNegative;
          expectSumAndDifferenceAgreeWithGmp(a, b);
          expectSumAndDifferenceAgreeWithGmp(b, a);
        }
      }
    }
  }
}

// Values that share their top limbs subtract to a much shorter difference:
// the normalisation drops every top limb the borrow cleared, down to one
// limb, for differences of either sign.
TEST(Subtraction, DropsEveryTopLimbThatTheDifferenceClears) {
  for (std::size_t n : {5u, 6u, 9u, 16u, 17u}) {
    BigInt x = repeatedLimbs(n, 0x9ABCDEF0u), y = x;
    x.limbs.data()[0] = 7;
    y.limbs.data()[0] = 3;
    BigInt d = x - y, e = y - x;
    EXPECT_EQ(limbsOf(d), Limbs{4}) << n;
    EXPECT_FALSE(d.negative);
    EXPECT_EQ(limbsOf(e), Limbs{4}) << n;
    EXPECT_TRUE(e.negative);
    // A borrow out of limb 0 that clears limb 1 as well.
    y.limbs.data()[0] = 9;
    x.limbs.data()[1] += 1;
    EXPECT_EQ(limbsOf(x - y), Limbs{0xFFFFFFFE}) << n;
  }
}

}  // namespace
}  // namespace bigints
