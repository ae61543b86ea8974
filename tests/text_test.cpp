// Tests of conversion to text: the fixed cases of both paths (bits out of
// the limbs for power-of-two bases, chunks through the one-limb division for
// the others), zeros inside the number and at chunk boundaries, digits that
// straddle two limbs, and the small word helpers and tables behind them.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "bigints/bigints.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::big;
using oracle::dump;
using oracle::fromLimbs;
using oracle::Mpz;
using oracle::powerOfTwo;

using oracle::i64;

struct TextCase {
  BigInt value;
  int64_t base;
  std::string text;
};

TEST(ToString, FixedCases) {
  const TextCase cases[] = {
      {i64(255), 16, "ff"},
      {i64(-255), 16, "-ff"},
      {i64(35), 36, "z"},
      {i64(36), 36, "10"},
      {i64(1000000000), 10, "1000000000"},
      {i64(1000000000000000000), 10, "1000000000000000000"},
      {i64(1000000000000000001), 10, "1000000000000000001"},
      {powerOfTwo(32), 8, "40000000000"},  // the top digit straddles two limbs
      {powerOfTwo(64), 32, "g000000000000"},
      {-powerOfTwo(32), 2, "-1" + std::string(32, '0')},
      {big("263874509189222622136769101"), 10, "263874509189222622136769101"},
      {i64(-1), 10, "-1"},
      {i64(0xFFFFFFFF), 2, std::string(32, '1')},
      {i64(0xFFFFFFFF), 32, "3vvvvvv"},
      {i64(-0x7FFFFFFFFFFFFFFF), 8, "-777777777777777777777"},
      {i64(3486784401), 3, "1" + std::string(20, '0')},  // exactly one chunk of base 3
      {i64(3486784400), 3, std::string(20, '2')},
  };
  for (const auto& c : cases) {
    BigInt before = c.value;
    EXPECT_EQ(toString(c.value, c.base), c.text) << dump(c.value) << " base " << c.base;
    EXPECT_TRUE(oracle::Snapshot(before).matches(c.value));
  }
}

TEST(ToString, ZeroIsZeroInEveryBaseEvenOutsideTheRange) {
  for (const BigInt& z : {zero, fromLimbs({0}, true), BigInt()}) {
    for (int64_t base : {INT64_MIN, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{2}, int64_t{10},
                         int64_t{36}, int64_t{37}, INT64_MAX}) {
      EXPECT_EQ(toString(z, base), "0") << dump(z) << " base " << base;
    }
  }
}

TEST(ToString, DefaultsToBaseTenAndStreams) {
  BigInt n = big("-123456789012345678901234567890");
  EXPECT_EQ(toString(n), "-123456789012345678901234567890");
  std::ostringstream out;
  out << n << ' ' << zero;
  EXPECT_EQ(out.str(), "-123456789012345678901234567890 0");
}

// Zeros inside the number, at and around chunk boundaries, in every base:
// b^k - 1, b^k and b^k + 1 for k up to three chunks.
TEST(ToString, ChunkAndLimbBoundariesInEveryBase) {
  for (int64_t base = 2; base <= 36; ++base) {
    for (int64_t k = 1; k <= 3 * sizes[base] + 1; ++k) {
      Mpz power;
      mpz_ui_pow_ui(power.get(), static_cast<unsigned long>(base), static_cast<unsigned long>(k));
      for (long delta : {-1, 0, 1}) {
        Mpz value;
        if (delta < 0) mpz_sub_ui(value.get(), power.get(), 1);
        if (delta >= 0) mpz_add_ui(value.get(), power.get(), static_cast<unsigned long>(delta));
        for (bool negative : {false, true}) {
          if (negative) mpz_neg(value.get(), value.get());
          BigInt a = oracle::fromMpz(value);
          EXPECT_EQ(toString(a, base), value.str(static_cast<int>(base)))
              << "base " << base << ": " << dump(a);
          if (negative) mpz_neg(value.get(), value.get());
        }
      }
    }
  }
}

