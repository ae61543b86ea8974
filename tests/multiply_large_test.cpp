// Differential tests of the long multiplications against GMP: products and
// squares at every threshold between the methods and just either side of
// it, balanced and unbalanced, on random operands and on the shapes that
// stress carries and interpolation (all ones, single bits, zero limbs
// inside). The suite also runs against the library built with lowered
// thresholds (the *_small_thresholds twin), where Toom-3 and the transform
// already take operands of a few hundred limbs.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/multiply_large.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::Mpz;

enum class Shape { kRandom, kAllOnes, kSingleBit, kZeroLimbsInside, kSparse };
constexpr Shape kShapes[] = {Shape::kRandom, Shape::kAllOnes, Shape::kSingleBit,
                             Shape::kZeroLimbsInside, Shape::kSparse};

const char* nameOf(Shape shape) {
  switch (shape) {
    case Shape::kRandom: return "random";
    case Shape::kAllOnes: return "all ones";
    case Shape::kSingleBit: return "single bit";
    case Shape::kZeroLimbsInside: return "zero limbs inside";
    case Shape::kSparse: return "sparse";
  }
  return "?";
}

// A positive value of exactly n limbs, top limb non-zero.
BigInt valueOf(Shape shape, std::size_t n, std::mt19937_64& engine) {
  LimbVector limbs;
  limbs.resize(n);
  uint32_t* w = limbs.data();
  auto limb = [&engine] { return static_cast<uint32_t>(engine()); };
  switch (shape) {
    case Shape::kRandom:
      for (std::size_t i = 0; i < n; ++i) w[i] = limb();
      break;
    case Shape::kAllOnes:
      for (std::size_t i = 0; i < n; ++i) w[i] = 0xFFFFFFFF;
      break;
    case Shape::kSingleBit: w[n - 1] = uint32_t{1} << (engine() % 32); break;
    case Shape::kZeroLimbsInside:
      // Random limbs with runs of zero limbs, a third of the value or so.
      for (std::size_t i = 0; i < n; ++i) w[i] = (engine() % 3 == 0) ? 0 : limb();
      for (std::size_t run = 0; run < 4 && n > 8; ++run) {
        std::size_t start = engine() % n, length = engine() % (n / 4 + 1);
        for (std::size_t i = start; i < n && i < start + length; ++i) w[i] = 0;
      }
      break;
    case Shape::kSparse:
      for (std::size_t i = 0; i < n; i += 1 + engine() % 64) w[i] = limb() | 1;
      break;
  }
  if (w[n - 1] == 0) w[n - 1] = 0x80000000;
  return BigInt(std::move(limbs), false);
}

::testing::AssertionResult productMatches(const BigInt& x, const BigInt& y) {
  BigInt p = x * y;
  Mpz expected;
  mpz_mul(expected.get(), Mpz(x).get(), Mpz(y).get());
  if (!oracle::isNormalised(p)) {
    return ::testing::AssertionFailure() << "product not normalised";
  }
  if (!oracle::sameValue(p, expected)) {
    return ::testing::AssertionFailure() << "product differs from GMP's";
  }
  return ::testing::AssertionSuccess();
}

// The limb counts around a threshold of t words: the operand sizes where
// the method changes, and one word either side.
std::vector<std::size_t> limbsAround(std::size_t t) {
  return {2 * t - 3, 2 * t - 2, 2 * t - 1, 2 * t, 2 * t + 1, 2 * t + 2, 2 * t + 3};
}

const std::size_t kMultiplyThresholds[] = {large::kToom3Words, large::kTransformWords};
const std::size_t kSquareThresholds[] = {large::kToom3SquareWords, large::kTransformSquareWords};

TEST(MultiplyLarge, BalancedProductsAtEveryThreshold) {
  std::mt19937_64 engine(1);
  for (std::size_t t : kMultiplyThresholds) {
    for (std::size_t n : limbsAround(t)) {
      for (Shape sx : kShapes) {
        for (Shape sy : {Shape::kRandom, sx}) {
          BigInt x = valueOf(sx, n, engine), y = valueOf(sy, n, engine);
          EXPECT_TRUE(productMatches(x, y))
              << n << " limbs, " << nameOf(sx) << " by " << nameOf(sy);
          // One limb shorter in the second operand: an odd total, the
          // top part of the split one word shorter.
          BigInt z = valueOf(sy, n - 1, engine);
          EXPECT_TRUE(productMatches(x, z)) << n << " by " << n - 1 << " limbs, " << nameOf(sx);
        }
      }
    }
  }
}

TEST(MultiplyLarge, SquaresAtEveryThreshold) {
  std::mt19937_64 engine(2);
  for (std::size_t t : kSquareThresholds) {
    for (std::size_t n : limbsAround(t)) {
      for (Shape s : kShapes) {
        BigInt x = valueOf(s, n, engine);
        EXPECT_TRUE(productMatches(x, x)) << n << " limbs squared, " << nameOf(s);
      }
    }
  }
}

