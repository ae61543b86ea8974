// Tests of the divide-and-conquer conversions to and from text, against GMP:
// the public toString and initBigInt just either side of the lengths where
// they hand over to the recursion, and the recursion itself with its
// thresholds lowered (leaves of one limb or one chunk, the reciprocal
// division and its Newton step on powers of a few limbs), so every path
// runs on short values. Shapes are those where a split goes wrong: all ones,
// single bits, zero limbs inside (long runs of zero digits), base^k and
// base^k - 1 (a run of zeros after a 1, a run of the top digit), negative
// values and zero limbs on top; texts with leading zeros and signs.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/magnitude/text_recursive.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::dump;
using oracle::fromMpz;
using oracle::Mpz;

bool isPowerOfTwo(int64_t base) { return (base & (base - 1)) == 0; }

std::vector<int64_t> everyBase() {
  std::vector<int64_t> bases;
  for (int64_t base = 2; base <= 36; ++base) bases.push_back(base);
  return bases;
}

// Values of n limbs in the shapes above, and a few random ones.
std::vector<BigInt> shapesOf(std::size_t n, std::mt19937_64& engine) {
  std::vector<BigInt> values;
  auto make = [&](auto fill) {
    LimbVector limbs;
    limbs.resize(n);
    for (std::size_t i = 0; i < n; ++i) limbs.data()[i] = fill(i);
    if (limbs.data()[n - 1] == 0) limbs.data()[n - 1] = 1;
    values.emplace_back(std::move(limbs), false);
  };
  make([](std::size_t) { return 0xFFFFFFFFu; });
  make([&](std::size_t i) { return i == n - 1 ? 0x80000000u : 0u; });
  make([&](std::size_t i) { return i == 0 || i == n - 1 ? static_cast<uint32_t>(engine()) : 0u; });
  make([&](std::size_t i) { return i % 3 == 1 ? 0u : static_cast<uint32_t>(engine()); });
  for (int k = 0; k < 3; ++k) make([&](std::size_t) { return static_cast<uint32_t>(engine()); });
  BigInt negative = values.back();
  negative.negative = true;
  values.push_back(std::move(negative));
  return values;
}

// base^k and base^k - 1 for k digits: 1 and k zeros, k top digits.
std::vector<Mpz> powersOf(int64_t base, unsigned long k) {
  Mpz p;
  mpz_ui_pow_ui(p.get(), static_cast<unsigned long>(base), k);
  Mpz below = p;
  mpz_sub_ui(below.get(), below.get(), 1);
  Mpz negative = below;
  mpz_neg(negative.get(), negative.get());
  return {p, below, negative};
}

void expectText(const BigInt& a, int64_t base, const magnitude::TextThresholds& thresholds) {
  std::string expected = Mpz(a).str(static_cast<int>(base));
  EXPECT_EQ(toString(a, base), expected) << dump(a) << " base " << base;
  if (!isPowerOfTwo(base)) {
    EXPECT_EQ(magnitude::divideAndConquerText(magnitude::of(a), base, a.negative, thresholds),
              expected)
        << dump(a) << " base " << base << " leaf " << thresholds.leafLimbs;
  }
}

void expectParse(const std::string& text, int64_t base) {
  // GMP takes no "+".
  std::string gmpText = text[0] == '+' ? text.substr(1) : text;
  Mpz expected = Mpz::fromText(gmpText.c_str(), static_cast<int>(base));
  BigInt parsed = initBigInt(text, base);
  EXPECT_TRUE(oracle::isNormalised(parsed)) << text;
  EXPECT_TRUE(oracle::sameValue(parsed, expected)) << text << " base " << base;
  EXPECT_FALSE(isZero(parsed) && parsed.negative) << text;
  if (isPowerOfTwo(base)) return;
  std::string_view digits = text;
  if (digits[0] == '-' || digits[0] == '+') digits.remove_prefix(1);
  mpz_abs(expected.get(), expected.get());
  for (std::size_t leaf : {std::size_t{1}, std::size_t{25}, std::size_t{77}}) {
    BigInt parsedMagnitude;
    magnitude::divideAndConquerParse(parsedMagnitude.limbs, digits, base, leaf);
    EXPECT_TRUE(oracle::isNormalised(parsedMagnitude)) << text;
    EXPECT_TRUE(oracle::sameValue(parsedMagnitude, expected))
        << text << " base " << base << " leaf " << leaf;
  }
}