TEST(Sizes, IsTheMostDigitsALimbAlwaysHolds) {
  for (int64_t base = 2; base <= 36; ++base) {
    Mpz fits, next, limit;
    mpz_ui_pow_ui(fits.get(), static_cast<unsigned long>(base),
                  static_cast<unsigned long>(sizes[base]));
    mpz_mul_ui(next.get(), fits.get(), static_cast<unsigned long>(base));
    mpz_ui_pow_ui(limit.get(), 2, 32);
    EXPECT_LE(mpz_cmp(fits.get(), limit.get()), 0) << base;
    EXPECT_GT(mpz_cmp(next.get(), limit.get()), 0) << base;
  }
  EXPECT_STREQ(digits, "0123456789abcdefghijklmnopqrstuvwxyz");
}

TEST(Power, WrapsModulo2To32) {
  EXPECT_EQ(power(7, 0), 1u);
  EXPECT_EQ(power(7, 1), 7u);
  EXPECT_EQ(power(7, 2), 49u);
  EXPECT_EQ(power(7, 3), 343u);
  EXPECT_EQ(power(10, 9), 1000000000u);
  EXPECT_EQ(power(3, 20), 3486784401u);
  EXPECT_EQ(power(24, 6), 191102976u);
  EXPECT_EQ(power(2, 32), 0u);
  EXPECT_EQ(power(3, 21), static_cast<uint32_t>(3486784401ull * 3));
  EXPECT_EQ(power(0xFFFFFFFF, 5), 0xFFFFFFFFu);  // (-1)^5
}

TEST(Power, RejectsANegativeExponent) {
  for (int64_t y : {int64_t{-1}, int64_t{-2}, INT64_MIN}) {
    try {
      power(7, y);
      ADD_FAILURE() << "no defect for " << y;
    } catch (const RangeDefect& e) {
      EXPECT_EQ(e.message(),
                "value out of range: " + std::to_string(y) + " notin 0 .. 9223372036854775807");
    }
  }
}

TEST(CountLeadingZeroBits, OfANonZeroLimb) {
  EXPECT_EQ(countLeadingZeroBits(1), 31);
  EXPECT_EQ(countLeadingZeroBits(0x80000000), 0);
  EXPECT_EQ(countLeadingZeroBits(0x0000FFFF), 16);
}

// Base 10 takes its chunks two at a time, so the top pair may hold one
// chunk or two, and its digit count is bounded from the bit length: powers
// of ten and their neighbours up to 400 digits, and 2^b - 1, 2^b and
// 2^b + 1 up to 1100 bits, past the values whose words live on the stack.
TEST(ToString, DecimalAtChunkPairAndBitLengthBoundaries) {
  auto expectDecimal = [](const Mpz& value) {
    for (bool negative : {false, true}) {
      Mpz v = value;
      if (negative) mpz_neg(v.get(), v.get());
      BigInt a = oracle::fromMpz(v);
      EXPECT_EQ(toString(a), v.str(10)) << dump(a);
    }
  };
  for (unsigned long k = 1; k <= 400; ++k) {
    Mpz power;
    mpz_ui_pow_ui(power.get(), 10, k);
    for (long delta : {-1L, 0L, 1L}) {
      Mpz value;
      if (delta < 0) mpz_sub_ui(value.get(), power.get(), 1);
      if (delta >= 0) mpz_add_ui(value.get(), power.get(), static_cast<unsigned long>(delta));
      expectDecimal(value);
    }
  }
  for (unsigned long b = 1; b <= 1100; ++b) {
    Mpz power;
    mpz_setbit(power.get(), b);
    for (long delta : {-1L, 0L, 1L}) {
      Mpz value;
      if (delta < 0) mpz_sub_ui(value.get(), power.get(), 1);
      if (delta >= 0) mpz_add_ui(value.get(), power.get(), static_cast<unsigned long>(delta));
      expectDecimal(value);
    }
  }
}

}  // namespace
}  // namespace bigints