// Toom-3 cuts x into thirds and needs y longer than two of them; around
// that ratio, and far below it, other paths take over.
TEST(MultiplyLarge, UnbalancedProducts) {
  std::mt19937_64 engine(3);
  for (std::size_t t : kMultiplyThresholds) {
    std::size_t n = 6 * t + 5;
    std::size_t k = (n / 2 + 2) / 3;  // a third of x, in words
    for (std::size_t m : {4 * k - 1, 4 * k, 4 * k + 1, 4 * k + 2, n / 2, n / 2 + 1, n / 3, n / 10,
                          2 * t, 2 * t - 1, std::size_t{9}, std::size_t{1}}) {
      for (Shape sx : {Shape::kRandom, Shape::kAllOnes, Shape::kZeroLimbsInside}) {
        for (Shape sy : {Shape::kRandom, Shape::kAllOnes, Shape::kSingleBit}) {
          BigInt x = valueOf(sx, n, engine), y = valueOf(sy, m, engine);
          EXPECT_TRUE(productMatches(x, y))
              << n << " by " << m << " limbs, " << nameOf(sx) << " by " << nameOf(sy);
          EXPECT_TRUE(productMatches(y, x)) << m << " by " << n << " limbs";
        }
      }
    }
  }
}

// A long operand in many pieces against a short one just above the
// transform's threshold, and the transform's own lengths: where a
// power-of-two length fills up exactly.
TEST(MultiplyLarge, TransformPiecesAndLengths) {
  std::mt19937_64 engine(4);
  // Around the threshold for unbalanced operands, and the ratio it needs.
  for (std::size_t m : limbsAround(large::kTransformUnbalancedWords)) {
    for (std::size_t ratio : {large::kUnbalancedRatio - 1, large::kUnbalancedRatio}) {
      BigInt x = valueOf(Shape::kZeroLimbsInside, ratio * m + 1, engine);
      BigInt y = valueOf(Shape::kAllOnes, m, engine);
      EXPECT_TRUE(productMatches(x, y)) << ratio * m + 1 << " by " << m << " limbs";
    }
  }
  std::size_t t = large::kTransformWords;
  for (std::size_t m : {2 * t, 2 * t + 7, 3 * t}) {
    for (std::size_t factor : {3, 7, 20}) {
      BigInt x = valueOf(Shape::kRandom, factor * m + 3, engine);
      BigInt y = valueOf(Shape::kAllOnes, m, engine);
      EXPECT_TRUE(productMatches(x, y)) << factor * m + 3 << " by " << m << " limbs";
    }
  }
  for (std::size_t n = 2 * t; n < 40 * t; n = n * 3 / 2 + 1) {
    BigInt x = valueOf(Shape::kAllOnes, n, engine), y = valueOf(Shape::kRandom, n, engine);
    EXPECT_TRUE(productMatches(x, y)) << n << " limbs";
    EXPECT_TRUE(productMatches(x, x)) << n << " limbs squared";
  }
}

// Signs and zero pass through the long paths as through the short ones.
TEST(MultiplyLarge, SignsOfLongProducts) {
  std::mt19937_64 engine(5);
  std::size_t n = 2 * large::kTransformWords + 1;
  BigInt x = valueOf(Shape::kRandom, n, engine), y = valueOf(Shape::kRandom, n, engine);
  BigInt minusX = -x;
  EXPECT_TRUE(productMatches(minusX, y));
  EXPECT_TRUE((minusX * y).negative);
  EXPECT_FALSE((minusX * minusX).negative);
  EXPECT_TRUE(productMatches(minusX, minusX));
  EXPECT_TRUE(isZero(x * zero));
}

// A few sizes of the everyday range of the methods, up to 10^5 limbs.
TEST(MultiplyLarge, LargeSizes) {
  std::mt19937_64 engine(6);
  for (std::size_t n : {1000, 3000, 10000, 30000, 100000}) {
    BigInt x = valueOf(Shape::kRandom, n, engine), y = valueOf(Shape::kRandom, n, engine);
    EXPECT_TRUE(productMatches(x, y)) << n << " limbs";
    EXPECT_TRUE(productMatches(x, x)) << n << " limbs squared";
    BigInt z = valueOf(Shape::kRandom, n / 10, engine);
    EXPECT_TRUE(productMatches(x, z)) << n << " by " << n / 10 << " limbs";
  }
  BigInt ones = valueOf(Shape::kAllOnes, 100000, engine);
  EXPECT_TRUE(productMatches(ones, ones)) << "all ones squared";
}

// ----- The transform's arithmetic at its limits ---------------------------

// All ones by all ones makes every coefficient of the transform product as
// large as the length allows, the case the recombination's bound is for;
// the sizes, growing by 1.7 from 30 limbs, take every number of primes and
// lengths from 2^5 to 2^17 with its vector and scalar passes. Each product
// is also formed with an operand in pieces, whose sums overlap at the
// pieces' offsets.
TEST(MultiplyLarge, TransformCoefficientsAtTheirLargest) {
  std::mt19937_64 engine(7);
  for (std::size_t n = 30; n < 130000; n = n * 17 / 10 + 1) {
    BigInt ones = valueOf(Shape::kAllOnes, n, engine);
    EXPECT_TRUE(productMatches(ones, ones)) << n << " limbs of ones squared";
    BigInt others = valueOf(Shape::kAllOnes, n - 1, engine);
    EXPECT_TRUE(productMatches(ones, others)) << n << " by " << n - 1 << " limbs of ones";
    BigInt random = valueOf(Shape::kRandom, n, engine);
    EXPECT_TRUE(productMatches(random, ones)) << n << " limbs, random by ones";
    if (n < 20000) {
      BigInt longer = valueOf(Shape::kAllOnes, 11 * n + 5, engine);
      EXPECT_TRUE(productMatches(longer, ones)) << 11 * n + 5 << " by " << n << " limbs of ones";
    }
  }
}

}  // namespace
}  // namespace bigints
