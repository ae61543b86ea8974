// Tests of comparison. Every comparison returns an exact difference (of limb
// counts, of the first differing limbs, or of a zero and a machine integer),
// not a value clamped to -1, 0 and 1, so the tables pin the exact results.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::fromLimbs;

BigInt flaggedZero() { return fromLimbs({0}, true); }
using oracle::i64;

struct MagnitudeCase {
  BigInt a;
  BigInt b;
  int64_t expected;
};

TEST(UnsignedCmp, IsTheDifferenceOfLimbCountsThenOfTheFirstDifferingLimbs) {
  const MagnitudeCase cases[] = {
      // more limbs is larger, whatever the limbs
      {fromLimbs({0, 1}), fromLimbs({0xFFFFFFFF}), 1},
      {fromLimbs({0xFFFFFFFF}), fromLimbs({0, 1}), -1},
      {fromLimbs({1, 2, 3, 4}), fromLimbs({9}), 3},
      // limbs compare as unsigned
      {fromLimbs({0x80000000}), fromLimbs({0x7FFFFFFF}), 1},
      {fromLimbs({0}), fromLimbs({0xFFFFFFFF}), -0xFFFFFFFFll},
      // equal values, and values that differ only in limb 0
      {fromLimbs({5, 6, 7}), fromLimbs({5, 6, 7}), 0},
      {fromLimbs({10, 7, 3}), fromLimbs({3, 7, 3}), 7},
      // the first difference from the top decides
      {fromLimbs({0, 8, 3}), fromLimbs({0xFFFFFFFF, 7, 3}), 1},
      // the sign is not looked at
      {fromLimbs({5}, true), fromLimbs({3}), 2},
      {BigInt(), BigInt(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unsignedCmp(c.a, c.b), c.expected) << dump(c.a) << " vs " << dump(c.b);
  }
}

TEST(UnsignedCmp, AgainstAWord) {
  EXPECT_EQ(unsignedCmp(fromLimbs({5}), uint32_t{7}), -2);
  EXPECT_EQ(unsignedCmp(fromLimbs({0xFFFFFFFF}), uint32_t{0}), 0xFFFFFFFFll);
  EXPECT_EQ(unsignedCmp(fromLimbs({0, 1}), uint32_t{0xFFFFFFFF}), 1);
  EXPECT_EQ(unsignedCmp(fromLimbs({0, 1, 2}), uint32_t{5}), 2);
  EXPECT_EQ(unsignedCmp(fromLimbs({7}, true), uint32_t{7}), 0);
  EXPECT_EQ(unsignedCmp(BigInt(), uint32_t{0}), -1);  // no limbs counts as shorter

  EXPECT_EQ(unsignedCmp(uint32_t{7}, fromLimbs({5})), 2);
  EXPECT_EQ(unsignedCmp(uint32_t{0xFFFFFFFF}, fromLimbs({0, 1})), -1);
  EXPECT_EQ(unsignedCmp(uint32_t{0}, BigInt()), 1);
}

TEST(Cmp, OfTwoValuesFollowsTheZeroAndSignRows) {
  const MagnitudeCase cases[] = {
      {zero, flaggedZero(), 0},
      {flaggedZero(), zero, 0},
      {BigInt(), zero, 0},
      {zero, i64(-5), 1},
      {zero, i64(5), -1},
      {flaggedZero(), i64(-5), 1},
      {i64(-5), zero, -1},
      {i64(-5), i64(3), -1},
      {i64(5), zero, 1},
      {i64(5), i64(-3), 1},
      {i64(5), flaggedZero(), 1},
      {i64(-5), flaggedZero(), -1},
      // two negatives compare their magnitudes the other way round
      {i64(-5), i64(-3), -2},
      {i64(-3), i64(-5), 2},
      {i64(-0x200000000), i64(-0x100000000), -1},
      {i64(-0x100000000), i64(-7), -1},
      {i64(7), i64(9), -2},
      {i64(0x100000000), i64(9), 1},
      {i64(0x123456789), i64(0x123456789), 0},
      // equal single limbs, of either sign
      {i64(1), i64(1), 0},
      {i64(-7), i64(-7), 0},
      // told apart by the lengths or the top limbs alone, of either sign
      {fromLimbs({1, 2}), fromLimbs({3, 1}), 1},
      {fromLimbs({1, 2}, true), fromLimbs({3, 1}, true), -1},
      {fromLimbs({1, 2, 3}), fromLimbs({1, 2}), 1},
      {fromLimbs({1, 2, 3}, true), fromLimbs({1, 2}, true), -1},
      // a zero limb on top orders by value all the same
      {fromLimbs({5, 0}), fromLimbs({7}), -2},
      {fromLimbs({9, 0}, true), i64(-7), -2},
      {fromLimbs({0, 0, 1}), fromLimbs({5, 0}), 2},
      {fromLimbs({3, 0}), fromLimbs({3}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cmp(c.a, c.b), c.expected) << dump(c.a) << " vs " << dump(c.b);
    EXPECT_EQ(c.a == c.b, c.expected == 0) << dump(c.a) << " == " << dump(c.b);
    EXPECT_EQ(c.a < c.b, c.expected < 0) << dump(c.a) << " < " << dump(c.b);
  }
}

struct WordCase {
  BigInt a;
  int32_t b;
  int64_t expected;
};

TEST(Cmp, AgainstAnInt32FollowsTheZeroAndSignRows) {
  const WordCase cases[] = {
      // a zero gives -b, widened before the negation
      {zero, 0, 0},
      {flaggedZero(), 0, 0},
      {BigInt(), 0, 0},
      {zero, -5, 5},
      {zero, 9, -9},
      {zero, INT32_MIN, 2147483648},
      {zero, INT32_MAX, -2147483647},
      {flaggedZero(), 9, -9},
      // a negative value
      {i64(-5), 0, -1},
      {i64(-5), 7, -1},
      {i64(-10), -3, -7},
      {i64(-3), -10, 7},
      {i64(INT32_MIN), INT32_MIN, 0},
      {i64(-2147483647), INT32_MIN, 1},
      {i64(-0x100000000), -1, -1},
      // a positive value
      {i64(5), 0, 1},
      {i64(5), -7, 1},
      {i64(7), 9, -2},
      {i64(9), 9, 0},
      {i64(0x100000000), INT32_MAX, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cmp(c.a, c.b), c.expected) << dump(c.a) << " vs " << c.b;
    EXPECT_EQ(cmp(c.b, c.a), -c.expected) << c.b << " vs " << dump(c.a);
    EXPECT_EQ(c.a == c.b, c.expected == 0) << dump(c.a) << " == " << c.b;
    EXPECT_EQ(c.a < c.b, c.expected < 0) << dump(c.a) << " < " << c.b;
    EXPECT_EQ(c.b<c.a, c.expected> 0) << c.b << " < " << dump(c.a);
  }
}

TEST(Cmp, WithZeroOnTheLeftIsMinusOneForAPositiveValue) {
  EXPECT_EQ(cmp(int32_t{0}, i64(5)), -1);
  EXPECT_TRUE(int32_t{0} < i64(5));
  EXPECT_FALSE(int32_t{0} < flaggedZero());
  EXPECT_FALSE(int32_t{0} < i64(-5));
}

// The core offers == and <, and with them the language's != and reversed ==;
// a > or <= written against the core alone must not compile into a silently
// synthesised relation (bigints/operators.h adds them through <=>).
template <typename A, typename B>
concept HasNotEqual = requires(A a, B b) {
  a != b;
};
template <typename A, typename B>
concept HasGreater = requires(A a, B b) {
  a > b;
};
template <typename A, typename B>
concept HasLessEqual = requires(A a, B b) {
  a <= b;
};
static_assert(HasNotEqual<BigInt, BigInt> && HasNotEqual<BigInt, int32_t> &&
              HasNotEqual<int32_t, BigInt> && HasNotEqual<BigInt, uint64_t>);
static_assert(!HasGreater<BigInt, BigInt> && !HasGreater<BigInt, int32_t>);
static_assert(!HasLessEqual<BigInt, BigInt>);

// Every built-in integer type compares by its exact value, never narrowed to
// the int32 forms: each case holds a value next to each type's extremes and
// the values on either side of them.
template <typename T>
void expectExactComparisonsAtTheExtremes() {
  using Limits = std::numeric_limits<T>;
  const T values[] = {Limits::min(), static_cast<T>(Limits::min() + 1), T{0},
                      T{1},          static_cast<T>(Limits::max() - 1), Limits::max()};
  for (T v : values) {
    SCOPED_TRACE(std::to_string(v));
    BigInt exact = initBigInt(std::to_string(v));
    BigInt below = exact - one;
    BigInt above = exact + one;
    EXPECT_TRUE(exact == v);
    EXPECT_FALSE(below == v);
    EXPECT_FALSE(above == v);
    EXPECT_TRUE(below < v);
    EXPECT_FALSE(exact < v);
    EXPECT_TRUE(v < above);
    EXPECT_FALSE(v < exact);
    EXPECT_EQ(cmp(exact, v), 0);
    EXPECT_LT(cmp(below, v), 0);
    EXPECT_GT(cmp(above, v), 0);
    EXPECT_GT(cmp(v, below), 0);
    EXPECT_LT(cmp(v, above), 0);
  }
}

TEST(Cmp, AgainstEveryBuiltInIntegerTypeIsExact) {
  expectExactComparisonsAtTheExtremes<signed char>();
  expectExactComparisonsAtTheExtremes<unsigned char>();
  expectExactComparisonsAtTheExtremes<short>();
  expectExactComparisonsAtTheExtremes<unsigned short>();
  expectExactComparisonsAtTheExtremes<int>();
  expectExactComparisonsAtTheExtremes<unsigned>();
  expectExactComparisonsAtTheExtremes<long>();
  expectExactComparisonsAtTheExtremes<unsigned long>();
  expectExactComparisonsAtTheExtremes<long long>();
  expectExactComparisonsAtTheExtremes<unsigned long long>();
}

TEST(Cmp, AgainstAWideIntegerIsNotNarrowed) {
  int64_t v = 5000000000;  // 2^32 + 705032704: narrowed, it would read 705032704
  EXPECT_TRUE(initBigInt(v) == v);
  EXPECT_FALSE(initBigInt(int64_t{705032704}) == v);
  EXPECT_TRUE(initBigInt(int64_t{705032704}) < v);
  EXPECT_FALSE(initBigInt(int64_t{-1}) == UINT64_MAX);
  EXPECT_TRUE(initBigInt(int64_t{-1}) < UINT64_MAX);
  EXPECT_TRUE(flaggedZero() == uint64_t{0});
  EXPECT_EQ(cmp(flaggedZero(), int64_t{0}), 0);
}

TEST(Cmp, AgainstValuesThatFitInt32GivesTheInt32Results) {
  // Narrower and wider types whose value fits an int32 get the exact
  // differences of the int32 forms.
  EXPECT_EQ(cmp(i64(7), int64_t{9}), cmp(i64(7), int32_t{9}));
  EXPECT_EQ(cmp(i64(7), int64_t{9}), -2);
  EXPECT_EQ(cmp(zero, int64_t{INT32_MIN}), 2147483648);
  EXPECT_EQ(cmp(zero, short{-5}), 5);
  EXPECT_EQ(cmp(int64_t{0}, i64(5)), -1);
}

TEST(UnsignedCmp, AgainstA64BitWordIsExact) {
  EXPECT_EQ(unsignedCmp(fromLimbs({0, 1}), uint64_t{1} << 32), 0);
  EXPECT_LT(unsignedCmp(fromLimbs({0xFFFFFFFF}), uint64_t{1} << 32), 0);
  EXPECT_GT(unsignedCmp(fromLimbs({0, 0, 1}), UINT64_MAX), 0);
  EXPECT_EQ(unsignedCmp(fromLimbs({5}, true), uint64_t{5}), 0);
  EXPECT_GT(unsignedCmp(uint64_t{1} << 32, fromLimbs({7})), 0);
}

// Floating-point operands would lose their fraction; they do not compile.
template <typename T>
concept ComparableWith = requires(const BigInt& a, T b) {
  cmp(a, b);
}
|| requires(const BigInt& a, T b) { a == b; }
|| requires(const BigInt& a, T b) { a < b; }
|| requires(const BigInt& a, T b) { b < a; };
static_assert(ComparableWith<int64_t> && ComparableWith<uint64_t> && ComparableWith<short>);
static_assert(!ComparableWith<double> && !ComparableWith<float> && !ComparableWith<long double>);

}  // namespace
}  // namespace bigints
