// Differential tests of the long multiplications against GMP: products and
// squares at every threshold between the methods and just either side of
// it, balanced and unbalanced, on random operands and on the shapes that
// stress carries and interpolation (all ones, single bits, zero limbs
// inside). The suite also runs against the library built with lowered
// thresholds (the *_small_thresholds twin), where Toom-3 and the transform
// already take operands of a few hundred limbs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bigints/bigints.h"
#include "bigints/magnitude/multiply_large.h"
#include "gmp_oracle.h"
#include "operand_shapes.h"

namespace bigints {
namespace {

using oracle::Mpz;

using oracle::nameOf;
using oracle::Shape;
using oracle::shaped;

constexpr Shape kShapes[] = {Shape::kRandom, Shape::kAllOnes, Shape::kSingleBit,
                             Shape::kZeroLimbRuns, Shape::kSparse};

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

const std::size_t kMultiplyThresholds[] = {magnitude::kToom3Words, magnitude::kTransformWords};
const std::size_t kSquareThresholds[] = {magnitude::kToom3SquareWords,
                                         magnitude::kTransformSquareWords};

TEST(MultiplyLarge, BalancedProductsAtEveryThreshold) {
  oracle::ValueGenerator gen(1);
  for (std::size_t t : kMultiplyThresholds) {
    for (std::size_t n : limbsAround(t)) {
      for (Shape sx : kShapes) {
        for (Shape sy : {Shape::kRandom, sx}) {
          BigInt x = shaped(gen, n, sx), y = shaped(gen, n, sy);
          EXPECT_TRUE(productMatches(x, y))
              << n << " limbs, " << nameOf(sx) << " by " << nameOf(sy);
          // One limb shorter in the second operand: an odd total, the
          // top part of the split one word shorter.
          BigInt z = shaped(gen, n - 1, sy);
          EXPECT_TRUE(productMatches(x, z)) << n << " by " << n - 1 << " limbs, " << nameOf(sx);
        }
      }
    }
  }
}

TEST(MultiplyLarge, SquaresAtEveryThreshold) {
  oracle::ValueGenerator gen(2);
  for (std::size_t t : kSquareThresholds) {
    for (std::size_t n : limbsAround(t)) {
      for (Shape s : kShapes) {
        BigInt x = shaped(gen, n, s);
        EXPECT_TRUE(productMatches(x, x)) << n << " limbs squared, " << nameOf(s);
      }
    }
  }
}

// Toom-3's interpolation divides exactly by 3 and by 2, word by word from
// the bottom, passing a borrow (or a bit) up. A dropped borrow shows only
// where the word it enters is zero, which random operands almost never
// give: a power of two plus a short constant does, since its evaluations
// at the points are the constant with zero words above it. Products and
// squares of such operands across the sizes Toom-3 takes, the constants
// chosen so that v2 - vm1 has words of 0 that a borrow must cross.
TEST(MultiplyLarge, ExactDivisionsOfTheInterpolationAcrossZeroWords) {
  const Mpz constants[] = {Mpz::fromText("0x55555555555555555555555555555556"),
                           Mpz::fromText("0xAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB"),
                           Mpz(1),
                           Mpz(3),
                           Mpz::fromText("0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"),
                           Mpz(0)};
  auto powerPlus = [](std::size_t bits, const Mpz& c) {
    return oracle::fromMpz(oracle::sum(oracle::twoTo(bits), c));
  };
  // The case that first showed it, with the default thresholds.
  EXPECT_TRUE(productMatches(powerPlus(9536, constants[0]), powerPlus(6400, Mpz(0))));
  for (std::size_t t : {magnitude::kToom3Words, magnitude::kToom3SquareWords}) {
    for (std::size_t words : {t, t + 1, 3 * t / 2, 2 * t, 3 * t}) {
      std::size_t bits = 64 * words - 64;
      for (const Mpz& c : constants) {
        BigInt x = powerPlus(bits, c);
        EXPECT_TRUE(productMatches(x, x)) << "(2^" << bits << " + " << c.str(16) << ")^2";
        for (std::size_t shorter : {bits, bits * 3 / 4, bits * 2 / 3 + 64}) {
          for (const Mpz& d : {Mpz(0), Mpz(1), constants[0]}) {
            EXPECT_TRUE(productMatches(x, powerPlus(shorter, d)))
                << "(2^" << bits << " + " << c.str(16) << ")(2^" << shorter << " + " << d.str(16)
                << ")";
          }
        }
      }
    }
  }
}

// Toom-3 cuts x into thirds and needs y longer than two of them; around
// that ratio, and far below it, other paths take over.
TEST(MultiplyLarge, UnbalancedProducts) {
  oracle::ValueGenerator gen(3);
  for (std::size_t t : kMultiplyThresholds) {
    std::size_t n = 6 * t + 5;
    std::size_t k = (n / 2 + 2) / 3;  // a third of x, in words
    for (std::size_t m : {4 * k - 1, 4 * k, 4 * k + 1, 4 * k + 2, n / 2, n / 2 + 1, n / 3, n / 10,
                          2 * t, 2 * t - 1, std::size_t{9}, std::size_t{1}}) {
      for (Shape sx : {Shape::kRandom, Shape::kAllOnes, Shape::kZeroLimbRuns}) {
        for (Shape sy : {Shape::kRandom, Shape::kAllOnes, Shape::kSingleBit}) {
          BigInt x = shaped(gen, n, sx), y = shaped(gen, m, sy);
          EXPECT_TRUE(productMatches(x, y))
              << n << " by " << m << " limbs, " << nameOf(sx) << " by " << nameOf(sy);
          EXPECT_TRUE(productMatches(y, x)) << m << " by " << n << " limbs";
        }
      }
    }
  }
}

// Uneven operands across Toom-3's first sizes: y of three quarters of x's
// words and a word or two more, up to as long as x, limb counts odd and
// even, where the split's parts are short at the top.
TEST(MultiplyLarge, UnevenOperandsAcrossToom3) {
  oracle::ValueGenerator gen(7);
  std::size_t t = magnitude::kToom3Words;
  for (std::size_t xw : {t, t + 1, t + 2, t + 3}) {
    std::size_t k = (xw + 3) / 4;
    for (std::size_t yw : {3 * k + 1, 3 * k + 2, (3 * k + 1 + xw) / 2, xw}) {
      for (Shape s : {Shape::kRandom, Shape::kAllOnes, Shape::kZeroLimbRuns}) {
        BigInt x = shaped(gen, 2 * xw, s);
        for (std::size_t yl : {2 * yw - 1, 2 * yw}) {
          BigInt y = shaped(gen, yl, Shape::kRandom);
          EXPECT_TRUE(productMatches(x, y)) << 2 * xw << " by " << yl << " limbs, " << nameOf(s);
        }
      }
    }
  }
}

// A long operand in many pieces against a short one just above the
// transform's threshold, and the transform's own lengths: where a
// power-of-two length fills up exactly.
TEST(MultiplyLarge, TransformPiecesAndLengths) {
  oracle::ValueGenerator gen(4);
  // Around the threshold for unbalanced operands, and the ratio it needs.
  for (std::size_t m : limbsAround(magnitude::kTransformUnbalancedWords)) {
    for (std::size_t ratio : {magnitude::kUnbalancedRatio - 1, magnitude::kUnbalancedRatio}) {
      BigInt x = shaped(gen, ratio * m + 1, Shape::kZeroLimbRuns);
      BigInt y = shaped(gen, m, Shape::kAllOnes);
      EXPECT_TRUE(productMatches(x, y)) << ratio * m + 1 << " by " << m << " limbs";
    }
  }
  std::size_t t = magnitude::kTransformWords;
  for (std::size_t m : {2 * t, 2 * t + 7, 3 * t}) {
    for (std::size_t factor : {3u, 7u, 20u}) {
      BigInt x = shaped(gen, factor * m + 3, Shape::kRandom);
      BigInt y = shaped(gen, m, Shape::kAllOnes);
      EXPECT_TRUE(productMatches(x, y)) << factor * m + 3 << " by " << m << " limbs";
    }
  }
  for (std::size_t n = 2 * t; n < 40 * t; n = n * 3 / 2 + 1) {
    BigInt x = shaped(gen, n, Shape::kAllOnes), y = shaped(gen, n, Shape::kRandom);
    EXPECT_TRUE(productMatches(x, y)) << n << " limbs";
    EXPECT_TRUE(productMatches(x, x)) << n << " limbs squared";
  }
}

// Signs and zero pass through the long paths as through the short ones.
TEST(MultiplyLarge, SignsOfLongProducts) {
  oracle::ValueGenerator gen(5);
  std::size_t n = 2 * magnitude::kTransformWords + 1;
  BigInt x = shaped(gen, n, Shape::kRandom), y = shaped(gen, n, Shape::kRandom);
  BigInt minusX = -x;
  EXPECT_TRUE(productMatches(minusX, y));
  EXPECT_TRUE((minusX * y).negative);
  EXPECT_FALSE((minusX * minusX).negative);
  EXPECT_TRUE(productMatches(minusX, minusX));
  EXPECT_TRUE(isZero(x * zero));
}

// A few sizes of the everyday range of the methods, up to 10^5 limbs.
TEST(MultiplyLarge, LargeSizes) {
  oracle::ValueGenerator gen(6);
  for (std::size_t n : {1000u, 3000u, 10000u, 30000u, 100000u}) {
    BigInt x = shaped(gen, n, Shape::kRandom), y = shaped(gen, n, Shape::kRandom);
    EXPECT_TRUE(productMatches(x, y)) << n << " limbs";
    EXPECT_TRUE(productMatches(x, x)) << n << " limbs squared";
    BigInt z = shaped(gen, n / 10, Shape::kRandom);
    EXPECT_TRUE(productMatches(x, z)) << n << " by " << n / 10 << " limbs";
  }
  BigInt ones = shaped(gen, 100000, Shape::kAllOnes);
  EXPECT_TRUE(productMatches(ones, ones)) << "all ones squared";
}

// ---------------------------------------------------------------------------
// Products modulo B^N - 1
// ---------------------------------------------------------------------------

// The limbs of x, zero-padded to `words` words.
std::vector<uint32_t> wordsOf(const BigInt& x, std::size_t words) {
  std::vector<uint32_t> limbs(2 * words, 0);
  std::copy_n(x.limbs.data(), std::min(x.limbs.size(), limbs.size()), limbs.begin());
  return limbs;
}

// Whether r[0..N) is below B^N and congruent to x·y modulo B^N - 1, and
// is x·y itself when that is below B^N.
::testing::AssertionResult wrapMatches(const std::vector<uint32_t>& r, const BigInt& x,
                                       const BigInt& y) {
  std::size_t bits = 32 * r.size();
  Mpz modulus, product, expected, got;
  mpz_ui_pow_ui(modulus.get(), 2, bits);
  mpz_mul(product.get(), Mpz(x).get(), Mpz(y).get());
  bool exact = mpz_cmp(product.get(), modulus.get()) < 0;
  mpz_sub_ui(modulus.get(), modulus.get(), 1);
  mpz_mod(expected.get(), product.get(), modulus.get());
  mpz_import(got.get(), r.size(), -1, sizeof(uint32_t), 0, 0, r.data());
  if (exact && mpz_cmp(got.get(), product.get()) != 0) {
    return ::testing::AssertionFailure() << "differs from the product below B^N";
  }
  mpz_mod(got.get(), got.get(), modulus.get());
  if (mpz_cmp(got.get(), expected.get()) != 0) {
    return ::testing::AssertionFailure() << "differs from GMP's product modulo B^N - 1";
  }
  return ::testing::AssertionSuccess();
}

// Lengths of every size class of the plan, from one word to past the
// transform's threshold: small lengths whose coefficients need a multiple
// of 64 / L bits, and the ends of the power-of-two lengths. Operands as long
// as N, which wrap around, and ones whose product fits, which must come out
// whole; the shapes that carry all the way round.
TEST(MultiplyLarge, WrapAroundProducts) {
  oracle::ValueGenerator gen(7);
  for (std::size_t least : {1u, 2u, 3u, 5u, 8u, 17u, 63u, 64u, 65u, 100u, 257u, 1000u, 1023u, 1025u,
                            2u * 2801u, 8191u, 20001u}) {
    magnitude::WrapProduct wrap(least);
    std::size_t n = wrap.words();
    ASSERT_GE(n, least);
    for (Shape sx : {Shape::kRandom, Shape::kAllOnes, Shape::kSingleBit, Shape::kZeroLimbRuns}) {
      for (Shape sy : {Shape::kRandom, Shape::kAllOnes}) {
        for (auto [xl, yl] : {std::pair{2 * n, 2 * n}, std::pair{2 * n, (n + 1) / 2},
                              std::pair{n, n}, std::pair{n + 1, n - 1}}) {
          if (xl == 0 || yl == 0) continue;
          BigInt x = shaped(gen, xl, sx), y = shaped(gen, yl, sy);
          std::vector<uint32_t> xs = wordsOf(x, n), ys = wordsOf(y, n), r(2 * n);
          wrap.multiply(r.data(), xs.data(), (xl + 1) / 2, ys.data(), (yl + 1) / 2);
          EXPECT_TRUE(wrapMatches(r, x, y)) << "N = " << n << " words, " << xl << " by " << yl
                                            << " limbs, " << nameOf(sx) << " by " << nameOf(sy);
        }
      }
    }
  }
}

// A prepared operand serves several products, of several lengths, and a
// new one replaces it.
TEST(MultiplyLarge, WrapAroundProductsByPreparedOperand) {
  oracle::ValueGenerator gen(8);
  for (std::size_t least : {3u, 130u, 3001u}) {
    magnitude::WrapProduct wrap(least);
    std::size_t n = wrap.words();
    for (Shape sy : {Shape::kRandom, Shape::kAllOnes}) {
      BigInt y = shaped(gen, 2 * n - 1, sy);
      std::vector<uint32_t> ys = wordsOf(y, n);
      wrap.prepare(ys.data(), n);
      for (std::size_t xl : {2 * n, n, std::size_t{1}}) {
        BigInt x = shaped(gen, xl, Shape::kAllOnes);
        std::vector<uint32_t> xs = wordsOf(x, n), r(2 * n);
        wrap.multiplyByPrepared(r.data(), xs.data(), (xl + 1) / 2);
        EXPECT_TRUE(wrapMatches(r, x, y)) << "N = " << n << " words, " << xl << " limbs";
      }
    }
  }
}

// Sums modulo B^n - 1, with the carry round the top and a long addend.
TEST(MultiplyLarge, WrappedSums) {
  oracle::ValueGenerator gen(9);
  for (std::size_t n : {1u, 2u, 5u}) {
    for (std::size_t xn : {std::size_t{1}, n, n + 1, 3 * n + 2}) {
      for (Shape s : {Shape::kRandom, Shape::kAllOnes}) {
        BigInt r0 = shaped(gen, 2 * n, s), x = shaped(gen, 2 * xn, s);
        std::vector<uint32_t> r = wordsOf(r0, n), xs = wordsOf(x, xn);
        magnitude::addWrapped(r.data(), n, xs.data(), xn);
        Mpz modulus, expected, got;
        mpz_ui_pow_ui(modulus.get(), 2, 64 * n);
        mpz_sub_ui(modulus.get(), modulus.get(), 1);
        mpz_add(expected.get(), Mpz(r0).get(), Mpz(x).get());
        mpz_mod(expected.get(), expected.get(), modulus.get());
        mpz_import(got.get(), r.size(), -1, sizeof(uint32_t), 0, 0, r.data());
        mpz_mod(got.get(), got.get(), modulus.get());
        EXPECT_EQ(mpz_cmp(got.get(), expected.get()), 0) << n << " words + " << xn;
      }
    }
  }
}

// ----- The transform's arithmetic at its limits ---------------------------

// All ones by all ones makes every coefficient of the transform product as
// large as the length allows, the case the recombination's bound is for;
// the sizes, growing by 1.7 from 30 limbs, take every number of primes and
// lengths from 2^5 to 2^17 with its vector and scalar passes. Each product
// is also formed with an operand in pieces, whose sums overlap at the
// pieces' offsets.
TEST(MultiplyLarge, TransformCoefficientsAtTheirLargest) {
  oracle::ValueGenerator gen(7);
  for (std::size_t n = 30; n < 130000; n = n * 17 / 10 + 1) {
    BigInt ones = shaped(gen, n, Shape::kAllOnes);
    EXPECT_TRUE(productMatches(ones, ones)) << n << " limbs of ones squared";
    BigInt others = shaped(gen, n - 1, Shape::kAllOnes);
    EXPECT_TRUE(productMatches(ones, others)) << n << " by " << n - 1 << " limbs of ones";
    BigInt random = shaped(gen, n, Shape::kRandom);
    EXPECT_TRUE(productMatches(random, ones)) << n << " limbs, random by ones";
    if (n < 20000) {
      BigInt longer = shaped(gen, 11 * n + 5, Shape::kAllOnes);
      EXPECT_TRUE(productMatches(longer, ones)) << 11 * n + 5 << " by " << n << " limbs of ones";
    }
  }
}

}  // namespace
}  // namespace bigints