// Every path of the recursion on short values: one-limb and two-limb
// leaves, and the reciprocal division from powers of three limbs on (its
// reciprocal takes Newton's step from powers of more than
// kExactReciprocalWords words, so on these values in the build with lowered
// thresholds).
TEST(DivideAndConquerText, EveryBaseEveryShapeWithLoweredThresholds) {
  std::mt19937_64 engine(0x7E47);
  const magnitude::TextThresholds lowered[] = {
      {1, SIZE_MAX, SIZE_MAX},
      {2, 3, 3},
      {3, 5, 8},
  };
  for (std::size_t n : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 40u, 41u, 64u}) {
    for (const BigInt& a : shapesOf(n, engine)) {
      for (int64_t base : everyBase()) {
        for (const auto& thresholds : lowered) expectText(a, base, thresholds);
      }
    }
  }
}

TEST(DivideAndConquerText, RunsOfZerosAndOfTheTopDigit) {
  const magnitude::TextThresholds lowered{1, 3, 3};
  for (int64_t base : everyBase()) {
    // Digit counts at and around multiples of the chunk: the split points.
    auto k = static_cast<unsigned long>(sizes[base]);
    for (unsigned long digitCount : {k * 4, k * 4 + 1, k * 16 - 1, k * 16, k * 64, k * 100 + 7}) {
      for (const Mpz& v : powersOf(base, digitCount)) expectText(fromMpz(v), base, lowered);
    }
  }
}

// The public entries just below, at and above their split lengths, and far
// above, where the reciprocal division takes over; the digits of a
// random value with zeros inside.
TEST(DivideAndConquerText, PublicEntriesEitherSideOfTheThresholds) {
  std::mt19937_64 engine(0x5EED);
  for (int64_t base : {3, 7, 10, 16, 36}) {
    const std::size_t split = magnitude::textSplitLimbs(base), leaf = magnitude::kTextLeafLimbs;
    for (std::size_t n : {split - 1, split, split + 1, leaf, leaf + 1, 2 * split + 3, 3 * leaf,
                          std::size_t{1000}}) {
      for (const BigInt& a : shapesOf(n, engine)) expectText(a, base, {});
    }
  }
  // Long enough for the reciprocal division of the default thresholds.
  std::size_t longest = 8 * magnitude::kReciprocalDivisorLimbs;
  BigInt longValue = shapesOf(longest, engine).back();
  expectText(longValue, 10, {});
  expectText(longValue, 36, {});
}

TEST(DivideAndConquerText, ZeroLimbsOnTopAndTheStreamOperator) {
  std::mt19937_64 engine(3);
  BigInt a = shapesOf(200, engine)[3];
  a.negative = true;
  std::string expected = Mpz(a).str(10);
  for (int i = 0; i < 5; ++i) a.limbs.push_back(0);
  oracle::Snapshot before(a);
  EXPECT_EQ(toString(a, 10), expected);
  EXPECT_EQ(magnitude::divideAndConquerText(magnitude::of(a), 10, a.negative, {1, 3, 3}), expected);
  std::ostringstream out;
  out << a;
  EXPECT_EQ(out.str(), expected);
  EXPECT_TRUE(before.matches(a));
}

