// isqrt against GMP on its three methods and around the sizes where one
// hands over to the next (20 and 40 limbs in the build with lowered
// thresholds, 1000 and 36000 limbs otherwise): random values, perfect squares
// and their neighbours, powers of two, all ones, and values whose root lies
// just inside or outside the margin within which the long method computes
// the remainder instead of trusting its fraction bits.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "bigints/numeric.h"
#include "bigints/operators.h"
#include "gmp_oracle.h"

namespace bigints {
namespace {

using oracle::fromMpz;
using oracle::Mpz;
using oracle::plus;
using oracle::twoTo;

// Limb counts on either side of every hand-over size, odd and even.
constexpr std::size_t kSizes[] = {
    1,    2,    3,    4,    5,    6,   7,   8,    15,   16,   18,    19,    20,    21,    22,
    38,   39,   40,   41,   42,   77,  80,  129,  198,  199,  200,   201,   202,   256,   257,
    2198, 2199, 2200, 2201, 2202, 998, 999, 1000, 1001, 1002, 35998, 35999, 36000, 36001, 36002};

void expectRoot(const Mpz& a, const std::string& what) {
  Mpz expected;
  mpz_sqrt(expected.get(), a.get());
  BigInt root = isqrt(fromMpz(a));
  EXPECT_TRUE(oracle::sameValue(root, expected))
      << what << ", " << mpz_sizeinbase(a.get(), 2) << " bits";
  EXPECT_TRUE(oracle::isNormalised(root)) << what;
}

Mpz randomOf(oracle::ValueGenerator& gen, std::size_t limbs) {
  std::string hex;
  for (std::size_t i = 0; i < limbs; ++i) {
    uint32_t w = i + 1 == limbs ? gen.nonZeroLimb() : gen.limb();
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", w);
    hex += buffer;
  }
  return Mpz::fromText(hex.c_str(), 16);
}

Mpz squared(const Mpz& a) {
  Mpz r;
  mpz_mul(r.get(), a.get(), a.get());
  return r;
}

TEST(Isqrt, RandomValuesOfEverySize) {
  oracle::ValueGenerator gen(0x5157);
  for (std::size_t limbs : kSizes) {
    int rounds = limbs > 1000 ? 3 : 40;
    for (int i = 0; i < rounds; ++i)
      expectRoot(randomOf(gen, limbs), std::to_string(limbs) + " limbs");
  }
}

TEST(Isqrt, SquaresAndTheirNeighbours) {
  oracle::ValueGenerator gen(0x5158);
  for (std::size_t limbs : kSizes) {
    // Roots of half the size, so that the squares have `limbs` limbs or one less.
    std::size_t rootLimbs = (limbs + 1) / 2;
    int rounds = limbs > 1000 ? 2 : 15;
    for (int i = 0; i < rounds; ++i) {
      Mpz square = squared(randomOf(gen, rootLimbs));
      for (long d : {-2, -1, 0, 1, 2}) {
        Mpz a = plus(square, d);
        if (mpz_sgn(a.get()) < 0) continue;
        expectRoot(a, std::to_string(limbs) + " limbs, square " + std::to_string(d));
      }
    }
  }
}

// s² + 2s·t for fractions t just inside and outside the long method's
// margin of 2^-16 around an integer, on either side of it.
TEST(Isqrt, RootsNearAnInteger) {
  oracle::ValueGenerator gen(0x5159);
  for (std::size_t limbs : {40u, 41u, 80u, 1000u, 1001u, 2200u, 2201u, 36000u, 36001u, 199u, 19u}) {
    Mpz s = randomOf(gen, (limbs + 1) / 2);
    for (int shift : {8, 15, 16, 17, 24, 40}) {
      Mpz step;  // about 2s·2^-shift
      mpz_fdiv_q_2exp(step.get(), s.get(), static_cast<mp_bitcnt_t>(shift - 1));
      Mpz square = squared(s), above, below;
      mpz_add(above.get(), square.get(), step.get());
      mpz_sub(below.get(), square.get(), step.get());
      std::string what = std::to_string(limbs) + " limbs, 2^-" + std::to_string(shift);
      expectRoot(above, what + " above");
      expectRoot(below, what + " below");
      expectRoot(plus(above, 1), what + " above + 1");
      expectRoot(plus(below, -1), what + " below - 1");
    }
  }
}

// Values whose top 128 bits are one below a square, (t + 1)² - 1 for t of
// 64 bits: the root of the top half leaves the largest remainder, 2t, and
// the next step's quotient would be 2^64, one more than a word holds.
TEST(Isqrt, TopHalfOneBelowASquare) {
  oracle::ValueGenerator gen(0x515a);
  for (std::size_t limbs : {8u, 9u, 12u, 16u, 32u}) {
    for (int i = 0; i < 20; ++i) {
      Mpz t = randomOf(gen, 2), top, rest = randomOf(gen, limbs - 4), a;
      mpz_setbit(t.get(), 63);
      mpz_add_ui(top.get(), t.get(), 1);
      mpz_mul(top.get(), top.get(), top.get());
      mpz_sub_ui(top.get(), top.get(), 1);
      mpz_mul_2exp(a.get(), top.get(), 32 * (limbs - 4));
      if (i % 2 == 1) mpz_add(a.get(), a.get(), rest.get());
      expectRoot(a, std::to_string(limbs) + " limbs");
      expectRoot(plus(a, -1), std::to_string(limbs) + " limbs, less one");
    }
  }
}

TEST(Isqrt, PowersOfTwoAndAllOnes) {
  for (std::size_t limbs : kSizes) {
    for (std::size_t bits : {32 * limbs - 1, 32 * limbs, 32 * limbs + 1}) {
      Mpz p = twoTo(bits);
      std::string what = "2^" + std::to_string(bits);
      expectRoot(p, what);
      expectRoot(plus(p, -1), what + " - 1");  // all ones; below 2^(64k) for even limbs
      expectRoot(plus(p, 1), what + " + 1");
      expectRoot(squared(plus(p, -1)), "(" + what + " - 1)^2");
      expectRoot(plus(squared(plus(p, -1)), -1), "(" + what + " - 1)^2 - 1");
    }
  }
}

TEST(Isqrt, SignsAndZero) {
  EXPECT_TRUE(isqrt(zero) == 0 && isqrt(-zero) == 0);
  EXPECT_FALSE(isqrt(-zero).negative);
  EXPECT_THROW(isqrt(initBigInt(-1)), std::domain_error);
  Mpz big = twoTo(32 * 4000);
  EXPECT_THROW(isqrt(-fromMpz(big)), std::domain_error);
}

}  // namespace
}  // namespace bigints