TEST(DivideAndConquerText, BadBaseOfALongValueIsTheSameDefect) {
  std::mt19937_64 engine(4);
  BigInt a = shapesOf(500, engine)[4];
  for (int64_t base : {int64_t{0}, int64_t{1}, int64_t{37}, int64_t{-10}}) {
    try {
      (void)toString(a, base);
      ADD_FAILURE() << "base " << base;
    } catch (const IndexDefect& e) {
      EXPECT_EQ(std::string(e.what()), "index " + std::to_string(base) + " not in 2 .. 36");
    }
  }
}

TEST(DivideAndConquerParse, EveryBaseEveryShape) {
  std::mt19937_64 engine(0xB16);
  for (std::size_t n : {1u, 2u, 5u, 13u, 40u, 41u, 42u, 90u, 300u}) {
    for (const BigInt& a : shapesOf(n, engine)) {
      for (int64_t base : everyBase()) expectParse(Mpz(a).str(static_cast<int>(base)), base);
    }
  }
  for (int64_t base : everyBase()) {
    auto k = static_cast<unsigned long>(sizes[base]);
    for (unsigned long digitCount : {k * 8, k * 8 + 1, k * 64 - 1, k * 100 + 7}) {
      for (const Mpz& v : powersOf(base, digitCount))
        expectParse(v.str(static_cast<int>(base)), base);
    }
  }
}

// Texts of the split length give the same value either side of it; leading
// zeros, the sign and upper-case letters change nothing.
TEST(DivideAndConquerParse, LeadingZerosSignsAndCaseEitherSideOfTheSplit) {
  const std::size_t split = magnitude::kParseSplitDigits, leaf = magnitude::kParseLeafDigits;
  std::mt19937_64 engine(6);
  for (int64_t base : {3, 10, 36}) {
    for (std::size_t length :
         {split - 1, split, split + 1, leaf, leaf + 1, 2 * leaf + 1, 5 * leaf + 3}) {
      std::string digits;
      for (std::size_t i = 0; i < length; ++i) {
        digits.push_back(bigints::digits[engine() % static_cast<uint64_t>(base)]);
      }
      expectParse(digits, base);
      expectParse("-" + digits, base);
      expectParse("+" + digits, base);
      expectParse(std::string(length, '0') + "12", base);
      expectParse("00012" + digits, base);
      std::string upper = digits;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_TRUE(initBigInt(upper, base) == initBigInt(digits, base));
    }
    // A long zero, with either sign, is zero with a clear flag.
    for (const char* sign : {"", "-", "+"}) {
      BigInt z = initBigInt(sign + std::string(3 * leaf, '0'), base);
      EXPECT_TRUE(isZero(z));
      EXPECT_FALSE(z.negative);
      EXPECT_EQ(z.limbs.size(), 1u);
    }
  }
}

// The whole text is checked before any conversion: a bad character at the
// end of a long text is reported as in a short one.
TEST(DivideAndConquerParse, ErrorsInLongTextsAreTheSame) {
  const std::size_t length = 4 * magnitude::kParseSplitDigits;
  struct ErrorCase {
    std::string text;
    int64_t base;
    std::string message;
  };
  std::string nines(length, '9');
  const ErrorCase cases[] = {
      {nines + "a", 10, "invalid digit 'a' at position " + std::to_string(length) + " for base 10"},
      {"-" + nines + " ", 10,
       "invalid character ' ' at position " + std::to_string(length + 1) + " for base 10"},
      {nines + "9", 9, "invalid digit '9' at position 0 for base 9"},
      {nines, 37, "invalid base 37, neither 0 nor in 2 .. 36"},
  };
  for (const auto& c : cases) {
    try {
      (void)initBigInt(c.text, c.base);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(DivideAndConquerRoundTrip, LongValuesInEveryBase) {
  std::mt19937_64 engine(7);
  for (const BigInt& a : shapesOf(700, engine)) {
    for (int64_t base : everyBase()) {
      std::string text = toString(a, base);
      EXPECT_TRUE(initBigInt(text, base) == a) << dump(a) << " base " << base;
    }
  }
}

}  // namespace
}  // namespace bigints
